#include "cycle/RecordReadout.h"
#include "archive/ArchiveAppend.h"
#include "comm/ModuleRecordReadout.h"
#include "cycle/SlotRoute.h"
#include "shell/Station.h"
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

}  // namespace

bool ReadModuleRecords(Station& station, int slot, const SlotRoute& route, int channel) {
    std::optional<ReadOutPause> pause;
    auto archive = [&station, slot](const ModuleRecord& record) {
        ArchiveState& a = station.archive;
        a.RecordTime = record.Time;
        a.RecordValue = record.Value;
        a.RecordMeasuringTime = record.MeasuringSeconds;
        a.RecordT = 0;
        a.RecordH = 0;
        if (InDatabase(AppendArchiveRecord(station, std::int16_t(slot), DuplicateCheck::SameRecord)))
            return true;
        // The exchanges that follow overwrite the status bar; the end of the cycle shows it again.
        station.cycle.RecordReadoutError = station.status.PanelText(1);
        return false;
    };
    return station.comm.Replies<ModuleRecordReadout>().ReadChannel(
        station, route.link, route.port, station.probes[slot].Address, channel,
        archive, [&pause, &station](int) { pause.emplace(station); });
}
