#include "cycle/RecordReadout.h"
#include "archive/ArchiveAppendBatch.h"
#include "comm/ModuleRecordReadout.h"
#include "comm/PanelCommands.h"
#include "common/Numbers.h"
#include "devices/RecordDownloadAsker.h"
#include "cycle/SlotRoute.h"
#include "shell/Station.h"
#include <algorithm>
#include <optional>

namespace {

constexpr double ReadOutDataPeriod = 3.0;

// The main timer off and the data period at 3 s for as long as it lives; on its end both
// are as they were before, so a read-out inside the start-up cycle does not start the timer.
class ReadOutPause {
public:
    explicit ReadOutPause(Station& station)
        : station_(station), savedPeriod_(station.cycle.DataPeriod),
          timerWasOn_(station.mainTimer && station.mainTimer->MainTimerOn()) {
        if (station_.mainTimer) station_.mainTimer->SetMainTimerOn(false);
        station_.cycle.DataPeriod = ReadOutDataPeriod;
    }
    ~ReadOutPause() {
        station_.cycle.DataPeriod = savedPeriod_;
        if (station_.mainTimer) station_.mainTimer->SetMainTimerOn(timerWasOn_);
    }
    ReadOutPause(const ReadOutPause&) = delete;
    ReadOutPause& operator=(const ReadOutPause&) = delete;

private:
    Station& station_;
    double savedPeriod_;
    bool timerWasOn_;
};

// Writes the records taken so far; true when every one is in the probe's database.
bool KeepRecords(Station& station, ArchiveAppendBatch& batch) {
    const std::vector<AppendResult> answers = batch.Commit();
    if (std::all_of(answers.begin(), answers.end(), InDatabase)) return true;
    // The exchanges that follow overwrite the status bar; the end of the cycle shows it again.
    station.cycle.RecordReadoutError = station.status.PanelText(1);
    return false;
}

}  // namespace

bool ReadModuleRecords(Station& station, int slot, const SlotRoute& route, int channel) {
    std::optional<ReadOutPause> pause;
    // The records go in together after the last is read, in one transaction: a module's
    // thousands of records, each committed alone, would hold the cycle for minutes.
    ArchiveAppendBatch batch(station, DuplicateCheck::SameRecord);
    auto take = [&station, &batch, slot](const ModuleRecord& record) {
        ArchiveState& a = station.archive;
        a.RecordTime = record.Time;
        a.RecordValue = record.Value;
        a.RecordMeasuringTime = record.MeasuringSeconds;
        a.RecordT = 0;
        a.RecordH = 0;
        batch.Add(std::int16_t(slot));
        return true;
    };
    const bool read = station.comm.Replies<ModuleRecordReadout>().ReadChannel(
        station, route.link, route.port, station.probes[slot].Address, channel,
        take, [&pause, &station](int) { pause.emplace(station); },
        [&station, &batch] { return KeepRecords(station, batch); });
    // A read-out that broke off keeps what it read: the module is not cleared, and the next
    // pass skips these records as already stored.
    if (!batch.Empty()) KeepRecords(station, batch);
    return read;
}

int PanelChannelSlot(const Station& station, const SlotRoute& route, int address, int channel) {
    for (int p = 1; p <= PanelTables::PanelCount; ++p) {
        const PanelRecord& panel = station.panels.Panels[p];
        if (panel.Address != address || panel.Port.isEmpty()) continue;
        const SlotRoute listed = RouteOf(panel.Port, QString());
        if (listed.link != route.link || listed.port != route.port) continue;
        return PanelLineSlot(panel.Lines[channel]);
    }
    return channel;
}

void ReadPanelRecords(Station& station, int slot, const SlotRoute& route) {
    const qint16 address = station.probes[slot].Address;
    const int count = comm::ReadPanelRecordCount(station, route.link, route.port, address);
    if (count <= 0) return;
    station.devices.PanelAddress = address;
    if (!AskRecordDownload(station, count)) return;
    const comm::PanelRecordDownload download =
        comm::ReadPanelRecords(station, route.link, route.port, address, count);
    ArchiveState& a = station.archive;
    ArchiveAppendBatch batch(station, DuplicateCheck::SameMinute);
    for (const comm::PanelStoredRecord& record : download.Records) {
        a.RecordTime = record.Time;
        a.RecordMeasuringTime = std::int32_t(numbers::RoundHalfEven(record.Minutes * 60.0));
        a.RecordT = 0;
        a.RecordH = 0;
        for (int c = 1; c <= PanelTables::ChannelCount; ++c) {
            const int target = PanelChannelSlot(station, route, address, c);
            if (target < 1 || target > CycleState::SlotCount) continue;
            a.RecordValue = float(record.Values[std::size_t(c - 1)] * a.RecordMeasuringTime /
                                  station.cycle.DataPeriod);
            batch.Add(std::int16_t(target));
        }
    }
    batch.Commit();
}
