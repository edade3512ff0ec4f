#include "devices/PanelRecordDownload.h"
#include "archive/ArchiveAppendBatch.h"
#include "comm/PanelCommands.h"
#include "common/CzechCount.h"
#include "common/Numbers.h"
#include "devices/PanelRecord.h"
#include "devices/PanelTables.h"
#include "devices/RecordDownloadAsker.h"
#include "shell/Station.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString Panel(const Station& station) {
    return QStringLiteral("Panel na adrese č.%1").arg(station.devices.PanelAddress);
}

// A line naming a slot beyond the probe table refuses the download before anything is
// asked, so that no record goes half stored.
QString CheckLines(const Station& station, const PanelRecord& panel) {
    for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch)
        if (PanelLineSlot(panel.Lines[size_t(ch)]) > ProbeTable::SlotCapacity)
            return Panel(station) + QStringLiteral(": řádek %1 \"%2\" neodkazuje na sondu 1..%3.")
                                        .arg(ch).arg(panel.Lines[size_t(ch)]).arg(ProbeTable::SlotCapacity);
    return {};
}

// The slots that take a record's channels: "?" lines and switched-off probes take none, so
// that every channel added is one that must reach its database.
std::vector<std::pair<int, int>> StoringChannels(const Station& station, const PanelRecord& panel) {
    std::vector<std::pair<int, int>> channels;  // channel, slot
    for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) {
        const int slot = PanelLineSlot(panel.Lines[size_t(ch)]);
        if (slot > 0 && station.probes[slot].Active) channels.emplace_back(ch, slot);
    }
    return channels;
}

void AddRecord(Station& station, ArchiveAppendBatch& batch, const std::vector<std::pair<int, int>>& channels,
               const comm::PanelStoredRecord& record) {
    ArchiveState& a = station.archive;
    a.RecordTime = record.Time;
    a.RecordMeasuringTime = numbers::ToInt32(record.Minutes * 60.0).value_or(0);
    a.RecordT = 0;
    a.RecordH = 0;
    for (const auto& [ch, slot] : channels) {
        a.RecordValue = float(double(record.Values[size_t(ch - 1)]) * a.RecordMeasuringTime /
                              station.cycle.DataPeriod);
        batch.Add(std::int16_t(slot));
    }
}

// Records whose every channel is in its database (stored now or before); the answers come
// a record's channels after another.
int RecordsInDatabase(const std::vector<AppendResult>& answers, std::size_t channels, int records) {
    if (channels == 0) return records;
    int whole = 0;
    for (std::size_t first = 0; first + channels <= answers.size(); first += channels)
        if (std::all_of(answers.begin() + std::ptrdiff_t(first), answers.begin() + std::ptrdiff_t(first + channels),
                        InDatabase))
            ++whole;
    return whole;
}

}  // namespace

QString DownloadPanelRecords(Station& station, const PanelRecord& panel) {
    if (QString e = CheckLines(station, panel); !e.isEmpty()) return e;
    if (station.cycle.DataPeriod <= 0)
        return Panel(station) + QStringLiteral(": záznamy nelze přepočíst, DataPeriod je %1.")
                                    .arg(station.cycle.DataPeriod);
    const TransactionState& c = station.comm;
    const qint16 address = station.devices.PanelAddress;
    station.comm.Replies<PanelReplies>().PanelRecordCount = 0;
    const int count = comm::ReadPanelRecordCount(station, c.RequestLink, c.RequestPort, address);
    if (count <= 0) return {};
    if (!AskRecordDownload(station, count)) return {};
    // One transaction per probe database for the whole download: a commit per record made
    // a panel's 500 records outlast the start-up by minutes.
    const std::vector<std::pair<int, int>> channels = StoringChannels(station, panel);
    ArchiveAppendBatch batch(station, DuplicateCheck::SameMinute);
    int notRead = 0;
    for (int r = count; r >= 1; --r) {
        const std::optional<comm::PanelStoredRecord> record =
            comm::ReadPanelRecord(station, c.RequestLink, c.RequestPort, address, r, count);
        if (!record) {
            notRead = r;
            break;
        }
        AddRecord(station, batch, channels, *record);
    }
    const int read = notRead > 0 ? count - notRead : count;
    const int stored = RecordsInDatabase(batch.Commit(), channels.size(), read);
    // The download runs while the cycle is paused (start-up, the panel window): its
    // records reach the shared folder now, not with the next cycle.
    PublishArchiveCopies(station);
    if (notRead > 0)
        return Panel(station) + QStringLiteral(": záznam %1 nebyl přečten, uloženo %2 z %3.")
                                    .arg(notRead).arg(stored).arg(czech::Counted(count, czech::OfRecords));
    if (stored < count)
        return Panel(station) + QStringLiteral(": záznamy nelze uložit do archivu, uloženo %1 z %2.")
                                    .arg(stored).arg(czech::Counted(count, czech::OfRecords));
    return {};
}
