#include "comm/FileLink.h"
#include "comm/CommandTable.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/OtherStationConfig.h"
#include "comm/OtherStationFiles.h"
#include "comm/RadonProbeCommands.h"
#include "comm/SamplerCommands.h"
#include "comm/ServedFolder.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "shell/Station.h"
#include <QDateTime>
#include <QFileInfo>
#include <optional>
#include <algorithm>
#include <cmath>
#include <limits>

namespace comm {

namespace {

constexpr int StampLength = 19;      // "dd.mm.yyyy hh:nn:ss"
constexpr int StatusOffset = 19;     // slot p's status at StatusOffset + p - 1 (from 0)
constexpr int NetOnPanel = 5;
constexpr int NetOffPanel = 6;

constexpr double StaleWarningSeconds = 2;
constexpr double AbsentWarningSeconds = 3;

// Slot p's value: the p-th "|" field of the line. Fields are not read at fixed places, as a
// negative value or a three-digit exponent makes a field longer and moves every later one.
// A decimal comma counts as a point; nullopt when the field is missing, no number, or beyond
// the single precision the server writes its values in.
std::optional<float> ValueField(const QString& line, int slot) {
    const QList<QStringView> fields = QStringView(line).split(u'|');
    if (slot >= fields.size()) return std::nullopt;
    const QStringView field = fields[slot];
    if (!numbers::IsNumber(field)) return std::nullopt;
    QString pointed = field.toString();
    pointed.replace(u',', u'.');
    const double value = numbers::LeadingNumber(pointed);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return float(value);
}

// The radon activity is a whole number: a value beyond 32 bits stops at their limit.
qint32 WholeActivity(float value) {
    const double whole = numbers::RoundHalfEven(value);
    return qint32(std::clamp<double>(whole, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

void ShowNetOff(Station& station) {
    station.status.SetPanelVisible(NetOnPanel, false);
    station.status.SetPanelVisible(NetOffPanel, true);
}

// The folder a served file stands in, as its server's stamps are kept by.
QString ServerFolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Whether the server's stamp is known fresh, judged once per folder in each cycle. A stale one
// shows "NET OFF" at every read; it is said in the banner (and so on the standard error) and
// in the communication log once, as it turns stale, naming the folder.
bool FreshServer(Station& station, const QString& folder, const QDateTime& stamp) {
    const ServerFreshness::Judgement judged =
        station.comm.servers.Judge(folder, stamp, station.clock.MonotonicMs(), station.cycle.CycleNumber,
                                   [&] { return station.comm.serverPeriods.Of(station, folder); });
    if (judged.verdict == ServerFreshness::Verdict::Stale) {
        ShowNetOff(station);
        if (judged.turnedStale) {
            const QString text = QStringLiteral("Data ze servru jsou zastaralá. Složka: ") + folder;
            station.status.ShowWarning(text, StaleWarningSeconds);
            station.comm.monitor.Log(text);
        }
    }
    return judged.verdict == ServerFreshness::Verdict::Fresh;
}

// Nothing known of the server's stamp any more: its next one is read as a first one, and the
// period its configuration names is read anew.
void ForgetServer(Station& station, const QString& folder) {
    station.comm.servers.Forget(folder);
    station.comm.serverPeriods.Forget(folder);
}

// The codes a station publishes for a slot it has no reading of: not evaluated yet, switched
// off, failed. The value in such a slot's field is none of this period's.
bool CodeWithoutReading(const QByteArray& code) { return code == "0" || code == "S" || code == "P"; }

// The value of a slot in a current-data file as read. A file that could not be read, in time
// or at all, reads as an empty line.
void TakeRemoteValue(Station& station, const ServedFile& file, int slot, float& value, QByteArray& status) {
    TransactionState& t = station.comm;
    const QString& path = file.path;
    t.monitor.AppendRequest(QStringLiteral("Dotaz na data ze souboru ...") + path +
                            QStringLiteral("\r\n"));
    t.RemoteStamp = QDateTime();
    t.RemoteWithoutReading = false;
    const QStringList lines = file.result == ServedRead::Read ? linefile::Lines(file.bytes) : QStringList();
    const QString line = lines.value(0);
    // The file gave no reading of the slot: nothing of it is converted, summed or passed on,
    // and the status tells why.
    auto withoutReading = [&](QByteArray newStatus) {
        status = std::move(newStatus);
        station.archive.RecordValue = 0;
        t.Replies<RadonReplies>().RadonActivity = 0;
        t.AnswerBuffer = "ERR";
        t.RemoteWithoutReading = true;
    };
    auto garbled = [&] {
        t.monitor.AppendAnswer(QStringLiteral("\r\nChybná odpověď !"));
        withoutReading("P");
    };
    QString stampText = line.left(StampLength);
    const std::optional<QDateTime> stamp = line.size() < StampLength + 2
                                               ? std::nullopt
                                               : datetexts::ParseDateTime(datetexts::DateDotsToSlashes(stampText));
    const QString server = ServerFolderOf(path);
    // Without a stamp nothing is known of the server: its next stamp is judged as a first one.
    if (!stamp) ForgetServer(station, server);
    if (file.result == ServedRead::Read) station.comm.servers.Present(server);
    if (line.size() < StampLength + 2) {
        if (line.size() == StampLength) {
            // The server's exit form: its time and "OFF" on the next line.
            if (lines.value(1) == u"OFF") {
                ShowNetOff(station);
                station.status.ShowWarning(QStringLiteral("ZOLT server je vypnutý !"), 2.0);
            }
            withoutReading("S");
        } else {
            garbled();
        }
        return;
    }
    t.monitor.AppendAnswer(line + QStringLiteral("\r\n"));
    // A probe without its server slot, a stamp or a value that is no number has no reading:
    // neither 0 nor the previous probe's value may stand in for it.
    if (slot < 1 || slot > CycleState::SlotCount || line.size() < StatusOffset + slot || !stamp) {
        garbled();
        return;
    }
    // A server that stopped publishing, or not yet known to publish, has no reading to give:
    // its old values are not this cycle's, for the windows, the records or the stations that
    // read this one.
    if (!FreshServer(station, server, *stamp)) {
        withoutReading("P");
        return;
    }
    const QByteArray code = cp1250::Encode(line.mid(StatusOffset + slot - 1, 1));
    const std::optional<float> field = ValueField(line, slot);
    const bool noReading = CodeWithoutReading(code);
    if (!field && !noReading) {
        garbled();
        return;
    }
    // The stamp dates this probe's reading only: the station's own cycle time stays, or a
    // stopped server would date every record of this station.
    t.RemoteStamp = *stamp;
    if (noReading) {
        // The server has no reading of this probe: its code passes on, the value that stands
        // in its field does not.
        withoutReading(code);
        return;
    }
    value = *field;
    status = code;
    station.archive.RecordValue = t.RemoteValue;
    t.Replies<RadonReplies>().RadonActivity = WholeActivity(t.RemoteValue);
    t.AnswerBuffer = "Ok";
}

// A folder without current data to read (the file gone, the folder unreadable or not mounted)
// gives no reading at once: the server's last value is not this cycle's, so no family keeps
// it and no silent device's turns stand in. The folder is said once as it turns so.
void NoCurrentData(Station& station, const QString& folder, const ServedFile& file) {
    TransactionState& t = station.comm;
    t.RemoteStamp = QDateTime();
    t.RemoteStatus = "P";
    t.RemoteWithoutReading = true;
    t.AnswerBuffer = "ERR";
    station.archive.RecordValue = 0;
    t.Replies<RadonReplies>().RadonActivity = 0;
    const QString server = ServerFolderOf(file.path);
    station.comm.serverPeriods.Forget(server);
    if (!station.comm.servers.TurnedAbsent(server)) return;
    const QString text = file.result == ServedRead::Missing ? folder + QStringLiteral(" NOT exist !")
                                                            : folder + WhyNotRead(file.result, 0);
    station.status.ShowWarning(text, AbsentWarningSeconds);
    t.monitor.Log(text);
}

// The served value is the probe's answer to the code asked in its turn: the code's family
// takes it into its replies, so the probe's windows show it as they show a device's answer.
void TakeAsTheCodesAnswer(Station& station, float value) {
    const CommandSpec* spec = station.comm.commands.Find(station.comm.CurrentCommand);
    if (spec && spec->served) spec->served(station, value);
}

}  // namespace

void ReadRemoteValue(Station& station, const QString& path, int slot, float& value,
                     QByteArray& status) {
    const QFileInfo file(path);
    TakeRemoteValue(station,
                    ReadOtherStationFile(station, file.path(), file.fileName(), LargestCurrentDataFile),
                    slot, value, status);
}

void ReadRemoteProbe(Station& station, const QString& folder) {
    const ServedFile currentData = ReadOtherStationFile(
        station, folder, QLatin1String(StationFolder::CurrentData), LargestCurrentDataFile);
    if (currentData.result == ServedRead::Missing || currentData.result == ServedRead::FolderUnreadable) {
        NoCurrentData(station, folder, currentData);
        return;
    }
    TransactionState& t = station.comm;
    const QString cell =
        station.setupGrid.Cell(station.cycle.CurrentProbe, ProbeGrid::ColConfiguration);
    const double slot = numbers::LeadingNumber(QStringView(cell).right(2));
    TakeRemoteValue(station, currentData, int(std::clamp(slot, -1.0, 1000.0)), t.RemoteValue,
                    t.RemoteStatus);
    if (t.AnswerBuffer == "Ok") TakeAsTheCodesAnswer(station, t.RemoteValue);
    // Without an answer, or without a reading at the server, the flows keep what they held,
    // as a silent or failed device leaves them.
    if (t.AnswerBuffer.isEmpty() || t.RemoteWithoutReading) return;
    if (t.CurrentCommand.contains("GELMA"))
        t.Replies<FlowTransducerReplies>().StackFlow = station.archive.RecordValue;
    if (t.CurrentCommand.contains("TEZA"))
        t.Replies<SamplerReplies>().SamplerFlow = station.archive.RecordValue;
}

}  // namespace comm
