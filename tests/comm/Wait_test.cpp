#include "comm/Wait.h"
#include "common/WorkProgress.h"
#include "support/TempStation.h"
#include <QTimer>
#include <gtest/gtest.h>

// Waits run on the station's monotonic clock; the hand-set clock of TempStation moves only
// when the test says so, which makes the clock changes exact.

TEST(Wait, WallClockJumpAcrossMidnightDoesNotEndTheWait) {
    TempStation s;
    s.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59, 900)));
    bool jumped = false;
    // The wall clock passes midnight (a wait measured in seconds since midnight would see
    // almost a day pass); then 400 ms pass on the monotonic clock.
    QTimer::singleShot(5, [&] {
        s.clock.Set(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0, 100)));
        jumped = true;
    });
    QTimer::singleShot(30, [&] { s.clock.Advance(400); });
    bool endedEarly = true;
    QTimer::singleShot(60, [&] {
        endedEarly = false;
        s.clock.Advance(100);
    });
    EXPECT_FALSE(WaitUntil(*s.station, 500, [] { return false; }));
    EXPECT_TRUE(jumped);
    EXPECT_FALSE(endedEarly);  // only the monotonic 500 ms ended it
}

TEST(Wait, EndsAtOnceWhenTheProgramEnds) {
    TempStation s;
    QTimer::singleShot(5, [&] { s.station->RunState = 5; });
    // The hand-set clock never moves: only the program's end can stop this wait.
    EXPECT_FALSE(WaitUntil(*s.station, 1e9, [] { return false; }));
    WaitSeconds(*s.station, 1e6);  // returns at once as well
}

TEST(Wait, ZeroRunsPendingEventsOnce) {
    TempStation s;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    WaitSeconds(*s.station, 0);
    EXPECT_TRUE(ran);
}

TEST(Wait, ReturnsAsSoonAsDone) {
    TempStation s;
    bool flag = false;
    QTimer::singleShot(5, [&] { flag = true; });
    EXPECT_TRUE(WaitUntil(*s.station, 1e9, [&] { return flag; }));
}

// A wait on another machine's folder lasts as long as the work moves, and gives up only when
// nothing moved for the limit: 10 moves 400 ms apart outlast a 1000 ms limit many times over.
TEST(Wait, WhileMovingOutlastsTheLimitAndEndsOnceNothingMoves) {
    TempStation s;
    WorkProgress progress;
    int moves = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        s.clock.Advance(400);
        if (moves < 10) {
            progress.Moved(4096);
            ++moves;
        }
    });
    tick.start(1);
    const qint64 start = s.clock.MonotonicMs();
    EXPECT_FALSE(WaitWhileMoving(*s.station, progress, [] { return false; }, 1000));
    EXPECT_EQ(moves, 10);
    // The last move came at 4000 ms; the wait gave up one limit (rounded to a tick) after it.
    EXPECT_GE(s.clock.MonotonicMs() - start, 5000);
    EXPECT_LE(s.clock.MonotonicMs() - start, 5200);
}

TEST(Wait, WhileMovingReturnsWhenDone) {
    TempStation s;
    WorkProgress progress;
    bool flag = false;
    QTimer::singleShot(5, [&] { flag = true; });
    EXPECT_TRUE(WaitWhileMoving(*s.station, progress, [&] { return flag; }, 1e9));
}

// The end's wait blocks without running events: a timer due meanwhile does not fire. It lasts
// as long as the work moves and gives up one limit after the last move (the clock moves here
// with every look at the work, which is how the test sees time pass without events).
TEST(Wait, BlockWhileMovingRunsNoEventAndEndsOnceNothingMoves) {
    TempStation s;
    WorkProgress progress;
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    int moves = 0;
    const qint64 start = s.clock.MonotonicMs();
    EXPECT_FALSE(BlockWhileMoving(*s.station, progress, [&](std::chrono::milliseconds) {
        s.clock.Advance(400);
        if (moves < 10) {
            progress.Moved(4096);
            ++moves;
        }
        return false;
    }, 1000));
    EXPECT_FALSE(fired);
    EXPECT_EQ(moves, 10);
    EXPECT_GE(s.clock.MonotonicMs() - start, 5000);
    EXPECT_LE(s.clock.MonotonicMs() - start, 5200);
    int looks = 0;
    EXPECT_TRUE(BlockWhileMoving(*s.station, progress, [&](std::chrono::milliseconds) { return ++looks == 3; }, 1e9));
}
