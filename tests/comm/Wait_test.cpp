#include "comm/Wait.h"
#include "common/WorkProgress.h"
#include "support/TempStation.h"
#include <QObject>
#include <QTimer>
#include <functional>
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
    // The last move came at 4000 ms; the wait gave up one limit (rounded to a tick) after it,
    // and one last look.
    EXPECT_GE(s.clock.MonotonicMs() - start, 5000);
    EXPECT_LE(s.clock.MonotonicMs() - start, 5600);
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
// with every look at the work, which is how the test sees time pass without events), and one
// last look.
TEST(Wait, BlockWhileMovingRunsNoEventAndEndsOnceNothingMoves) {
    TempStation s;
    WorkProgress progress;
    bool fired = false;
    // A timer of the test's own, not a single shot: it must not fire into a later test's wait.
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { fired = true; });
    due.start(0);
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
    EXPECT_LE(s.clock.MonotonicMs() - start, 5600);
    int looks = 0;
    EXPECT_TRUE(BlockWhileMoving(*s.station, progress, [&](std::chrono::milliseconds) { return ++looks == 3; }, 1e9));
}

// An answer that came within the time, just after a look at the events, is taken however long
// the machine then held the thread: here the time runs out as the answer arrives, and the wait
// must look once more before it gives up. Each road through the waits is tried.
TEST(Wait, WhatCameWithinTheTimeIsTakenThoughTheThreadWasHeldPastIt) {
    struct Road {
        const char* name;
        std::function<bool(TempStation&, const std::function<bool()>&)> wait;
    };
    const Road roads[] = {
        {"WaitUntil", [](TempStation& s, const std::function<bool()>& done) { return WaitUntil(*s.station, 150, done); }},
        {"WaitWhileMoving",
         [](TempStation& s, const std::function<bool()>& done) {
             const WorkProgress progress;
             return WaitWhileMoving(*s.station, progress, done, 150);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TempStation s;
        bool arrived = false, answered = false;
        QObject line;  // the answer's event goes with it, not into the next road's wait
        // Right after the first look, the answer arrives (an event for the next look) and the
        // machine holds the thread past the time-out.
        const auto done = [&] {
            if (!arrived) {
                arrived = true;
                QMetaObject::invokeMethod(&line, [&] { answered = true; }, Qt::QueuedConnection);
                s.clock.Advance(200);
            }
            return answered;
        };
        EXPECT_TRUE(road.wait(s, done));
    }

    // The end's wait: the work is done just after a look, and the time runs out before the next.
    TempStation s;
    WorkProgress progress;
    bool done = false;
    EXPECT_TRUE(BlockWhileMoving(*s.station, progress, [&](std::chrono::milliseconds) {
        if (done) return true;
        done = true;
        s.clock.Advance(200);
        return false;
    }, 150));
}
