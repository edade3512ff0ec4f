#include "cycle/RadonInfoBlock.h"
#include "comm/ProbeTransaction.h"
#include "comm/RadonProbeCommands.h"
#include "common/Numbers.h"
#include "cycle/InfoBlockTurn.h"
#include "devices/RadonSpectrumChart.h"
#include "devices/RadonWindow.h"
#include "shell/Station.h"
#include <QDateTime>

namespace {

using Box = RadonWindowModel::Box;

constexpr double SpectrumBannerSeconds = 10;

QString Number(qint64 value) { return QString::number(value); }

class RadonBlock {
public:
    RadonBlock(Station& st, int slot)
        : st_(st), slot_(slot), probe_(st.probes[slot]), r_(st.comm.Replies<RadonReplies>()),
          m_(st.devices.Radon) {}

    void Run() {
        Exchange("C", QStringLiteral("Kód sondy."));
        st_.devices.InfoDeviceCode = st_.comm.AnswerBuffer;
        Exchange("LRV", QStringLiteral("Výrobní číslo."));
        st_.devices.InfoSerialNumber = st_.comm.AnswerBuffer;
        Exchange("RLRP", QStringLiteral("Parametry sondy."));
        Exchange("RN", QStringLiteral("Data sondy."));
        // A window closed during the exchanges keeps nothing: the next one opens clean; one
        // opened meanwhile for another probe is not this probe's.
        if (InfoWindowOpenFor(st_, slot_)) {
            st_.displays.Info.Text1 = InformationText();
            st_.displays.Info.Changed();
        }
        Serve(radon::PendingRequest(st_));
    }

private:
    // One exchange with AnswerBuffer as Answer; `parameter` goes in first.
    void Exchange(const char* code, const QString& status, const QByteArray& parameter = {}) {
        QByteArray command(code);
        st_.comm.AnswerBuffer = parameter;
        QString folder = probe_.Configuration;
        ProbeTransaction(st_, command, st_.comm.AnswerBuffer, probe_.Address, status,
                         st_.comm.RequestPort, st_.comm.RequestLink, folder);
    }

    // The windows it works for are still there: a closed window, or one opened for another
    // probe, ends a long read-out.
    bool StillServed() const { return m_.Open && InfoWindowOpenFor(st_, slot_); }

    // Values of an answer the probe did not give in this turn stay empty.
    QString Data(qint64 value) const { return IfRead(r_.RadonDataAnswered, Number(value)); }
    QString Parameter(qint64 value) const { return IfRead(r_.RadonParametersAnswered, Number(value)); }

    QString InformationText() const {
        const QStringList lines = {
            QStringLiteral("Popis : ") + probe_.Name,
            QStringLiteral("IP:port :") + probe_.Connection,
            QStringLiteral("Kód : ") + DeviceText(st_.devices.InfoDeviceCode),
            QStringLiteral("v.č.: ") + DeviceText(st_.devices.InfoSerialNumber),
            QStringLiteral("Počet záznamů : ") + Data(r_.RadonRecordCount),
            QStringLiteral("N [Imp] = ") + Data(r_.RadonImpulses),
            QStringLiteral("av [Bq/m3] = ") + IfRead(r_.RadonActivityAnswered, Number(r_.RadonActivity)),
            QStringLiteral("T [°C] = ") + Data(r_.RadonTemperature),
            QStringLiteral("H [%] = ") + Data(r_.RadonHumidity),
            QStringLiteral("ImpVN = ") + Data(r_.RadonImpVN),
            QStringLiteral("Diskr 1 : ") + Parameter(r_.RadonWindows[0]) + QStringLiteral(" [kanal]"),
            QStringLiteral("Diskr 2 : ") + Parameter(r_.RadonWindows[1]) + QStringLiteral(" [kanal]"),
            QStringLiteral("Diskr 3 : ") + Parameter(r_.RadonWindows[2]) + QStringLiteral(" [kanal]"),
            QStringLiteral("KalKon : ") + Parameter(r_.RadonCalibration),
        };
        return lines.join(QStringLiteral("\r\n"));
    }

    void Serve(int request) {
        switch (request) {
        case radon::ReadParameters: ShowParameters(); break;
        case radon::WriteParameters: WriteParameters(); break;
        case radon::ReadRecords: ReadRecords(); break;
        case radon::ClearRecords: ClearRecordsAndSpectrum(); break;
        case radon::ReadAkt: ReadSpectrum("SA", 1, QStringLiteral("Nakt[imp]")); break;
        case radon::ReadBuf: ReadSpectrum("SB", 2, QStringLiteral("Nbuf[imp]")); break;
        default: return;  // nothing of frm_radon's is pending
        }
        radon::RequestServed(st_);
    }

    void ShowParameters() {
        auto& b = m_.Boxes;
        b[Box::Typ] = DeviceText(st_.devices.InfoDeviceCode);
        b[Box::SerialNumber] = DeviceText(st_.devices.InfoSerialNumber);
        // An unanswered parameter leaves its box empty: "Zápis parametrů" then refuses it
        // rather than writing a value the probe never gave back.
        b[Box::Calibration] = Parameter(r_.RadonCalibration);
        b[Box::Window1] = Parameter(r_.RadonWindows[0]);
        b[Box::Window2] = Parameter(r_.RadonWindows[1]);
        b[Box::Window3] = Parameter(r_.RadonWindows[2]);
        b[Box::Gain] = Parameter(r_.RadonGain);
        b[Box::RecordSetting] = Parameter(r_.RadonRecordSetting);
        b[Box::RecordCount] = Data(r_.RadonRecordCount);
        b[Box::MeasuringTime] = Data(r_.RadonWord1);
        b[Box::SpectrumTime] = Data(r_.RadonWord2);
        b[Box::ImpVN] = Data(r_.RadonImpVN);
        b[Box::Temperature] = IfRead(r_.RadonDataAnswered, Number(r_.RadonTemperature) + QStringLiteral(" °C"));
        b[Box::Humidity] = IfRead(r_.RadonDataAnswered, Number(r_.RadonHumidity) + QStringLiteral(" %"));
        m_.ClockText = IfRead(r_.RadonParametersAnswered, QString::fromLatin1(r_.RadonClockText));
        m_.Changed();
    }

    // A box read as every box of the station is, by its leading number rounded to a whole
    // one, that fits its field; a box without a number, or out of range, is refused by name.
    std::optional<int> Field(Box box, const char* name, int max) {
        if (const std::optional<int> value = numbers::TypedWhole(m_.Boxes[box], 0, max)) return value;
        st_.status.ShowWarning(QStringLiteral("Parametr %1 musí být celé číslo od 0 do %2, "
                                              "parametry sondy nebyly zapsány !")
                                   .arg(QString::fromUtf8(name))
                                   .arg(max),
                               3);
        return std::nullopt;
    }

    void WriteParameters() {
        const auto d1 = Field(Box::Window1, "D1", 255);
        const auto d2 = d1 ? Field(Box::Window2, "D2", 255) : std::nullopt;
        const auto d3 = d2 ? Field(Box::Window3, "D3", 255) : std::nullopt;
        const auto kalko = d3 ? Field(Box::Calibration, "KalKo", 32767) : std::nullopt;
        const auto gain = kalko ? Field(Box::Gain, "Zesílení", 255) : std::nullopt;
        const auto tzaz = gain ? Field(Box::RecordSetting, "Tzaz", 255) : std::nullopt;
        if (!tzaz) return;
        r_.RadonWindows = {qint16(*d1), qint16(*d2), qint16(*d3)};
        r_.RadonCalibration = qint16(*kalko);
        r_.RadonGain = quint8(*gain);
        r_.RadonRecordSetting = qint16(*tzaz);
        Exchange("RLWP", QStringLiteral("Parametry sondy."), ParameterBlock(st_.clock.Now()));
    }

    // The 13 bytes of "LWP": the parameters as "LRP" gives them, the PC clock with second 0.
    QByteArray ParameterBlock(const QDateTime& now) const {
        const QDate d = now.date();
        const QTime t = now.time();
        const int bytes[] = {r_.RadonWindows[0], r_.RadonWindows[1], r_.RadonWindows[2],
                             r_.RadonCalibration / 256, r_.RadonCalibration & 255,
                             r_.RadonRecordSetting, 0, t.minute(), t.hour(), d.day(), d.month(),
                             d.year() - 2000, r_.RadonGain};
        QByteArray block;
        for (int b : bytes) block += char(b);
        return block;
    }

    void ReadRecords() {
        static const char* const headers[] = {"Záznam", "Den", "Čas", "Teplota", "Vlhkost",
                                              "N1", "N2", "N3", "N4", "impVN"};
        const int count = std::max<int>(r_.RadonRecordCount, 0);
        ArchiveGrid& grid = m_.Grid1;
        radon::ClearGrid(st_);
        grid.SetCols(RadonWindowModel::GridCols);
        grid.SetRows(count + 1);
        for (int c = 0; c < RadonWindowModel::GridCols; ++c) grid.SetText(0, c, QString::fromUtf8(headers[c]));
        m_.GridChanged();
        for (int r = 1; r <= count && StillServed(); ++r) {
            // A decoded record always has its time: without one this record did not come,
            // and its row shows no other record's values. (Answer cannot tell: a decoded
            // record leaves it empty, as a fault does.)
            r_.RadonRecordTimeText.clear();
            Exchange("RZ", QStringLiteral("Čtení záznamů sondy FY1_BREN"), RecordNumber(r));
            grid.SetText(r, 0, Number(r));
            if (!r_.RadonRecordTimeText.isEmpty()) WriteRecordRow(r);
            if (r % 64 == 0) m_.GridChanged();
        }
        m_.GridChanged();
    }

    // Two bytes, high byte first.
    static QByteArray RecordNumber(int r) {
        QByteArray number;
        number += char(r / 256);
        number += char(r % 256);
        return number;
    }

    void WriteRecordRow(int row) {
        ArchiveGrid& grid = m_.Grid1;
        const QString cells[] = {Number(r_.RadonRecordNumber), QString::fromLatin1(r_.RadonRecordTimeText),
                                 Number(r_.RadonRecordBytes[0]), Number(r_.RadonRecordBytes[1]),
                                 Number(r_.RadonRecordWords[0]), Number(r_.RadonRecordWords[1]),
                                 Number(r_.RadonRecordWords[2]), Number(r_.RadonRecordWords[3]),
                                 Number(r_.RadonImpVN)};
        for (int c = 1; c < RadonWindowModel::GridCols; ++c) grid.SetText(row, c, cells[c - 1]);
    }

    void ClearRecordsAndSpectrum() {
        if (m_.ClearRecordsAnswer) Exchange("RR", QStringLiteral("Vymazání záznamů sondy FY1_BREN"));
        if (m_.ClearSpectrumAnswer && StillServed())
            Exchange("SC1", QStringLiteral("Vymazání AKT spektra sondy FY1_BREN"));
        m_.ClearRecordsAnswer = m_.ClearSpectrumAnswer = false;
    }

    // Shown only when all six blocks came: otherwise the grid, the chart and RadonSpectrum
    // keep the read-out they had, and the banner names the block that failed.
    void ReadSpectrum(const QByteArray& code, int mode, const QString& heading) {
        int failedBlock = 0;
        const auto spectrum = comm::ReadRadonSpectrum(st_, code, st_.comm.RequestLink, st_.comm.RequestPort,
                                                      probe_.Address, [this] { return StillServed(); },
                                                      &failedBlock);
        if (!StillServed()) return;
        if (!spectrum) {
            st_.status.ShowWarning(QStringLiteral("Spektrum %1: část od kanálu %2 nepřišla, "
                                                  "spektrum nebylo načteno.")
                                       .arg(mode == 1 ? QStringLiteral("AKT") : QStringLiteral("BUF"))
                                       .arg(failedBlock),
                                   SpectrumBannerSeconds);
            return;
        }
        auto& channels = st_.devices.RadonSpectrum;
        for (int c = 1; c <= comm::RadonSpectrumChannels; ++c) channels[size_t(c)] = (*spectrum)[size_t(c - 1)];
        ArchiveGrid& grid = m_.Grid1;
        radon::ClearGrid(st_);
        grid.SetCols(RadonWindowModel::GridCols);
        grid.SetRows(RadonChartModel::Channels + 1);
        grid.SetText(0, 0, QStringLiteral("kanal"));
        grid.SetText(0, 1, heading);
        for (int c = 1; c <= RadonChartModel::Channels; ++c) {
            grid.SetText(c, 0, Number(c));
            grid.SetText(c, 1, Number(channels[size_t(c)]));
        }
        m_.GridChanged();
        radon::DrawRadonSpectrum(st_, mode, RadonChartModel::Channels);
    }

    Station& st_;
    const int slot_;
    ProbeRecord& probe_;
    RadonReplies& r_;
    RadonWindowModel& m_;
};

}  // namespace

void RunRadonInfoBlock(Station& station, int slot) {
    InfoCloseDisabled closeDisabled(station, slot);
    RadonBlock(station, slot).Run();
}
