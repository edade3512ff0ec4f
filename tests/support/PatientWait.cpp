/*
 * Waits and measures in the test's own time (OwnTime) rather than real time. PatientWait pauses
 * poll by poll until own time reaches its limit, and WaitPatiently and the process and event
 * wrappers loop on it. WaitPatientlyOn does the same on a condition variable. RestWatch keeps a
 * thread that reads own time every lookMs until Stop, and RestWhile wraps one call in it.
 */
#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <execinfo.h>
#include <unistd.h>

namespace {
constexpr int CallersNamed = 8;
}  // namespace

bool PatientWait::Poll(const std::function<void(int)>& pause) {
    if (pause) pause(pollMs_);
    else QThread::msleep(pollMs_);
    // Latched for the destructor, which reports a wait that spent its limit.
    rested_ = own_.elapsed() >= restLimitMs_;
    return !rested_;
}

// The callers as the C library names them: the program and an offset in it, which
// `addr2line -f -C -e <program> <offset>` turns into a function and a line.
PatientWait::~PatientWait() {
    const qint64 realMs = real_.elapsed();
    // Quiet unless the limit was spent or the real time reached NamedAfterMs.
    if (!rested_ && realMs < NamedAfterMs) return;
    std::fprintf(stderr, "[wait] %s after %lld ms of real time (own-time limit %d ms), called from:\n",
                 rested_ ? "spent its limit" : "went on", static_cast<long long>(realMs), restLimitMs_);
    // One extra frame, so that skipping frame 0 (this destructor) still leaves up to CallersNamed
    // callers.
    void* frames[CallersNamed + 1];
    const int count = ::backtrace(frames, CallersNamed + 1);
    if (count > 1) ::backtrace_symbols_fd(frames + 1, count - 1, STDERR_FILENO);
}

bool WaitPatiently(const std::function<bool()>& done, int restLimitMs, const std::function<void(int)>& pause,
                   int pollMs) {
    // A wait already done makes no PatientWait, so it starts no own-time count and cannot be
    // reported.
    if (done()) return true;
    PatientWait wait(restLimitMs, pollMs);
    while (!done())
        if (!wait.Poll(pause)) return done();
    return true;
}

bool WaitForEnd(QProcess& process, int restLimitMs) {
    return WaitPatiently([&] { return process.state() == QProcess::NotRunning; }, restLimitMs,
                         [&](int ms) { process.waitForFinished(ms); });
}

bool WaitForOutput(QProcess& process, QByteArray& out, const std::function<bool()>& done, int restLimitMs) {
    const auto read = [&](int ms) {
        if (process.state() != QProcess::NotRunning) process.waitForReadyRead(ms);
        out += process.readAllStandardOutput();
    };
    // Takes output already buffered, so done() can see it before any pause.
    read(0);
    WaitPatiently([&] { return done() || process.state() == QProcess::NotRunning; }, restLimitMs, read);
    // Collects output that came between the last pause and the process's end.
    out += process.readAllStandardOutput();
    return done();
}

bool WaitPatientlyOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                     const std::function<bool()>& done, int restLimitMs, int lookMs) {
    OwnTime own(lookMs);
    own.start();
    while (!changed.wait_for(lock, std::chrono::milliseconds(lookMs), done)) {
        // The look reads the kernel's record of every thread: not under the waiters' lock.
        lock.unlock();
        const bool spent = own.elapsed() >= restLimitMs;
        lock.lock();
        // The lock is held again here, as the caller's done() and the caller itself expect.
        if (spent) return done();
    }
    return true;
}

namespace {
void RunEventsFor(int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    // For a 20 ms poll: events for up to 20 ms, then a 5 ms sleep; the sleep is at least 1 ms.
    QThread::msleep(std::max(1, ms / 4));
}
}  // namespace

bool RunEventsPatiently(const std::function<bool()>& done, int restLimitMs) {
    return WaitPatiently(done, restLimitMs, RunEventsFor);
}

void PassOwnTime(int ownMs, const std::function<void(int)>& pause) {
    OwnTime own(PatientWait::PollMs);
    own.start();
    while (own.elapsed() < ownMs) {
        if (pause) pause(PatientWait::PollMs);
        else QThread::msleep(PatientWait::PollMs);
    }
}

void PassOwnTimeRunningEvents(int ownMs) { PassOwnTime(ownMs, RunEventsFor); }

RestWatch::RestWatch(int lookMs) : looking_([this, lookMs] { Look(lookMs); }) {
    // Counted from its first look, before the caller goes on.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
}

RestWatch::~RestWatch() { Stop(); }

qint64 RestWatch::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so Look cannot check the flag, miss the notify and wait a full
        // lookMs.
        stopping_ = true;
    }
    changed_.notify_all();
    // Stop may run twice, explicitly and then from the destructor; joinable lets only the first
    // call join.
    if (looking_.joinable()) looking_.join();
    return counted_.load();
}

void RestWatch::Look(int lookMs) {
    OwnTime own(lookMs);
    own.start();
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = true;
    changed_.notify_all();
    // No look once stopping: the caller then waits for this thread, asleep, which is no own
    // time of what it measured.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(lookMs), [this] { return stopping_; })) {
        lock.unlock();
        // Atomic, so Rested reads it from another thread without the mutex.
        counted_ = own.elapsed();
        lock.lock();
    }
}

qint64 RestWhile(const std::function<void()>& call, int lookMs) {
    RestWatch watch(lookMs);
    call();
    return watch.Stop();
}
