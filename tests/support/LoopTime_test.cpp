#include "support/LoopTime.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

// The station's time in the loopback tests: it moves while the thread runs its events, over no
// span faster than the real clock, and a thread held back for long moves it by about a step,
// so a wait on it cannot end while its thread was kept from running.
namespace {

constexpr qint64 kLoopStepMs = 10;

void RunEventsUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits of odd lengths, begun at every phase of the time's turns, each lasts at least as long
// on the real clock.
TEST(LoopTime, AWaitOnItLastsAtLeastAsLongOnTheRealClock) {
    LoopTime time(kLoopStepMs);
    for (int i = 0; i < 12; ++i) {
        const qint64 waitMs = 23 + 7 * i;
        const qint64 start = time.elapsed();
        QElapsedTimer real;
        real.start();
        RunEventsUntil([&] { return time.elapsed() - start >= waitMs; });
        EXPECT_GE(real.elapsed(), waitMs) << "a wait of " << waitMs << " ms";
    }
}

TEST(LoopTime, AThreadHeldBackMovesItByAboutAStep) {
    LoopTime time(kLoopStepMs);
    RunEventsUntil([&] { return time.elapsed() >= 3 * kLoopStepMs; });
    const qint64 before = time.elapsed();
    QThread::msleep(300);  // the thread kept from running, as on a busy machine
    QCoreApplication::processEvents();
    EXPECT_LE(time.elapsed() - before, 2 * kLoopStepMs);
}

}  // namespace
