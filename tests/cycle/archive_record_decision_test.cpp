/*
 * Drives DecideArchiveRecord for one probe, cycle by cycle, and reads back what reached the year's
 * database file. ProbeRun plays the measurement pass in the order that pass keeps: first the
 * seconds, then, for a good answer, the sums and the alarm flag with its episode, and only then
 * the decision. Stored turns each row's day-count stamp into seconds after Start, alongside its
 * count and measuring time. The cases cover normal-period records, alarm-period records with a
 * pre-alarm part, burst records for TRV4T, retries after failed writes, and a sum that would
 * overflow the count column.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "cycle/ArchiveRecordDecision.h"
#include "cycle/CycleState.h"
#include "shell/Station.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace archivetest;

namespace {

// It is negative because Turn treats any value below 0 as a failed answer.
constexpr double Failed = -1;  // a cycle whose answer failed the check
const QDateTime Start(QDate(2026, 5, 4), QTime(8, 0, 0));

struct ExpectedRow {
    int second;  // stamp, seconds after Start
    qint64 count;
    qint64 measuringTime;
};

// A probe in slot 5 at DataPeriod 10 s, limit 1 at 500, driven cycle by cycle the way the
// measurement pass drives it: seconds first, then (for a good answer) the sums and the
// alarm flag with its episode, then the decision.
struct ProbeRun {
    static constexpr int Slot = 5;
    ProbeRun() {
        Station& s = st();
        QDir().mkpath(ts.File("DATABASE"));
        s.cycle.DataPeriod = 10;
        ProbeRecord& p = s.probes[Slot];
        p.Type = QStringLiteral("TRV3D");
        p.Active = true;
        p.Alarm1 = 500;
        p.NormalPeriod = 60;
        p.AlarmPeriod = 20;
    }
    Station& st() { return *ts.station; }
    ProbeRecord& probe() { return st().probes[Slot]; }

    // One cycle; raw is the reading the request left (the value when not given).
    void Turn(double value, std::optional<float> raw = std::nullopt) {
        CycleState& c = st().cycle;
        // Each turn advances the cycle time by one DataPeriod, so the n-th cycle is stamped 10·n s
        // after Start.
        c.CycleTime = Start.addSecs(10 * qint64(++cycles));
        // Seconds are added even when the answer failed, which is why a failed cycle still
        // stretches the measuring time.
        c.AccumulatedSeconds[Slot] += 10;
        // The flag is cleared at the start of every turn, so a failed cycle never counts as alarm.
        probe().AlarmActive = false;
        const bool passed = value >= 0;
        if (passed) {
            c.AccumulatedCycles[Slot] += 1;
            probe().Value = value;
            // Burst records store this raw reading, while the sums take the converted value.
            st().archive.RecordValue = raw.value_or(float(value));
            AddToArchiveSums(st(), Slot, value, c.CycleTime);
            probe().AlarmActive = value >= probe().Alarm1;
            // An alarm starts an episode at 1. An episode the decision has ended, marked 255, goes
            // back to 0 only once the value is below limit 1 again.
            if (probe().AlarmActive && c.AlarmEpisode[Slot] == 0) c.AlarmEpisode[Slot] = 1;
            if (!probe().AlarmActive && c.AlarmEpisode[Slot] == 255) c.AlarmEpisode[Slot] = 0;
        } else {
            st().archive.RecordValue = 0;
        }
        DecideArchiveRecord(st(), Slot, RecordTurn{passed, c.CycleTime});
    }
    void Cycles(const std::vector<double>& values) {
        for (double v : values) Turn(v);
    }
    std::vector<ExpectedRow> Stored() {
        std::vector<ExpectedRow> out;
        // Row times are day counts, so multiplying by 86400 and rounding gives whole seconds. A
        // missing count or measuring time shows up as -1.
        for (const Row& r : ReadRows(archivefiles::DbFile(ts.dir.path(), Slot, 2026)))
            out.push_back({int(std::lround((r.time - daycount::FromDateTime(Start)) * 86400.0)),
                           r.count.value_or(-1), r.measuringTime.value_or(-1)});
        return out;
    }

    TempStation ts;
    int cycles = 0;
};

class RecordDecisionTest : public ::testing::Test, protected ProbeRun {};

bool operator==(const ExpectedRow& a, const ExpectedRow& b) {
    return a.second == b.second && a.count == b.count && a.measuringTime == b.measuringTime;
}
void PrintTo(const ExpectedRow& r, std::ostream* os) {
    *os << "{" << r.second << " s, " << r.count << ", " << r.measuringTime << " s}";
}

struct DecisionCase {
    const char* name;
    const char* type;
    int normalPeriod;
    std::vector<double> values;
    std::vector<ExpectedRow> rows;
    std::uint8_t episodeAfter;
};

TEST_F(RecordDecisionTest, NormalLogic) {
    // Worked example for the first case: values 10, 20 and 30 reach the 30 s period and give count
    // 60 over 30 s. The next three give 150, and the 70 stays in the sums. The VASK sums are
    // divided by 1.09, so 327 is stored as 300. Its pre-alarm part, 218, is not divided, but the
    // alarm sum 1200 becomes 1101.
    const std::vector<DecisionCase> cases = {
        {"a record each normal period, stamped with its cycle", "TRV3D", 30,
         {10, 20, 30, 40, 50, 60, 70}, {{30, 60, 30}, {60, 150, 30}}, 0},
        {"a period not above DataPeriod gives a record every cycle", "TRV3D", 0,
         {7, 8}, {{10, 7, 10}, {20, 8, 10}}, 0},
        {"failed answers add seconds but no value", "TRV3D", 30,
         {10, Failed, 10}, {{30, 20, 30}}, 0},
        {"a module's sums are stored per 1.09", "VASK", 30,
         {109, 109, 109}, {{30, 300, 30}}, 0},
        {"the pre-alarm part, then alarm-period records", "TRV3D", 60,
         {10, 10, 10, 600, 600, 600, 10},
         {{30, 30, 30}, {50, 1200, 20}}, 3},
        {"an alarm right after a record waits one cycle for its pre-alarm part", "TRV3D", 10,
         {10, 600, 600, 600}, {{10, 10, 10}, {20, 600, 10}, {40, 1200, 20}}, 3},
        {"a module's pre-alarm part is not divided", "VASK", 60,
         {109, 109, 600, 600}, {{20, 218, 20}, {40, 1101, 20}}, 3},
        {"back below limit 1 the next normal record ends the episode", "TRV3D", 30,
         {600, 600, 600, 10, 10, 10},
         {{10, 600, 10}, {30, 1200, 20}, {60, 30, 30}}, 0},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeRun run;
        run.probe().Type = QString::fromLatin1(c.type);
        run.probe().NormalPeriod = std::int16_t(c.normalPeriod);
        run.Cycles(c.values);
        EXPECT_EQ(run.Stored(), c.rows);
        EXPECT_EQ(run.st().cycle.AlarmEpisode[ProbeRun::Slot], c.episodeAfter);
    }
}

TEST_F(RecordDecisionTest, BurstModeGivesThePreAlarmPartAndTwelveCycleRecords) {
    st().settings.BurstRecordMode = true;
    probe().Type = QStringLiteral("TRV4T");
    Turn(10);
    Turn(10);
    Turn(600);  // onset: converted value in the first burst record
    for (int k = 0; k < 12; ++k) Turn(600, 6000 + k);  // raw readings after it
    Turn(10);

    // The two cycles before the onset make the pre-alarm part, stamped one cycle back at 20 s.
    // Eleven raw-reading records follow; the twelfth alarm cycle stores nothing.
    std::vector<ExpectedRow> expected = {{20, 20, 20}, {30, 600, 10}};
    for (int k = 0; k < 11; ++k) expected.push_back({40 + 10 * k, 6000 + k, 10});
    EXPECT_EQ(Stored(), expected);
    // The thirteenth alarm cycle had no record; the period records then take over.
    EXPECT_EQ(st().cycle.AlarmEpisode[Slot], 0);
}

TEST_F(RecordDecisionTest, BurstWaitsForAGoodAnswerAndNeverStoresAFailedReading) {
    st().settings.BurstRecordMode = true;
    probe().Type = QStringLiteral("TRV4T");
    Turn(10);
    Turn(600);
    Turn(600, 7001);
    Turn(Failed);
    Turn(600, 7002);
    // The failed cycle at 40 s stores nothing, and the burst goes on at 50 s with the next good
    // reading.
    const std::vector<ExpectedRow> expected = {{10, 10, 10}, {20, 600, 10}, {30, 7001, 10}, {50, 7002, 10}};
    // The pre-alarm part of one good cycle is stamped 10 s before the alarm's cycle.
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(st().cycle.AlarmEpisode[Slot], 4);
}

TEST_F(RecordDecisionTest, BurstModeLeavesOtherTypesToTheNormalLogic) {
    st().settings.BurstRecordMode = true;
    Cycles({10, 10, 10, 600, 600});
    const std::vector<ExpectedRow> expected = {{30, 30, 30}, {50, 1200, 20}};
    EXPECT_EQ(Stored(), expected);
}

TEST_F(RecordDecisionTest, RecordThatDidNotReachTheDatabaseIsWrittenLaterWithAllItsSums) {
    probe().NormalPeriod = 20;
    // A file where the year's folder belongs makes every write fail.
    ts.WriteFile("DATABASE/2026", "not a folder");
    Cycles({10, 10, 10});
    EXPECT_TRUE(st().status.PanelText(1).contains("2026")) << st().status.PanelText(1).toStdString();
    EXPECT_EQ(st().cycle.AccumulatedValue[Slot], 30);
    EXPECT_EQ(st().cycle.AccumulatedSeconds[Slot], 30);

    QFile::remove(ts.File("DATABASE/2026"));
    Turn(10);
    const std::vector<ExpectedRow> expected = {{40, 40, 40}};
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(st().cycle.AccumulatedValue[Slot], 0);
}

TEST_F(RecordDecisionTest, PreAlarmPartThatFailedIsWrittenInTheNextAlarmCycle) {
    Cycles({10, 10});
    ts.WriteFile("DATABASE/2026", "not a folder");
    Turn(600);
    EXPECT_EQ(st().cycle.AlarmEpisode[Slot], 1);
    QFile::remove(ts.File("DATABASE/2026"));
    Turn(600);
    // Stamped one period before the cycle that wrote it, holding all before that cycle.
    const std::vector<ExpectedRow> expected = {{30, 620, 30}};
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(st().cycle.AlarmEpisode[Slot], 2);
    EXPECT_EQ(st().cycle.AccumulatedValue[Slot], 600);
}

TEST_F(RecordDecisionTest, SumPastWhatTheCountColumnHoldsIsWrittenFirst) {
    // Limit 1 is set above every value here, so the probe never enters alarm and only the count
    // column's limit triggers records.
    probe().Alarm1 = 4e9;
    probe().NormalPeriod = 60;
    Cycles({1.5e9, 1.5e9, 1.0e9});
    // The first sum is stored whole before the second value would overflow it.
    const std::vector<ExpectedRow> expected = {{10, 1500000000, 10}, {20, 1500000000, 10}};
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(st().cycle.AccumulatedValue[Slot], 1.0e9);
    EXPECT_EQ(st().cycle.AccumulatedSeconds[Slot], 10);
}

}  // namespace
