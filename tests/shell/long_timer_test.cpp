#include "common/Clock.h"
#include "shell/LongTimer.h"
#include "support/PatientWait.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(LongTimer, ANewTimerIsOffWithASecondInterval) {
    LongTimer t;
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.Interval(), 1000);
    EXPECT_FALSE(t.Running());
}

TEST(LongTimer, RunsOnlyWhileEnabledWithAPositiveInterval) {
    struct Case {
        bool enabled;
        qint32 interval;
        bool running;
    } cases[] = {{true, 1000, true}, {true, 0, false}, {true, -5, false}, {false, 1000, false}};
    for (const Case& c : cases) {
        LongTimer t;
        t.SetInterval(c.interval);
        t.SetEnabled(c.enabled);
        EXPECT_EQ(t.Running(), c.running) << c.enabled << " " << c.interval;
    }
}

TEST(LongTimer, WritingTheIntervalRestartsThePeriodFromTheWrite) {
    LongTimer t;
    t.SetEnabled(true);
    t.SetEnabled(true);  // a second write leaves one running timer
    QElapsedTimer spent;
    spent.start();
    t.SetInterval(5000);
    EXPECT_GE(t.RemainingMs(), 4990 - spent.elapsed());
    t.SetEnabled(false);
    EXPECT_FALSE(t.Running());
}

TEST(LongTimer, TicksRepeatAndAThrowingHandlerDoesNotStopThem) {
    LongTimer t;
    int ticks = 0;
    QObject::connect(&t, &LongTimer::Timer, [&] {
        ++ticks;
        throw std::runtime_error("handler failed");
    });
    t.SetInterval(1);
    t.SetEnabled(true);
    EXPECT_TRUE(RunEventsPatiently([&] { return ticks >= 3; }, 10000));
    EXPECT_TRUE(t.Running());
}

TEST(LongTimer, AlignedTicksAreArmedForTheNextWallClockBoundary) {
    struct Case {
        QTime now;
        qint32 interval;
        qint64 untilBoundary;
    } cases[] = {
        {QTime(10, 0, 0, 300), 1000, 700},
        {QTime(10, 0, 0, 0), 1000, 1000},      // on the boundary: the next one
        {QTime(10, 0, 59, 999), 1000, 1},
        {QTime(23, 59, 59, 500), 1000, 500},   // into the next day
        {QTime(10, 0, 3, 0), 7000, 5000},      // 36003 s = 7 x 5143 + 2, next multiple 36008
        {QTime(23, 59, 58, 0), 7000, 2000},    // a period not dividing the day ends at midnight
    };
    for (const Case& c : cases) {
        const qint64 delay =
            LongTimer::DelayToNextBoundary(QDateTime(QDate(2026, 1, 5), c.now), c.interval);
        EXPECT_GE(delay, c.untilBoundary) << c.now.toString().toStdString();
        EXPECT_LE(delay, c.untilBoundary + 10) << c.now.toString().toStdString();
    }

    ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0, 300)));
    LongTimer t;
    t.AlignTo(&clock);
    // Armed for the 700 ms to the boundary on the given clock; the real time that passes
    // between arming and the look is the machine's, not the timer's.
    QElapsedTimer spent;
    spent.start();
    t.SetEnabled(true);
    const int remaining = t.RemainingMs();
    EXPECT_GE(remaining, 690 - spent.elapsed());
    EXPECT_LE(remaining, 710);
}

// On the system's clock: each tick comes in a second of its own, later than the one before,
// and is armed again for the next whole second. How late a busy machine runs a tick is the
// machine's: a tick is judged by what the timer armed, read in its handler, the clock first,
// so that any delay between the two reads only shortens what is left.
TEST(LongTimer, AnAlignedTimerFiresOncePerSecondOfTheWallClock) {
    SystemClock clock;
    LongTimer t;
    struct Tick {
        QDateTime at;
        int remainingMs;
    };
    std::vector<Tick> ticks;
    QObject::connect(&t, &LongTimer::Timer, [&] {
        const QDateTime at = clock.Now();
        ticks.push_back({at, t.RemainingMs()});
    });
    t.AlignTo(&clock);
    t.SetEnabled(true);
    ASSERT_TRUE(RunEventsPatiently([&] { return ticks.size() >= 3; }, 10000));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        // The next boundary, and the margin past it, at the most.
        EXPECT_LE(ticks[i].at.time().msec() + ticks[i].remainingMs, 1000 + 5 + 1);
        if (i > 0) EXPECT_LT(ticks[i - 1].at.toSecsSinceEpoch(), ticks[i].at.toSecsSinceEpoch());
    }
}

}  // namespace
