#include "devices/PanelRecordDownload.h"
#include "archive/ArchiveAppend.h"
#include "comm/PanelCommands.h"
#include "common/Numbers.h"
#include "devices/PanelRecord.h"
#include "devices/PanelTables.h"
#include "devices/RecordDownloadAsker.h"
#include "shell/Station.h"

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

void StoreRecord(Station& station, const PanelRecord& panel, const comm::PanelStoredRecord& record) {
    ArchiveState& a = station.archive;
    a.RecordTime = record.Time;
    a.RecordMeasuringTime = numbers::ToInt32(record.Minutes * 60.0).value_or(0);
    a.RecordT = 0;
    a.RecordH = 0;
    for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) {
        a.RecordValue = float(double(record.Values[size_t(ch - 1)]) * a.RecordMeasuringTime /
                              station.cycle.DataPeriod);
        const int slot = PanelLineSlot(panel.Lines[size_t(ch)]);
        if (slot > 0) AppendArchiveRecord(station, std::int16_t(slot), -1);
    }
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
    int stored = 0;
    for (int r = count; r >= 1; --r) {
        const std::optional<comm::PanelStoredRecord> record =
            comm::ReadPanelRecord(station, c.RequestLink, c.RequestPort, address, r, count);
        if (!record)
            return Panel(station) + QStringLiteral(": záznam %1 nebyl přečten, uloženo %2 z %3 záznamů.")
                                        .arg(r).arg(stored).arg(count);
        StoreRecord(station, panel, *record);
        ++stored;
    }
    return {};
}
