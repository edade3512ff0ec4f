#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/TestLife.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The fast test clock runs at its full pace while every other thread and started process
// sleeps or waits for the test's own share; while one has work or waits on its disk it is held
// back to the pace the work gets, and still goes on. The clock run by turns (the station's time
// in the loopback tests) moves while the thread runs its events, over no span faster than the
// real clock, and a thread held back for long moves it by about a step, so a wait on it cannot
// end while its thread was kept from running.
namespace {

constexpr qint64 StepMs = 1000;
constexpr int EveryMs = 5;
constexpr int WatchedTicks = 40;  // ticks of the clock's interval a held clock is watched for
// Ticks in which a held clock takes at least one step: a step's time of them.
constexpr int HeldTicksPerStep = int(StepMs / EveryMs);

// Runs events until done() says yes, for at most `ticks` intervals of the clock's own timer
// (counted by a timer of the same interval: a busy machine delays both alike); the last done().
bool RunEventsUntil(const std::function<bool()>& done, int ticks) {
    int seen = 0;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] { ++seen; });
    count.start(EveryMs);
    while (!done() && seen < ticks) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void RunEventsFor(int ticks) {
    RunEventsUntil([] { return false; }, ticks);
}

// Whether the clock shows at least `ms` within `ticks` intervals of its timer.
bool ClockReachesWithin(const ManualClock& clock, qint64 ms, int ticks) {
    return RunEventsUntil([&] { return clock.MonotonicMs() >= ms; }, ticks);
}

qint64 ThisThread() { return ::syscall(SYS_gettid); }

// Work beside the test, at work or asleep until it is ended; `skipped` says why it could not
// start here.
struct Background {
    std::function<void()> end;
    qint64 named = 0;  // a thread the test names as asleep
    QString skipped;
};

// A thread running `work` until told to stop, started once it reported itself under way.
struct Worker {
    std::atomic<bool> stop{false};
    std::atomic<bool> underWay{false};
    std::atomic<qint64> tid{0};
    std::thread thread;
    void Start(std::function<void(Worker&)> work) {
        thread = std::thread([this, work] {
            tid = ThisThread();
            work(*this);
        });
        EXPECT_TRUE(WaitPatiently([this] { return underWay.load(); })) << "the work did not get under way";
    }
    void End() {
        stop = true;
        thread.join();
    }
};

// The state letter /proc shows for a thread of this process.
char StateOf(qint64 tid) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? '?' : line.at(close + 2);
}

// The system call a thread of this process waits in; -1 when it runs.
long CallOf(qint64 tid) {
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!call.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const long number = call.readAll().split(' ').value(0).toLong(&ok);
    return ok ? number : -1;
}

// Waits until the thread waits in the state (in the call, when given); false once the test's
// threads rested long without it.
bool ReachesState(qint64 tid, char state, long call = -1) {
    return WaitPatiently([&] { return StateOf(tid) == state && (call < 0 || CallOf(tid) == call); });
}

Background SpinningThread() {
    auto worker = std::make_shared<Worker>();
    worker->Start([](Worker& w) {
        w.underWay = true;
        while (!w.stop) {
        }
    });
    return {[worker] { worker->End(); }};
}

// Watched once it runs its own work: a process still starting waits on the loader, which holds
// the clock too, and the case would not show that work does.
Background SpinningProcess() {
    auto process = std::make_shared<QProcess>();
    process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo up; while :; do :; done")});
    EXPECT_TRUE(WaitPatiently([&] { return process->canReadLine(); }, PatientWait::DefaultRestLimitMs,
                              [&](int ms) { process->waitForReadyRead(ms); }))
        << "the process did not start to run";
    return {[process] {
        process->kill();
        process->waitForFinished(-1);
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

// A thread that writes a file and flushes it to disk, again and again, while a process apart
// from the test (not below it, so outside what the clock watches) floods the same disk: the
// thread waits on the disk most of the time, as the station's own fsync on a busy machine
// does. The flood lasts as long as the case: it is ended, and waited for, with it.
Background ThreadFlushingToABusyDisk() {
    auto folder = std::make_shared<QTemporaryDir>();
    qint64 flooder = 0;
    const QString flood = folder->filePath(QStringLiteral("flood"));
    EXPECT_TRUE(QProcess::startDetached(
        QStringLiteral("setsid"),
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("while :; do dd if=/dev/zero of='%1' bs=1M count=64 conv=fsync status=none; done").arg(flood)},
        {}, &flooder));
    auto worker = std::make_shared<Worker>();
    const QByteArray file = QFile::encodeName(folder->filePath(QStringLiteral("flushed")));
    worker->Start([file](Worker& w) {
        const std::vector<char> block(1 << 20, 'x');
        while (!w.stop) {
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            for (int i = 0; i < 16 && fd >= 0; ++i) (void)!::write(fd, block.data(), block.size());
            w.underWay = true;
            ::fsync(fd);
            ::close(fd);
        }
    });
    return {[worker, flooder, folder] {
        if (flooder > 0) testlife::EndGroup(pid_t(flooder));  // its own session and group, dd with it
        worker->End();
    }};
}

// A thread that waits for the test's share, which hangs: in a look-up of a file on it.
Background ThreadWaitingOnAHungShare() {
    if (!SlowShare::Available()) return {{}, 0, QStringLiteral("no slow share here")};
    auto share = std::make_shared<SlowShare>();
    EXPECT_TRUE(share->Mounted()) << share->Error().toStdString();
    share->Hang();
    auto worker = std::make_shared<Worker>();
    const QByteArray file = QFile::encodeName(share->Path() + QStringLiteral("/hung"));
    worker->Start([file](Worker& w) {
        w.underWay = true;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    });
    return {[worker, share] {
        share->Release();
        worker->End();
    }};
}

// Two threads write one file of the hung share: the first waits for the share's answer, the
// second waits in the kernel ('D') on the file's lock the first holds, and so for the share too.
Background ThreadBehindAnotherOnAHungShare() {
    if (!SlowShare::Available()) return {{}, 0, QStringLiteral("no slow share here")};
    auto share = std::make_shared<SlowShare>();
    EXPECT_TRUE(share->Mounted()) << share->Error().toStdString();
    const QByteArray file = QFile::encodeName(share->Path() + QStringLiteral("/shared"));
    const int first = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int second = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    share->Hang();
    auto writer = [](int fd) {
        return [fd](Worker& w) {
            w.underWay = true;
            (void)!::pwrite(fd, "x", 1, 0);
        };
    };
    auto ahead = std::make_shared<Worker>();
    ahead->Start(writer(first));
    EXPECT_TRUE(ReachesState(ahead->tid, 'S', SYS_pwrite64)) << "the first writer did not wait for the share";
    auto behind = std::make_shared<Worker>();
    behind->Start(writer(second));
    EXPECT_TRUE(ReachesState(behind->tid, 'D')) << "the second writer did not wait on the file's lock";
    return {[ahead, behind, share, first, second] {
        share->Release();
        ahead->End();
        behind->End();
        ::close(first);
        ::close(second);
    }};
}

Background NamedThreadAtWork() {
    auto worker = std::make_shared<Worker>();
    worker->Start([](Worker& w) {
        w.underWay = true;
        while (!w.stop) {
        }
    });
    return {[worker] { worker->End(); }, worker->tid};
}

TEST(PacedClock, RunsWhileOtherWorkSleepsAndGoesOnAtThePaceOfWorkThatRunsOrWaitsOnItsDisk) {
    // Held: the clock goes at the pace the work gets, a step for a step's time of processor or
    // a step's time of ticks; at rest, a step each tick.
    const struct {
        const char* name;
        std::function<Background()> start;
        bool held;
    } cases[] = {
        {"a thread at work", SpinningThread, true},
        {"a started process at work", SpinningProcess, true},
        {"a thread flushing to a busy disk", ThreadFlushingToABusyDisk, true},
        {"a thread blocked in a read", ThreadReadingAPipe, false},
        {"a thread waiting on the test's share that hangs", ThreadWaitingOnAHungShare, false},
        {"a thread behind another's write to the test's share that hangs", ThreadBehindAnotherOnAHungShare, false},
        {"a thread at work that the test names as asleep", NamedThreadAtWork, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Background work = c.start();
        if (!work.skipped.isEmpty()) {
            std::cout << "skipped case " << c.name << ": " << work.skipped.toStdString() << "\n";
            continue;
        }
        PacedClock paced(clock, StepMs, EveryMs);
        if (work.named) paced.CountAsAsleep(work.named);
        if (c.held) {
            RunEventsFor(WatchedTicks);
            EXPECT_LT(clock.MonotonicMs(), WatchedTicks / 4 * StepMs)
                << "the clock ran at its resting pace while other work had a processor or its disk to wait for";
            const qint64 held = clock.MonotonicMs();
            EXPECT_TRUE(ClockReachesWithin(clock, held + StepMs, 3 * HeldTicksPerStep))
                << "the clock stood still while other work went on";
        } else {
            EXPECT_TRUE(ClockReachesWithin(clock, 3 * StepMs, HeldTicksPerStep))
                << "the clock went no faster than beside work, while the other work slept";
        }
        work.end();
        // Nothing else at work: the clock goes on at its resting pace.
        const qint64 after = clock.MonotonicMs();
        EXPECT_TRUE(ClockReachesWithin(clock, after + 3 * StepMs, HeldTicksPerStep));
    }
}

constexpr qint64 TurnMs = PacedClock::TurnMs;

void RunEventsWhile(const std::function<bool()>& going) {
    while (going()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits of odd lengths, begun at every phase of the clock's turns, each lasts at least as long
// on the real clock; the wall clock moves with the monotonic time unless it is to stand still.
TEST(PacedClockByTurns, AWaitOnItLastsAtLeastAsLongOnTheRealClock) {
    const QDateTime start(QDate(2026, 12, 12), QTime(10, 0));
    for (const PacedClock::Wall wall : {PacedClock::Wall::Runs, PacedClock::Wall::StandsStill}) {
        const bool wallRuns = wall == PacedClock::Wall::Runs;
        SCOPED_TRACE(wallRuns ? "the wall clock runs" : "the wall clock stands still");
        ManualClock clock(start);
        PacedClock time(clock, TurnMs, int(TurnMs), wall);
        for (int i = 0; i < 12; ++i) {
            const qint64 waitMs = 23 + 7 * i;
            const qint64 begun = clock.MonotonicMs();
            QElapsedTimer real;
            real.start();
            RunEventsWhile([&] { return clock.MonotonicMs() - begun < waitMs; });
            EXPECT_GE(real.elapsed(), waitMs) << "a wait of " << waitMs << " ms";
        }
        EXPECT_EQ(start.msecsTo(clock.Now()), wallRuns ? clock.MonotonicMs() : 0);
    }
}

TEST(PacedClockByTurns, AThreadHeldBackMovesItByAboutAStep) {
    ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    PacedClock time(clock, TurnMs, int(TurnMs));
    RunEventsWhile([&] { return clock.MonotonicMs() < 3 * TurnMs; });
    const qint64 before = clock.MonotonicMs();
    QThread::msleep(300);  // the thread kept from running, as on a busy machine
    QCoreApplication::processEvents();
    EXPECT_LE(clock.MonotonicMs() - before, 2 * TurnMs);
}

}  // namespace
