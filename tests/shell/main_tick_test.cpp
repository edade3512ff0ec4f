#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "cycle/DataCycle.h"
#include "shell/MainTick.h"
#include "support/TempStation.h"
#include <QFile>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

QDateTime At(int h, int m, int s, int ms = 5) {
    return QDateTime(QDate(2026, 12, 11), QTime(h, m, s, ms));
}

// A station whose tick runs a cycle stand-in; each test says what a cycle does.
struct TickFixture : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    int cycles = 0;
    int rightsApplied = 0;
    std::vector<qint32> elapsedSeenByCycle;
    std::vector<qint64> creditSeenByCycle;  // measuring seconds as the cycle begins
    std::function<void()> cycleBody;
    MainTick tick{st,
                  [this](int firstCycle) {
                      EXPECT_EQ(firstCycle, 0);
                      EXPECT_TRUE(st.cycle.CycleRunning);
                      ++cycles;
                      elapsedSeenByCycle.push_back(st.cycle.ElapsedPeriods);
                      creditSeenByCycle.push_back(st.cycle.MeasuringSeconds());
                      if (cycleBody) cycleBody();
                  },
                  [this] { ++rightsApplied; }};

    // Ticks once at every whole second from `from` for `seconds` seconds.
    void TickEverySecond(const QDateTime& from, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            ts.clock.Set(from.addSecs(i));
            tick.Tick();
        }
    }
};

TEST_F(TickFixture, EveryTickShowsTheClockAndAppliesTheRights) {
    st.cycle.DataPeriod = 0;  // no cycle ever due
    ts.clock.Set(At(14, 3, 27));
    tick.Tick();
    EXPECT_EQ(st.status.PanelText(2), "14:03:27");
    EXPECT_EQ(rightsApplied, 1);
    EXPECT_EQ(cycles, 0);
    EXPECT_FALSE(st.cycle.CycleTime.isValid());
}

// Which seconds of a whole minute start a cycle for a period.
struct DueCase {
    double period;
    std::vector<int> dueSeconds;  // within 10:00:00 .. 10:00:59
};

TEST_F(TickFixture, CyclesFallOnTheDueSecondsOfThePeriod) {
    const DueCase cases[] = {
        {1, {}},  // every second: checked by count below
        {2.5, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40,
               42, 44, 46, 48, 50, 52, 54, 56, 58}},  // halves go to even: 2
        {3.5, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56}},
        {15, {0, 15, 30, 45}},
        {60, {0}},
        {-1, {}},
        {0, {}},
    };
    int day = 0;
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.period);
        st.cycle.DataPeriod = c.period;
        std::vector<int> due;
        cycleBody = [&] { due.push_back(st.clock.Now().time().second()); };
        TickEverySecond(At(10, 0, 0).addDays(++day), 60);
        if (c.period == 1)
            EXPECT_EQ(due.size(), 60u);
        else
            EXPECT_EQ(due, c.dueSeconds);
    }
}

TEST_F(TickFixture, PeriodsThatDoNotDivideAMinuteCountFromMidnight) {
    // 7 s: the intervals stay 7 s across the minute (10:00:00 is second 36000 = 7 x 5142 + 6).
    st.cycle.DataPeriod = 7;
    std::vector<QTime> due;
    cycleBody = [&] { due.push_back(st.clock.Now().time()); };
    TickEverySecond(At(10, 0, 0), 30);
    ASSERT_FALSE(due.empty());
    EXPECT_EQ(due.front(), QTime(10, 0, 1, 5));
    for (size_t i = 1; i < due.size(); ++i) EXPECT_EQ(due[i - 1].secsTo(due[i]), 7);

    // 90 s: once every minute and a half, not once a minute.
    st.cycle.DataPeriod = 90;
    due.clear();
    TickEverySecond(At(10, 0, 0), 300);
    std::vector<QTime> expected{QTime(10, 0, 0, 5), QTime(10, 1, 30, 5), QTime(10, 3, 0, 5),
                                QTime(10, 4, 30, 5)};
    EXPECT_EQ(due, expected);
}

TEST_F(TickFixture, ADueTickStampsTheCycleTimeAndRaisesTheMidnightFlagOnlyAtMidnight) {
    st.cycle.DataPeriod = 1;
    ts.clock.Set(At(23, 59, 59));
    tick.Tick();
    EXPECT_EQ(st.cycle.CycleTime, At(23, 59, 59));
    EXPECT_FALSE(st.cycle.MidnightFlag);
    ts.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(0, 0, 0, 5)));
    tick.Tick();
    EXPECT_TRUE(st.cycle.MidnightFlag);
    EXPECT_EQ(st.cycle.CycleTime.date(), QDate(2026, 12, 12));
}

TEST_F(TickFixture, MidnightIsFlaggedAlsoWhenItsSlotIsSkipped) {
    st.cycle.DataPeriod = 10;
    st.cycle.CyclePaused = true;
    ts.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(0, 0, 0, 5)));
    tick.Tick();
    EXPECT_TRUE(st.cycle.MidnightFlag);
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 2);
}

TEST_F(TickFixture, APausedCycleCountsSkippedSlotsAndTheNextCycleCoversThem) {
    st.cycle.DataPeriod = 5;
    st.cycle.CyclePaused = true;
    TickEverySecond(At(10, 0, 0), 20);  // due at 0, 5, 10, 15
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 5);
    st.cycle.CyclePaused = false;  // unchecking "Datový cyklus OFF" keeps the count
    TickEverySecond(At(10, 0, 20), 1);
    ASSERT_EQ(cycles, 1);
    EXPECT_EQ(elapsedSeenByCycle[0], 5);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);
    EXPECT_FALSE(st.cycle.CycleRunning);
}

// A service window's request waiting for its answer when a cycle falls due: the cycle's
// requests would all be refused and counted as probe failures.
TEST_F(TickFixture, ADueTickDuringAServiceTransactionCountsThePeriodAsSkipped) {
    st.cycle.DataPeriod = 5;
    st.comm.InProgress = true;
    TickEverySecond(At(10, 0, 0), 10);  // due at 0 and 5
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 3);
    EXPECT_FALSE(st.cycle.CycleRunning);
    st.comm.InProgress = false;
    TickEverySecond(At(10, 0, 10), 1);
    ASSERT_EQ(cycles, 1);
    EXPECT_EQ(elapsedSeenByCycle[0], 3);
}

// The due seconds of one run across midnight, and whether the cycle is paused at each.
struct DueTick {
    int day;  // days after 11 December 2026
    QTime at;
    bool paused = false;
};
QDateTime On(const DueTick& t) { return QDateTime(QDate(2026, 12, 11).addDays(t.day), t.at.addMSecs(5)); }

// Cycles are due every period counted from midnight, so the day's last one can lie closer
// to midnight than a period: the cycle after it is credited the seconds that passed.
TEST_F(TickFixture, TheTimeCreditedAcrossMidnightIsTheTimeThatPassed) {
    const QTime midnight(0, 0, 0);
    const struct Case {
        const char* name;
        double period;
        std::vector<DueTick> ticks;
        std::vector<qint64> credited;  // by each cycle that ran
    } cases[] = {
        {"13 s: 23:59:58, then 2 s to midnight", 13,
         {{0, QTime(23, 59, 45)}, {0, QTime(23, 59, 58)}, {1, midnight}, {1, QTime(0, 0, 13)}},
         {13, 13, 2, 13}},
        {"12.6 s is scheduled as 13 s", 12.6, {{0, QTime(23, 59, 58)}, {1, midnight}}, {13, 2}},
        {"32767 s: 18:12:14, then 20866 s to midnight", 32767,
         {{0, QTime(9, 6, 7)}, {0, QTime(18, 12, 14)}, {1, midnight}, {1, QTime(9, 6, 7)}},
         {32767, 32767, 20866, 32767}},
        {"60 s divides a day", 60, {{0, QTime(23, 59, 0)}, {1, midnight}}, {60, 60}},
        {"7200 s divides a day, not a minute", 7200, {{0, QTime(22, 0, 0)}, {1, midnight}}, {7200, 7200}},
        {"a day", 86400, {{0, midnight}, {1, midnight}, {2, midnight}}, {86400, 86400, 86400}},
        {"13 s: midnight skipped, the next cycle covers 2 + 13 s", 13,
         {{0, QTime(23, 59, 58)}, {1, midnight, true}, {1, QTime(0, 0, 13)}},
         {13, 15}},
        {"13 s: paused over midnight", 13,
         {{0, QTime(23, 59, 32)}, {0, QTime(23, 59, 45), true}, {0, QTime(23, 59, 58), true},
          {1, midnight, true}, {1, QTime(0, 0, 13)}},
         {13, 13 + 13 + 2 + 13}},
        {"32767 s: paused over two midnights", 32767,
         {{0, QTime(18, 12, 14)}, {1, midnight, true}, {1, QTime(9, 6, 7), true},
          {1, QTime(18, 12, 14), true}, {2, midnight, true}, {2, QTime(9, 6, 7)}},
         {32767, 20866 + 86400 + 32767}},
        // The station started at 23:59:59: its first cycle keeps the whole period.
        {"13 s: first due tick at midnight", 13, {{1, midnight}, {1, QTime(0, 0, 13)}}, {13, 13}},
        // The timer missed 23:59:58; a missed slot is not made up, as at any other time.
        {"13 s: the day's last slot missed", 13, {{0, QTime(23, 59, 45)}, {1, midnight}}, {13, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation other;
        Station& s = *other.station;
        std::vector<qint64> credited;
        MainTick t(s, [&](int) { credited.push_back(s.cycle.MeasuringSeconds()); }, nullptr);
        s.cycle.DataPeriod = c.period;
        for (const DueTick& due : c.ticks) {
            s.cycle.CyclePaused = due.paused;
            other.clock.Set(On(due));
            t.Tick();
            ASSERT_EQ(s.cycle.CycleTime, On(due)) << "not due: " << due.at.toString().toStdString();
        }
        EXPECT_EQ(credited, c.credited);
        EXPECT_EQ(s.cycle.MeasuringSeconds(), qint64(std::llround(c.period)));  // after a cycle
    }
}

// A cycle still running at midnight: the probes it serves after the nested midnight tick
// are credited from the slot before the day's last one (13 + 2 s), the next cycle 13 s.
TEST_F(TickFixture, AMidnightTickInsideARunningCycleCreditsTheShortIntervalOnce) {
    st.cycle.DataPeriod = 13;
    std::vector<qint64> afterNestedTick;
    cycleBody = [&] {
        if (st.clock.Now().time() != QTime(23, 59, 58, 5)) return;
        ts.clock.Set(On({1, QTime(0, 0, 0)}));
        tick.Tick();
        afterNestedTick.push_back(st.cycle.MeasuringSeconds());
    };
    for (const DueTick& due : {DueTick{0, QTime(23, 59, 45)}, DueTick{0, QTime(23, 59, 58)},
                               DueTick{1, QTime(0, 0, 13)}}) {
        ts.clock.Set(On(due));
        tick.Tick();
    }
    EXPECT_EQ(afterNestedTick, std::vector<qint64>{15});
    EXPECT_EQ(creditSeenByCycle, (std::vector<qint64>{13, 13, 13}));
}

TEST_F(TickFixture, TicksNestedInARunningCycleOnlyCountTheirSlots) {
    st.cycle.DataPeriod = 1;
    // A cycle that takes 3 s: the ticks of the next seconds arrive while it waits.
    int depth = 0;
    cycleBody = [&] {
        ++depth;
        ASSERT_EQ(depth, 1) << "a second cycle started inside the first";
        for (int s = 1; s <= 3; ++s) {
            ts.clock.Set(At(10, 0, s));
            tick.Tick();
        }
        EXPECT_EQ(st.cycle.ElapsedPeriods, 4);
        EXPECT_EQ(st.cycle.CycleTime, At(10, 0, 3));  // the nested due tick stamps anew
        --depth;
    };
    ts.clock.Set(At(10, 0, 0));
    tick.Tick();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);  // nothing carries over to the next cycle
    cycleBody = nullptr;
    ts.clock.Set(At(10, 0, 4));
    tick.Tick();
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(elapsedSeenByCycle[1], 1);
}

TEST_F(TickFixture, AFailingCycleDoesNotBlockLaterCycles) {
    st.cycle.DataPeriod = 1;
    // A library's failure: said in the station's words, never its English.
    cycleBody = [] { throw std::out_of_range("vector::_M_range_check: __n (which is 70) >= this->size()"); };
    ts.clock.Set(At(10, 0, 0));
    tick.Tick();
    EXPECT_FALSE(st.cycle.CycleRunning);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);
    EXPECT_TRUE(st.status.WarningVisible());
    EXPECT_EQ(st.status.WarningText(), "vnitřní chyba programu");
    cycleBody = nullptr;
    ts.clock.Set(At(10, 0, 1));
    tick.Tick();
    EXPECT_EQ(cycles, 2);
}

TEST_F(TickFixture, ASecondIsHandledOnceEvenWhenTheTimerComesTwice) {
    st.cycle.DataPeriod = 1;
    ts.clock.Set(At(10, 0, 0, 5));
    tick.Tick();
    ts.clock.Set(At(10, 0, 0, 990));
    tick.Tick();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(rightsApplied, 2);
}

TEST_F(TickFixture, AMissedSecondIsNotMadeUp) {
    st.cycle.DataPeriod = 2;
    ts.clock.Set(At(10, 0, 1));
    tick.Tick();
    ts.clock.Set(At(10, 0, 3));  // the tick of second 2 came too late
    tick.Tick();
    EXPECT_EQ(cycles, 0);
    ts.clock.Set(At(10, 0, 4));
    tick.Tick();
    ASSERT_EQ(cycles, 1);
    EXPECT_EQ(elapsedSeenByCycle[0], 1);
}

TEST_F(TickFixture, APeriodThatRoundsToZeroRunsNoCycleAndSaysSo) {
    for (double period : {0.3, 0.5}) {
        SCOPED_TRACE(period);
        TempStation other;
        MainTick t(*other.station, [&](int) { ADD_FAILURE() << "cycle ran"; }, nullptr);
        other.station->cycle.DataPeriod = period;
        for (int s = 0; s < 5; ++s) {
            other.clock.Set(At(10, 0, s));
            t.Tick();
        }
        EXPECT_TRUE(other.station->status.WarningVisible());
        EXPECT_EQ(other.station->status.WarningText(), MainTick::ShortPeriodText(period));
        // Said once a minute, not every second.
        EXPECT_EQ(other.station->status.WarningHistory().size(), 1);
        other.clock.Set(At(10, 1, 0));
        t.Tick();
        EXPECT_EQ(other.station->status.WarningHistory().size(), 2);
    }
}

// The tick as main wires it: the measurement cycle's own wrapper, which publishes the
// current-data line stamped with the cycle time of the due tick.
TEST(MainTickWithCycle, ADueTickRunsTheCycleWrapperWithItsCycleTime) {
    TempStation ts;
    Station& st = *ts.station;
    MainTick tick(st, [&st](int firstCycle) { RunDataCycle(st, firstCycle); }, nullptr);
    st.cycle.DataPeriod = 5;
    ts.clock.Set(At(10, 0, 4));
    tick.Tick();
    EXPECT_FALSE(QFile::exists(ts.File("DIDU.AKT")));
    ts.clock.Set(At(10, 0, 5, 20));
    tick.Tick();
    const QByteArray line = ts.ReadFile("DIDU.AKT");
    EXPECT_TRUE(line.startsWith("11.12.2026 10:00:05")) << line.toStdString();
    EXPECT_FALSE(st.cycle.CycleRunning);

    // Paused: the due second only counts, the published line stays.
    st.cycle.CyclePaused = true;
    ts.clock.Set(At(10, 0, 10));
    tick.Tick();
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), line);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 2);
}

// What the operator finds in the archive: a probe recorded every cycle, with a 13 s period,
// stores the 2 s from 23:59:58 to midnight as the midnight record's measuring time.
TEST(MainTickWithCycle, TheMidnightRecordStoresTheSecondsSinceTheDaysLastCycle) {
    TempStation ts;
    Station& st = *ts.station;
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir(QStringLiteral("DATABASE")));
    ProbeRecord& p = st.probes[1];
    p.Type = QStringLiteral("TRV3D");
    p.Connection = QStringLiteral("RANDOM");
    p.Active = true;
    p.Name = QStringLiteral("Sonda 1");
    p.Unit = QStringLiteral("nSv/h");
    p.RangeMax = 1000;
    p.Alarm1 = p.Alarm2 = p.Alarm3 = 1e6;
    p.EmailSignal = QStringLiteral("Ne / Ne");
    p.NormalPeriod = 0;  // a record every cycle
    MainTick tick(st, [&st](int firstCycle) { RunDataCycle(st, firstCycle); }, nullptr);
    st.cycle.DataPeriod = 13;
    for (const DueTick& due : {DueTick{0, QTime(23, 59, 45)}, DueTick{0, QTime(23, 59, 58)},
                               DueTick{1, QTime(0, 0, 0)}, DueTick{1, QTime(0, 0, 13)}}) {
        ts.clock.Set(On(due));
        tick.Tick();
    }
    const auto rows = archivetest::ReadRows(archivefiles::DbFile(ts.dir.path(), 1, 2026));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(daycount::ToDateTime(rows[2].time).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
              QStringLiteral("12.12.2026 00:00:00"));
    std::vector<std::optional<qint64>> stored;
    for (const auto& row : rows) stored.push_back(row.measuringTime);
    EXPECT_EQ(stored, (std::vector<std::optional<qint64>>{13, 13, 2, 13}));
}

TEST(WholePeriod, RoundsHalvesToEvenAndCapsAtADay) {
    EXPECT_EQ(MainTick::WholePeriod(2.5), 2);
    EXPECT_EQ(MainTick::WholePeriod(3.5), 4);
    EXPECT_EQ(MainTick::WholePeriod(0.5), 0);
    EXPECT_EQ(MainTick::WholePeriod(1e12), 86400);
    EXPECT_FALSE(MainTick::WholePeriod(0).has_value());
    EXPECT_FALSE(MainTick::WholePeriod(std::nan("")).has_value());
}

}  // namespace
