#include "common/Clock.h"
#include "shell/LongTimer.h"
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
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

TEST(LongTimer, AnAlignedTimerFiresOncePerSecondOfTheWallClock) {
    SystemClock clock;
    LongTimer t;
    std::vector<QDateTime> fired;
    QObject::connect(&t, &LongTimer::Timer, [&] { fired.push_back(clock.Now()); });
    t.AlignTo(&clock);
    t.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() >= 2; }, 5000));
    for (const QDateTime& f : fired) EXPECT_LT(f.time().msec(), 500);
    EXPECT_EQ(fired[1].toSecsSinceEpoch() - fired[0].toSecsSinceEpoch(), 1);
}

}  // namespace
