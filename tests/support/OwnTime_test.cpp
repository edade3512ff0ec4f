#include "support/PatientWait.h"
#include "support/OwnTime.h"
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A bound of a real call, and a wait that gives up, count the own time of the test's processes: a
// fault that hangs asleep and one that spins on a processor pass the bound alike, while threads
// a busy machine keeps from a processor count nothing.
namespace {

constexpr qint64 BoundMs = 1000;
constexpr qint64 FaultMs = 3000;  // the fault's own time: asleep, or on a processor

// The processor time of the calling thread, or of the process.
qint64 CpuMs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Spins until the thread had `ms` of processor time, or `stop` is set; however long a busy
// machine makes that in real time.
void SpinFor(qint64 ms, const std::atomic<bool>& stop = std::atomic<bool>(false)) {
    const qint64 from = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    while (!stop.load() && CpuMs(CLOCK_THREAD_CPUTIME_ID) - from < ms) {
    }
}

// A child process doing `fault`; waits for its end.
void InAChild(void (*fault)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        fault();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
}

void ChildSleeps() {
    ::usleep(useconds_t(FaultMs * 1000));
}
void ChildSpins() {
    SpinFor(FaultMs);
}

TEST(OwnTime, ACallThatHangsAsleepOrSpinningPassesTheBound) {
    const struct {
        const char* fault;
        std::function<void()> call;
    } cases[] = {
        {"the call's own thread sleeps", [] { ::usleep(useconds_t(FaultMs * 1000)); }},
        {"the call's own thread spins", [] { SpinFor(FaultMs); }},
        {"a child process sleeps", [] { InAChild(ChildSleeps); }},
        {"a child process spins", [] { InAChild(ChildSpins); }},
        {"a thread of the test spins while the call sleeps on it",
         [] { std::thread([] { SpinFor(FaultMs); }).join(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const qint64 counted = RestWhile(c.call);
        EXPECT_GT(counted, BoundMs) << "counted " << counted << " ms of a fault of " << FaultMs << " ms";
    }
}

TEST(OwnTime, AWaitBesideASpinningThreadGivesUp) {
    std::atomic<bool> stop{false};
    std::atomic<bool> spinning{true};
    std::thread spinner([&] {
        SpinFor(10 * FaultMs, stop);
        spinning = false;
    });
    const bool done = WaitPatiently([] { return false; }, int(BoundMs));
    const bool stillSpinning = spinning.load();
    stop = true;
    spinner.join();
    EXPECT_FALSE(done);
    EXPECT_TRUE(stillSpinning) << "the wait gave up only once the spinning thread had ended";
}

// A wait that pumps the station's own events polls as fast as its pump returns: a pump with
// nothing to do returns at once, one that spins in the station's road takes its interval.
// Either way the wait gives up once the test's processes did nothing else for its limit.
TEST(OwnTime, AWaitWhosePumpNeverRestsGivesUp) {
    const struct {
        const char* pump;
        std::function<void(int)> pause;
    } cases[] = {
        {"returns at once", [](int) {}},
        {"spins its interval", [](int ms) { SpinFor(ms); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pump);
        QElapsedTimer real;
        real.start();
        const bool done = WaitPatiently([&] { return real.elapsed() > 10 * FaultMs; }, int(BoundMs), c.pause);
        EXPECT_FALSE(done) << "the wait went on for " << real.elapsed() << " ms";
    }
}

// A span given to the station for what must not happen never passes sooner in real time than
// the own time it asks, however many of the test's threads work at once (their processor time
// counts as real time at most), and threads that work all along do not hold it forever.
TEST(OwnTime, ASpanPassesNoSoonerThanItsOwnTimeAndEndsBesideWork) {
    // Twice as many workers as processors: work beside the load still gets several of them.
    for (const int workers : {0, int(2 * std::thread::hardware_concurrency())}) {
        SCOPED_TRACE(workers);
        std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::vector<std::thread> work;
        for (int i = 0; i < workers; ++i)
            work.emplace_back([&] {
                SpinFor(20 * FaultMs, stop);
                ++ended;
            });
        QElapsedTimer real;
        real.start();
        PassOwnTime(int(BoundMs));
        const qint64 tookMs = real.elapsed();
        const int endedFirst = ended.load();
        stop = true;
        for (std::thread& t : work) t.join();
        EXPECT_GE(tookMs, BoundMs);
        EXPECT_EQ(endedFirst, 0) << "the span passed only once the work had ended";
    }
}

// A look a busy machine holds up comes late: the sleep of the test's processes since the look
// before still counts whole, as the kernel saw none of them run or wait to run meanwhile.
TEST(OwnTime, ALateLookCountsTheWholeSleep) {
    OwnTime counted(10);
    counted.start();
    for (int look = 0; look < 6; ++look) {
        ::usleep(500000);
        counted.elapsed();
    }
    EXPECT_GT(counted.elapsed(), 2500) << "a look every 500 ms counted no more than its interval";
}

// Threads that would work but a busy machine keeps from a processor: a child at the lowest
// priority there is, on one processor with a thread of the test's that stands for the load.
TEST(OwnTime, ThreadsKeptFromAProcessorCountNothing) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    std::atomic<bool> stop{false};
    std::atomic<qint64> loadThread{0};
    std::thread load([&] {
        ::sched_setaffinity(0, sizeof one, &one);
        loadThread = ::syscall(SYS_gettid);
        SpinFor(60 * FaultMs, stop);
    });
    while (loadThread.load() == 0) std::this_thread::yield();
    const pid_t child = ::fork();
    if (child == 0) {
        ::sched_setaffinity(0, sizeof one, &one);
        sched_param lowest{};
        if (::sched_setscheduler(0, SCHED_IDLE, &lowest) != 0) ::_exit(2);
        SpinFor(60 * FaultMs);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    OwnTime counted(10);
    counted.LeaveOut(loadThread.load());
    counted.start();
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < FaultMs) {
        ::usleep(10000);
        counted.elapsed();
    }
    const qint64 countedMs = counted.elapsed();
    const qint64 realMs = real.elapsed();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    stop = true;
    load.join();
    EXPECT_FALSE(WIFEXITED(status)) << "the child could not take the lowest priority";
    EXPECT_LT(countedMs, realMs / 4) << "counted " << countedMs << " ms of " << realMs << " ms kept from a processor";
}

}  // namespace
