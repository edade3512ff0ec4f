#pragma once
// Simulated KORVIN radon probe (model "korvin"): framed, with the general codes, its
// parameter block ("LRP"/"LWP"), the data answer ("N"), stored records ("Z", cleared by
// "R"), its serial number ("LRV", as the TRV4T answers it), and two spectra of 96 one-byte channels read 16 at a time ("SA" the current one,
// cleared by "SC1"; "SB" the buffered one). Tests set the public fields.
#include "sim/GenericDevice.h"

#include <QDateTime>
#include <QList>
#include <array>

namespace sim {

class RadonProbe : public GenericDevice {
public:
    explicit RadonProbe(int address, QByteArray deviceCode = "KORVIN v 2.0");

    // "LRP": windows, calibration, record setting, clock, gain ("LWP" writes them).
    std::array<quint8, 3> windows{20, 60, 120};
    quint16 calibration = 1000;
    quint8 recordSetting = 2;
    QDateTime clock = QDateTime(QDate(2026, 12, 11), QTime(14, 30, 5));
    quint8 gain = 7;
    QByteArray lastParameterWrite;  // the 13 bytes of the last "LWP"

    QByteArray serialText = "KORVIN-0117";  // "LRV"
    QList<int> recordsAsked;                // the number of every "Z", in order

    // "N": the data answer.
    quint16 word1 = 11, word2 = 22;
    quint16 impulses = 512;
    quint32 activity = 140;  // Bq/m3
    quint8 impVN = 3;
    quint8 temperature = 21;
    quint8 humidity = 45;

    struct Record {
        quint8 hour = 0, minute = 0;
        std::array<quint8, 2> bytes{};
        std::array<quint16, 4> words{};
        quint8 impVN = 0;
    };
    QList<Record> records;  // "Z" r answers records[r - 1]; "N" reports their number

    static constexpr int Channels = 96;
    std::array<quint8, Channels> current{};   // AKT ("SA")
    std::array<quint8, Channels> buffered{};  // BUF ("SB")
    QList<int> blocksAsked;                   // first channel of every "SA"/"SB", in order

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
