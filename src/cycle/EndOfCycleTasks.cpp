#include "cycle/EndOfCycleTasks.h"
#include "comm/DecimalFloat16.h"
#include "comm/FilterTapeChange.h"
#include "comm/ModuleRecordReadout.h"
#include "comm/ProbeTransaction.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QStringList>
#include <cmath>

namespace {

constexpr int TapeShiftLeadSeconds = 3;
constexpr int ForwardsStates = 1;
constexpr qint16 StatusForwarderAddress = 100;  // the UB8 device the panels forward through
constexpr int DataPanelStatusPanel = 7;

// A connection text "link:port"; without ":" an empty link and port 0.
struct PanelLink {
    QString link;
    int port = 0;
};
PanelLink LinkOf(const QString& connection) {
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    const double port = numbers::LeadingNumber(QStringView(connection).mid(colon + 1));
    // Anything outside the port numbers is refused by the transaction; keep it outside.
    return {connection.left(colon), int(std::clamp(numbers::RoundHalfEven(port), -1.0, 65536.0))};
}

void SendFeed(Station& st, const char* code, const QByteArray& payload, qint16 address,
              const PanelLink& link, const QString& statusText) {
    st.comm.RequestLink = link.link;
    st.comm.RequestPort = link.port;
    QByteArray command = code;
    st.comm.AnswerBuffer = payload;
    QString folder = st.comm.RequestFolder;
    ProbeTransaction(st, command, st.comm.AnswerBuffer, address, statusText, link.port, link.link, folder);
}

void RunScheduledTapeShift(Station& st) {
    CycleState& cycle = st.cycle;
    const QDateTime end = st.clock.Now();
    const QDateTime previous = cycle.LastCycleEnd;
    cycle.LastCycleEnd = end;
    if (!st.settings.TapeShiftEnabled || !TapeShiftDue(previous, end, st.settings.TapeShiftTime)) return;
    const bool wasPaused = cycle.CyclePaused;
    cycle.CyclePaused = true;
    comm::ShiftFilterTape(st);
    cycle.CyclePaused = wasPaused;
}

void FeedDisplayPanels(Station& st) {
    for (int p = 1; p <= PanelTables::PanelCount; ++p) {
        const PanelRecord& panel = st.panels.Panels[p];
        if (panel.StatusToUB8 != ForwardsStates) continue;
        const QString text = PanelStatusText(st, panel, PanelTables::ChannelCount,
                                             AlarmShown::WhileInAlarm);
        SendFeed(st, "S_PANEL", text.toLatin1(), StatusForwarderAddress, LinkOf(panel.Port),
                 QStringLiteral("Stav sond pro panely"));
    }
}

// The probes whose data-panel line was not sent, in one status-bar text.
QString UnsentLinesReport(const QStringList& unsent) {
    if (unsent.isEmpty()) return {};
    if (unsent.size() == 1) return QStringLiteral("Hodnotu sondy %1 nelze poslat na datový panel.").arg(unsent.front());
    return QStringLiteral("Hodnoty sond %1 nelze poslat na datový panel.").arg(unsent.join(QStringLiteral(", ")));
}

// Returns why lines were not sent, for the operator once the cycle's exchanges are over.
QString FeedDataPanel(Station& st) {
    const PanelTables& panels = st.panels;
    st.status.SetPanelVisible(DataPanelStatusPanel, panels.DataPanelSendEnabled);
    if (!panels.DataPanelSendEnabled) return {};
    const int n = panels.DataPanelLineCount;
    if (n <= 0) return {};
    const int lines = std::min<int>(n, PanelRecord::LineCapacity);
    const PanelRecord& panel = panels.DataPanel;
    const PanelLink link = LinkOf(panel.Port);
    const QString text = PanelStatusText(st, panel, n, AlarmShown::PreAlarmPending);
    SendFeed(st, "S_PANEL", text.toLatin1(), panel.Address, link, QStringLiteral("Stav sond pro panely"));
    QStringList unsent;
    for (int k = 1; k <= lines; ++k) {
        // A line that names no probe has no value to show: its "P" is all it gets.
        const int slot = PanelLineSlot(panel.Lines[std::size_t(k)]);
        if (!CycleState::IsSlot(slot)) continue;
        const std::optional<QByteArray> telegram = PanelDataTelegram(st, k, slot);
        if (!telegram) {
            unsent << QString::number(slot);
            continue;
        }
        SendFeed(st, "D_PANEL", *telegram, panel.Address, link, QStringLiteral("Data sond pro panely"));
    }
    return UnsentLinesReport(unsent);
}

void SoundAlarm(Station& st) {
    const int last = std::min<int>(st.probes.ProbeSlotCount, CycleState::SlotCount);
    for (int slot = 1; slot <= last; ++slot) {
        const ProbeRecord& probe = st.probes[slot];
        if (!probe.EmailSignal.endsWith(QLatin1String("Ano")) || !probe.AlarmActive) continue;
        if (st.HasSoundDevice && st.alarmSound)
            st.alarmSound->PlayToEnd(
                StationFolder::FindCaseInsensitive(st.folder.Root(), StationFolder::AlarmSound));
        return;
    }
}

struct TypeCode {
    char code;
    double scale;
};
TypeCode DataPanelType(const ProbeRecord& probe) {
    if (probe.Type == QLatin1String("TRV3D")) return {1, 1000};
    if (probe.Type == QLatin1String("QN_ELB1") || probe.Type == QLatin1String("QN_ELB2")) {
        const QString kind = probe.Configuration.left(5);
        if (kind == QLatin1String("TRV3_") || kind == QLatin1String("TRV3V")) return {1, 1000};
        if (kind == QLatin1String("TRV3T")) return {2, 1};
        if (kind == QLatin1String("DAX2_")) return {3, 1000000};
    }
    return {4, 1};
}

// A number of the telegram, as a whole number in the devices' two-byte form; nothing when it
// is not a number at all or too large to become a whole one, as when the field cannot hold it.
std::optional<comm::DecimalFloat16Encoding> TelegramNumber(double number) {
    const std::optional<std::int64_t> whole = numbers::ToInt64(number);
    if (!whole) return std::nullopt;
    return comm::EncodeDecimalFloat16(*whole);
}

}  // namespace

bool TapeShiftDue(const QDateTime& previousEnd, const QDateTime& end, const QTime& shiftTime) {
    const QTime target = shiftTime.addSecs(-TapeShiftLeadSeconds);
    if (!previousEnd.isValid() || previousEnd >= end) {
        return std::abs(end.time().secsTo(shiftTime)) <= TapeShiftLeadSeconds;
    }
    // The latest moment at or before `end` whose time of day is the target.
    QDateTime moment(end.date(), target);
    if (moment > end) moment = moment.addDays(-1);
    return moment > previousEnd;
}

QString PanelStatusText(const Station& st, const PanelRecord& panel, int count, AlarmShown alarm) {
    count = std::clamp(count, 0, PanelRecord::LineCapacity);
    QString text(count, QLatin1Char('P'));
    for (int k = 1; k <= count; ++k) {
        const int slot = PanelLineSlot(panel.Lines[std::size_t(k)]);
        if (!CycleState::IsSlot(slot)) continue;
        const ProbeRecord& probe = st.probes[slot];
        if (probe.Active) text[k - 1] = QLatin1Char('A');
        const bool inAlarm = alarm == AlarmShown::WhileInAlarm ? probe.AlarmActive
                                                               : st.cycle.AlarmEpisode[slot] == 1;
        if (inAlarm) text[k - 1] = QLatin1Char('L');
        if (st.displays.BarGraph.Row(slot).ValueText == QLatin1String("ERROR")) text[k - 1] = QLatin1Char('E');
    }
    return text;
}

std::optional<QByteArray> PanelDataTelegram(const Station& st, int line, int slot) {
    const ProbeRecord& probe = st.probes[slot];
    const TypeCode type = DataPanelType(probe);
    const double shown = numbers::ParseNumber(st.displays.BarGraph.Row(slot).ValueText);
    const auto limit = TelegramNumber(probe.Alarm1);
    const auto value = TelegramNumber(shown * type.scale);
    if (!limit || !value) return std::nullopt;
    QByteArray telegram;
    telegram.append('H');
    telegram.append(char(line));
    telegram.append(type.code);
    telegram.append(limit->bytes);
    telegram.append(value->bytes);
    return telegram;
}

void FinishCycle(Station& st) {
    RunScheduledTapeShift(st);
    FeedDisplayPanels(st);
    const QString unsentLines = FeedDataPanel(st);
    st.comm.Replies<ModuleRecordReadout>().ClearReadModules(st);
    // Records left in a module because the archive did not take them, and data-panel lines
    // not sent: the operator must see why, after the exchanges' own texts.
    QStringList reports;
    if (!st.cycle.RecordReadoutError.isEmpty()) reports << st.cycle.RecordReadoutError;
    if (!unsentLines.isEmpty()) reports << unsentLines;
    if (!reports.isEmpty()) st.status.SetPanelText(1, reports.join(QLatin1Char(' ')));
    st.cycle.RecordReadoutError.clear();
    SoundAlarm(st);
}
