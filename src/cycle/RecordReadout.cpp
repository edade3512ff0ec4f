#include "cycle/RecordReadout.h"
#include "archive/ArchiveAppendBatch.h"
#include "comm/ModuleRecordReadout.h"
#include "comm/PanelCommands.h"
#include "common/Numbers.h"
#include "devices/RecordDownloadAsker.h"
#include "cycle/SlotRoute.h"
#include "shell/Station.h"
#include <QScopeGuard>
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

// A read-out fills the current archive record for each record it stores; the probe's turn
// that started it gets the record back as it was when the guard ends, so that nothing of a
// stored record (a measuring time of 0, its value, its time) passes for the live reading.
auto LendCurrentRecord(ArchiveState& a) {
    return qScopeGuard([&a, time = a.RecordTime, value = a.RecordValue, seconds = a.RecordMeasuringTime,
                        t = a.RecordT, h = a.RecordH] {
        a.RecordTime = time;
        a.RecordValue = value;
        a.RecordMeasuringTime = seconds;
        a.RecordT = t;
        a.RecordH = h;
    });
}

// The records of one read-out on their way to the probe's database: those the archive
// refused outright were reported and skipped, and are not waited for.
class ModuleRecordBatch {
public:
    explicit ModuleRecordBatch(Station& station)
        : station_(station), batch_(station, DuplicateCheck::SameRecord) {}
    bool Add(int slot) {
        taken_.push_back(batch_.Add(std::int16_t(slot)));
        return taken_.back();
    }
    bool Empty() const { return batch_.Empty(); }
    // Writes the records added so far; true when every one taken is in the database.
    bool Keep() {
        const std::vector<AppendResult> answers = batch_.Commit();
        bool kept = true;
        for (std::size_t i = 0; i < answers.size() && i < taken_.size(); ++i)
            kept = kept && (!taken_[i] || InDatabase(answers[i]));
        taken_.clear();
        // The exchanges that follow overwrite the status bar; the end of the cycle shows it.
        if (!kept) station_.cycle.RecordReadoutError = station_.status.PanelText(1);
        return kept;
    }

private:
    Station& station_;
    ArchiveAppendBatch batch_;
    std::vector<bool> taken_;
};

// The probes that read the records of the module at `address` on the link of `route`: the
// active channel probes of that module that the cycle asks itself.
std::vector<int> ModuleReaders(const Station& station, const SlotRoute& route, qint16 address) {
    std::vector<int> readers;
    const int last = std::min<int>(station.probes.ProbeSlotCount, CycleState::SlotCount);
    for (int slot = 1; slot <= last; ++slot) {
        const ProbeRecord& probe = station.probes[slot];
        if (probe.Type != QLatin1String("VASK") || !probe.Active || probe.Address != address) continue;
        const SlotRoute own = RouteOf(probe.Connection, probe.Configuration);
        if (own.demo || own.fileLink || own.link != route.link || own.port != route.port) continue;
        readers.push_back(slot);
    }
    return readers;
}

}  // namespace

bool ReadModuleRecords(Station& station, int slot, const SlotRoute& route, int channel) {
    const auto lent = LendCurrentRecord(station.archive);
    std::optional<ReadOutPause> pause;
    // The records go in together after the last is read, in one transaction: a module's
    // thousands of records, each committed alone, would hold the cycle for minutes.
    ModuleRecordBatch batch(station);
    const qint16 address = station.probes[slot].Address;
    ModuleRecordReadout::Taker taker;
    taker.handOn = [&station, &batch, slot](const ModuleRecord& record) {
        ArchiveState& a = station.archive;
        a.RecordTime = record.Time;
        a.RecordValue = record.Value;
        a.RecordMeasuringTime = record.MeasuringSeconds;
        a.RecordT = 0;
        a.RecordH = 0;
        return batch.Add(slot);
    };
    taker.beforeRecords = [&pause, &station](int) { pause.emplace(station); };
    taker.afterRecords = [&batch] { return batch.Keep(); };
    // The exchanges that follow overwrite the status bar; the end of the cycle shows it again.
    taker.reported = [&station](const QString& text) { station.cycle.RecordReadoutError = text; };
    const bool read = station.comm.Replies<ModuleRecordReadout>().ReadChannel(
        station, {route.link, route.port, address, channel, slot, ModuleReaders(station, route, address)},
        taker);
    // A read-out that broke off keeps what it read: the module is not cleared, and the next
    // pass skips these records as already stored.
    if (!batch.Empty()) batch.Keep();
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
    const auto lent = LendCurrentRecord(station.archive);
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
