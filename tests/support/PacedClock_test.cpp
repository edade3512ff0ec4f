#include "support/PacedClock.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

// The fast test clock holds while another thread or a started process has work, and runs on
// while they sleep.
namespace {

constexpr qint64 StepMs = 1000;
constexpr int EveryMs = 5;
constexpr int WatchedTicks = 40;  // ticks of the clock's interval a held clock is watched for

// Runs events for `ticks` intervals of the clock's timer.
void RunEventsFor(int ticks) {
    int seen = 0;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] { ++seen; });
    count.start(EveryMs);
    while (seen < ticks) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Work beside the test, at work or asleep until it is ended.
struct Background {
    std::function<void()> end;
};

Background SpinningThread() {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto thread = std::make_shared<std::thread>([stop, started] {
        *started = true;
        while (!*stop) {
        }
    });
    while (!*started) std::this_thread::yield();
    return {[stop, thread] {
        *stop = true;
        thread->join();
    }};
}

Background SpinningProcess() {
    auto process = std::make_shared<QProcess>();
    process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    EXPECT_TRUE(process->waitForStarted(30000));
    return {[process] {
        process->kill();
        process->waitForFinished(30000);
    }};
}

// Blocked in a read of a pipe nobody writes into until the end.
Background ThreadReadingAPipe() {
    auto fds = std::make_shared<std::array<int, 2>>();
    EXPECT_EQ(::pipe(fds->data()), 0);
    auto thread = std::make_shared<std::thread>([fds] {
        char byte;
        (void)!::read((*fds)[0], &byte, 1);
    });
    return {[fds, thread] {
        (void)!::write((*fds)[1], "x", 1);
        thread->join();
        ::close((*fds)[0]);
        ::close((*fds)[1]);
    }};
}

// Waits on events until the clock moved at least `ms`; false after a generous while.
bool ClockReaches(const ManualClock& clock, qint64 ms) {
    QElapsedTimer waited;
    waited.start();
    while (clock.MonotonicMs() < ms && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return clock.MonotonicMs() >= ms;
}

TEST(PacedClock, HoldsWhileOtherWorkRunsAndGoesOnWhileItSleeps) {
    const struct {
        const char* name;
        std::function<Background()> start;
        bool holds;
    } cases[] = {
        {"a thread at work", SpinningThread, true},
        {"a started process at work", SpinningProcess, true},
        {"a thread blocked in a read", ThreadReadingAPipe, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Background work = c.start();
        PacedClock paced(clock, StepMs, EveryMs);
        if (c.holds) {
            RunEventsFor(WatchedTicks);
            EXPECT_EQ(clock.MonotonicMs(), 0) << "the clock ran while other work waited for a processor";
        } else {
            EXPECT_TRUE(ClockReaches(clock, 3 * StepMs)) << "the clock stood still while the other work slept";
        }
        work.end();
        // Nothing else at work: the clock goes on, in whole steps.
        const qint64 after = clock.MonotonicMs();
        EXPECT_TRUE(ClockReaches(clock, after + 3 * StepMs));
        EXPECT_EQ(clock.MonotonicMs() % StepMs, 0);
    }
}

}  // namespace
