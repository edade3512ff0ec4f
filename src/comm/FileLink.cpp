#include "comm/FileLink.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/RadonProbeCommands.h"
#include "comm/SamplerCommands.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <cmath>

namespace comm {

namespace {

constexpr int StampLength = 19;      // "dd.mm.yyyy hh:nn:ss"
constexpr int StatusOffset = 19;     // slot p's status at StatusOffset + p - 1 (from 0)
constexpr int ValueOffset = 84;      // slot p's value at ValueOffset + (p - 1) * 11 (from 0)
constexpr int ValueStride = 11;
constexpr int ValueWidth = 10;
constexpr int NetOnPanel = 5;
constexpr int NetOffPanel = 6;

// A number as the station reads a stored value: a decimal comma counts as a point; reading
// stops where the number ends; no number gives 0.
float ReadStoredNumber(QString text) {
    text.replace(u',', u'.');
    return float(numbers::LeadingNumber(text));
}

}  // namespace

void ReadRemoteValue(Station& station, const QString& path, int slot, float& value,
                     QByteArray& status) {
    TransactionState& t = station.comm;
    t.monitor.AppendRequest(QStringLiteral("Dotaz na data ze souboru ...") + path +
                            QStringLiteral("\r\n"));
    const QStringList lines = linefile::Read(path).value_or(QStringList());
    const QString line = lines.value(0);
    auto failed = [&](QByteArray newStatus) {
        status = std::move(newStatus);
        station.archive.RecordValue = 0;
        t.Replies<RadonReplies>().RadonActivity = 0;
        t.AnswerBuffer = "ERR";
    };
    if (line.size() < StampLength + 2) {
        if (line.size() == StampLength) {
            // The server's exit form: its time and "OFF" on the next line.
            if (lines.value(1) == u"OFF") {
                station.status.SetPanelVisible(NetOnPanel, false);
                station.status.SetPanelVisible(NetOffPanel, true);
                station.status.ShowWarning(QStringLiteral("ZOLT server je vypnutý !"), 2.0);
            }
            failed("S");
        } else {
            t.monitor.AppendAnswer(QStringLiteral("\r\nChybná odpověď !"));
            failed("P");
        }
        return;
    }
    const bool slotWanted = slot >= 1 && slot <= CycleState::SlotCount;
    const int valueAt = ValueOffset + (slot - 1) * ValueStride;
    if (slotWanted && line.size() < valueAt + ValueWidth) {
        // A line cut before this slot's fields: its value is not in the file, and no value
        // of another slot or an earlier read may stand in for it.
        t.monitor.AppendAnswer(QStringLiteral("\r\nChybná odpověď !"));
        failed("P");
        return;
    }
    t.monitor.AppendAnswer(line + QStringLiteral("\r\n"));
    QString stamp = line.left(StampLength);
    if (const auto time = datetexts::ParseDateTime(datetexts::DateDotsToSlashes(stamp)))
        station.cycle.CycleTime = *time;
    if (slotWanted) {
        value = ReadStoredNumber(line.mid(valueAt, ValueWidth));
        status = cp1250::Encode(line.mid(StatusOffset + slot - 1, 1));
    }
    station.archive.RecordValue = t.RemoteValue;
    t.Replies<RadonReplies>().RadonActivity = qint32(numbers::RoundHalfEven(t.RemoteValue));
    t.AnswerBuffer = "Ok";
}

void ReadRemoteProbe(Station& station, const QString& currentDataPath) {
    TransactionState& t = station.comm;
    const QString cell =
        station.setupGrid.Cell(station.cycle.CurrentProbe, ProbeGrid::ColConfiguration);
    const double slot = numbers::LeadingNumber(QStringView(cell).right(2));
    ReadRemoteValue(station, currentDataPath, int(std::clamp(slot, -1.0, 1000.0)), t.RemoteValue,
                    t.RemoteStatus);
    if (t.CurrentCommand.contains("GELMA"))
        t.Replies<FlowTransducerReplies>().StackFlow = station.archive.RecordValue;
    if (t.CurrentCommand.contains("TEZA"))
        t.Replies<SamplerReplies>().SamplerFlow = station.archive.RecordValue;
}

}  // namespace comm
