#include "cycle/ArchiveRecordDecision.h"
#include "archive/ArchiveAppend.h"
#include "common/Numbers.h"
#include "cycle/CycleState.h"
#include "shell/Station.h"
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr std::uint8_t EpisodeNone = 0;
constexpr std::uint8_t EpisodeBegan = 1;
constexpr std::uint8_t EpisodeClosed = 255;
constexpr std::uint8_t LastBurstRecord = 12;
// The burst's pre-alarm record is stamped as if the burst's records were 10 s apart.
constexpr int BurstPreAlarmOffset = 10;
// Aerosol module counts are stored per 1.09 of what the module summed.
constexpr double ModuleSumDivisor = 1.09;
// What the record's count column (a 32-bit integer) holds.
constexpr double RecordSumLimit = std::numeric_limits<std::int32_t>::max();

std::int32_t Seconds(double value) {
    return numbers::ToInt32(numbers::RoundHalfEven(value)).value_or(std::numeric_limits<std::int32_t>::max());
}

// One row into the probe's database; value nullopt keeps the reading the request left.
bool WriteRecord(Station& st, int slot, const QDateTime& time, std::optional<double> value,
                 double measuringTime) {
    ArchiveState& archive = st.archive;
    archive.RecordTime = time;
    if (value) archive.RecordValue = float(*value);
    archive.RecordMeasuringTime = Seconds(measuringTime);
    return InDatabase(AppendArchiveRecord(st, std::int16_t(slot), 0));
}

void ClearSums(CycleState& cycle, int slot) {
    cycle.AccumulatedCycles[slot] = 0;
    cycle.AccumulatedValue[slot] = 0;
    cycle.AccumulatedSeconds[slot] = 0;
}

double PeriodSum(const Station& st, int slot) {
    const double sum = st.cycle.AccumulatedValue[slot];
    return st.probes[slot].Type == QLatin1String("VASK") ? numbers::RoundHalfEven(sum / ModuleSumDivisor)
                                                         : sum;
}

double DataPeriodWhole(const CycleState& cycle) { return numbers::RoundHalfEven(cycle.DataPeriod); }

double CycleSeconds(const CycleState& cycle, int slot) {
    return numbers::RoundHalfEven(cycle.DataPeriod * double(cycle.AccumulatedCycles[slot]));
}

// --- normal logic -------------------------------------------------------------------

void NormalBelowLimit(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    if (cycle.AccumulatedSeconds[slot] < st.probes[slot].NormalPeriod) return;
    if (!WriteRecord(st, slot, turn.stamp, PeriodSum(st, slot), double(cycle.AccumulatedSeconds[slot])))
        return;
    ClearSums(cycle, slot);
    cycle.AlarmEpisode[slot] = EpisodeNone;
}

// The part of the sums gathered before the alarm, stamped one period before this cycle;
// the sums then restart with this cycle's value. Waits while that part is empty.
void NormalPreAlarm(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    const double onset = cycle.AddedThisCycle[slot];
    const double before = cycle.AccumulatedValue[slot] - onset;
    const double seconds = numbers::RoundHalfEven(double(cycle.AccumulatedSeconds[slot]) - cycle.DataPeriod);
    if (before <= 0 || seconds <= 0) return;
    const QDateTime time = turn.stamp.addSecs(-qint64(DataPeriodWhole(cycle)));
    if (!WriteRecord(st, slot, time, before, seconds)) return;
    cycle.AccumulatedCycles[slot] = 1;
    cycle.AccumulatedValue[slot] = onset;
    cycle.AccumulatedSeconds[slot] = qint64(DataPeriodWhole(cycle));
    cycle.AlarmEpisode[slot] = 2;
}

void NormalInAlarm(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    std::uint8_t& episode = cycle.AlarmEpisode[slot];
    if (episode == EpisodeBegan) {
        NormalPreAlarm(st, slot, turn);
        return;
    }
    if (episode <= EpisodeBegan || cycle.AccumulatedSeconds[slot] < st.probes[slot].AlarmPeriod) return;
    if (!WriteRecord(st, slot, turn.stamp, PeriodSum(st, slot), double(cycle.AccumulatedSeconds[slot])))
        return;
    ClearSums(cycle, slot);
    if (episode != EpisodeClosed) ++episode;
}

// --- burst logic ("TRV4T" in burst mode) ----------------------------------------------

// One record of one data period holding this cycle's raw reading. A cycle whose answer
// failed has no reading: the burst waits for the next good one.
bool BurstRecord(Station& st, int slot, const RecordTurn& turn) {
    if (!turn.answerPassed) return false;
    if (!WriteRecord(st, slot, turn.stamp, std::nullopt, DataPeriodWhole(st.cycle))) return false;
    ClearSums(st.cycle, slot);
    return true;
}

bool BurstPeriodRecord(Station& st, int slot, const RecordTurn& turn) {
    if (!WriteRecord(st, slot, turn.stamp, st.cycle.AccumulatedValue[slot], CycleSeconds(st.cycle, slot)))
        return false;
    ClearSums(st.cycle, slot);
    return true;
}

void BurstBelowLimit(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    std::uint8_t& episode = cycle.AlarmEpisode[slot];
    const bool due = cycle.AccumulatedSeconds[slot] >= st.probes[slot].NormalPeriod;
    if (due && episode == EpisodeNone) {
        BurstPeriodRecord(st, slot, turn);
    } else if (due && episode == EpisodeClosed) {
        if (BurstPeriodRecord(st, slot, turn)) episode = EpisodeNone;
    } else if (episode >= 2 && episode <= LastBurstRecord) {
        if (BurstRecord(st, slot, turn)) episode = episode == LastBurstRecord ? EpisodeNone : episode + 1;
    }
}

// The alarm's first cycle: the pre-alarm part, then the first burst record with this
// cycle's converted value. The sums go on.
void BurstOnset(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    const double onset = cycle.AddedThisCycle[slot];
    double seconds =
        numbers::RoundHalfEven(cycle.DataPeriod * double(cycle.AccumulatedCycles[slot]) - cycle.DataPeriod);
    if (seconds <= 0) seconds = DataPeriodWhole(cycle);
    if (!WriteRecord(st, slot, turn.stamp.addSecs(-BurstPreAlarmOffset),
                     cycle.AccumulatedValue[slot] - onset, seconds))
        return;
    // The pre-alarm part is stored; a failed first burst record is reported and the burst
    // goes on with the next cycle, as writing the pre-alarm part again would double it.
    WriteRecord(st, slot, turn.stamp, onset, DataPeriodWhole(cycle));
    cycle.AlarmEpisode[slot] = 2;
}

void BurstInAlarm(Station& st, int slot, const RecordTurn& turn) {
    CycleState& cycle = st.cycle;
    std::uint8_t& episode = cycle.AlarmEpisode[slot];
    if (episode == EpisodeBegan) {
        BurstOnset(st, slot, turn);
    } else if (episode >= 2 && episode <= LastBurstRecord) {
        if (BurstRecord(st, slot, turn)) episode = episode == LastBurstRecord ? EpisodeClosed : episode + 1;
    } else if (episode == EpisodeClosed && cycle.AccumulatedSeconds[slot] >= st.probes[slot].AlarmPeriod) {
        BurstPeriodRecord(st, slot, turn);
    }
}

}  // namespace

void AddToArchiveSums(Station& st, int slot, double value, const QDateTime& stamp) {
    CycleState& cycle = st.cycle;
    const double added = numbers::RoundHalfEven(value);
    cycle.AddedThisCycle[slot] = added;
    if (std::abs(cycle.AccumulatedValue[slot] + added) <= RecordSumLimit) {
        cycle.AccumulatedValue[slot] += added;
        return;
    }
    const double cycleSeconds = double(cycle.MeasuringSeconds());
    const double secondsBefore = double(cycle.AccumulatedSeconds[slot]) - cycleSeconds;
    if (std::abs(added) > RecordSumLimit || cycle.AccumulatedValue[slot] == 0 ||
        !WriteRecord(st, slot, stamp.addSecs(-qint64(cycleSeconds)), PeriodSum(st, slot),
                     std::max(secondsBefore, 1.0))) {
        // Nothing can hold this value: it is reported rather than summed wrongly.
        st.status.SetPanelText(1, QStringLiteral("Součet hodnot sondy %1 přetekl, hodnota %2 nebyla přičtena.")
                                      .arg(slot)
                                      .arg(numbers::NumberText(added, true)));
        cycle.AddedThisCycle[slot] = 0;
        return;
    }
    cycle.AccumulatedValue[slot] = added;
    cycle.AccumulatedSeconds[slot] = qint64(cycleSeconds);
    cycle.AccumulatedCycles[slot] = 1;
}

void DecideArchiveRecord(Station& st, int slot, const RecordTurn& turn) {
    const ProbeRecord& probe = st.probes[slot];
    if (!turn.stamp.isValid()) return;
    const bool burst = st.settings.BurstRecordMode && probe.Type == QLatin1String("TRV4T");
    if (burst) {
        if (probe.AlarmActive) BurstInAlarm(st, slot, turn);
        else BurstBelowLimit(st, slot, turn);
    } else {
        if (probe.AlarmActive) NormalInAlarm(st, slot, turn);
        else NormalBelowLimit(st, slot, turn);
    }
}
