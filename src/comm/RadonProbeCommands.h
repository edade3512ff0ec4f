#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class Station;

// Reply variables of the KORVIN radon probe, shared by the cycle and the radon service
// exchanges: station.comm.Replies<RadonReplies>(). The temperature and humidity of the data
// answer also go into the current archive record (RecordT, RecordH).
struct RadonReplies {
    // "RLRP": the parameter block.
    std::array<qint16, 3> RadonWindows{};  // discriminator windows D1..D3
    qint16 RadonCalibration = 0;           // "Rkako"
    qint16 RadonRecordSetting = 0;         // "Rzazn"
    QByteArray RadonClockText;             // "hh:nn:ss dd.mm.yyyy"
    quint8 RadonGain = 0;                  // "Rzesi"
    bool RadonParametersAnswered = false;  // the values above came with an "RLRP" answer

    // "RN": the data answer; RadonActivity (Bq/m3) is the probe's value in the cycle.
    qint32 RadonWord1 = 0;
    qint32 RadonWord2 = 0;
    qint16 RadonRecordCount = 0;
    qint32 RadonImpulses = 0;
    qint32 RadonActivity = 0;
    qint16 RadonImpVN = 0;  // also set by "RZ"
    qint16 RadonTemperature = 0;
    qint16 RadonHumidity = 0;
    bool RadonDataAnswered = false;  // the values above came with an "RN" answer
    // RadonActivity came with an "RN" answer, or from the file of the station that serves the
    // probe, which publishes the activity alone.
    bool RadonActivityAnswered = false;

    // "RZ": one stored record.
    qint16 RadonRecordNumber = 0;
    QByteArray RadonRecordTimeText;  // "hh:nn"
    std::array<qint16, 2> RadonRecordBytes{};
    std::array<qint32, 4> RadonRecordWords{};
};

namespace comm {

// The probe's spectrum as the station reads it: channels 1 to 96 in blocks of 16 ("SA" the
// current spectrum AKT, "SB" the buffered one BUF). Channels 97 to 100 are never read.
inline constexpr int RadonSpectrumChannels = 96;
inline constexpr int RadonSpectrumBlock = 16;
using RadonSpectrum = std::array<quint8, RadonSpectrumChannels>;

// Reads the whole spectrum block by block, in channel order (first channels 1, 17, .., 81).
// The spectrum comes back only when every block arrived whole; a block that fails or comes
// short gives nullopt, and the caller keeps what it showed before rather than a spectrum
// with another read-out's channels in it. `code` is "SA" or "SB". `keepGoing`, when given,
// is asked before every block after the first: false ends the read-out with nullopt (the
// window that asked for it has gone). `failedBlock`, when given, gets the first channel of
// the block that failed, or 0.
std::optional<RadonSpectrum> ReadRadonSpectrum(Station& station, const QByteArray& code,
                                               const QString& link, int port, qint16 address,
                                               const std::function<bool()>& keepGoing = {},
                                               int* failedBlock = nullptr);

}  // namespace comm
