#pragma once
#include "support/OwnTime.h"
#include <QByteArray>
#include <QProcess>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The one header of a timed test: a wait for what a helper does, and a bound of a real call,
// both counted in the own time of the test's processes (OwnTime): the time they spent asleep at
// rest, with nothing to do but wait, or on a processor. A busy machine, which keeps them from a
// processor or from their disk, never counts.

// A wait for what a test's helper does (a line on its output, a port that answers, a file, a
// window shown): it goes on whatever the real time, and gives up only once the test's processes
// spent the limit of own time, counted poll by poll: a helper that hangs asleep, spins, or waits
// for what never comes. No poll counts more than its own interval of rest.
class PatientWait {
public:
    static constexpr int PollMs = 20;
    static constexpr int DefaultRestLimitMs = 30000;
    // A wait that took longer than this in real time is named on the error output as it ends,
    // with where it was called from, as is every wait that spent its limit: a test slow on a
    // busy machine shows which of its waits the time went to.
    static constexpr qint64 NamedAfterMs = 60000;
    explicit PatientWait(int restLimitMs = DefaultRestLimitMs, int pollMs = PollMs)
        : own_(pollMs), restLimitMs_(restLimitMs), pollMs_(pollMs) {
        own_.start();
        real_.start();
    }
    ~PatientWait();
    PatientWait(const PatientWait&) = delete;
    PatientWait& operator=(const PatientWait&) = delete;
    // Pauses for a poll's interval (through `pause`, given the interval in ms, e.g. a wait for a
    // process's output; else asleep), then false once the test's processes spent the limit of
    // own time.
    bool Poll(const std::function<void(int)>& pause = {});

private:
    OwnTime own_;
    const int restLimitMs_;
    const int pollMs_;
    QElapsedTimer real_;
    bool rested_ = false;
};

// Polls until done() says yes or the test's processes spent the limit of own time; the last done().
bool WaitPatiently(const std::function<bool()>& done, int restLimitMs = PatientWait::DefaultRestLimitMs,
                   const std::function<void(int)>& pause = {}, int pollMs = PatientWait::PollMs);

// Waits until the process has ended; false when the test's processes spent the limit first.
bool WaitForEnd(QProcess& process, int restLimitMs = PatientWait::DefaultRestLimitMs);
// Reads the process's standard output into `out` until done() says yes or the process ended;
// the last done().
bool WaitForOutput(QProcess& process, QByteArray& out, const std::function<bool()>& done,
                   int restLimitMs = PatientWait::DefaultRestLimitMs);
// Waits on `changed`, its lock held, until done() says yes (looked at under the lock, as by
// condition_variable::wait_for) or the test's processes spent the limit of own time; the last
// done(). For a helper's thread that stands for a peer which does not answer (its own looks
// never count it): a watchdog that lets it go once the test had its own time, however long a
// busy machine keeps the test from its end.
bool WaitPatientlyOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                     const std::function<bool()>& done, int restLimitMs, int lookMs = 50);
// Runs the caller's events until done() says yes; the last done().
bool RunEventsPatiently(const std::function<bool()>& done, int restLimitMs = PatientWait::DefaultRestLimitMs);

// A bound of a real call: the own time of the test's processes while `call` runs in this
// thread, counted by a thread of its own that looks every `lookMs`. This thread counts as any
// other, so a call asleep on a peer that never answers counts its sleep, one that spins counts
// its work, and one kept from a processor by a busy machine counts nothing.
qint64 RestWhile(const std::function<void()>& call, int lookMs = 10);

// RestWhile's measure over a span that is not one call: from its making until Stop(), read now
// and then meanwhile (an end watched while the test polls, a window held open while the test
// runs its events).
class RestWatch {
public:
    explicit RestWatch(int lookMs = 10);  // counts from now on
    ~RestWatch();
    RestWatch(const RestWatch&) = delete;
    RestWatch& operator=(const RestWatch&) = delete;
    // The own time counted so far, up to the last look.
    qint64 Rested() const { return counted_.load(); }
    // No more looks: the own time counted.
    qint64 Stop();

private:
    void Look(int lookMs);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool stopping_ = false;
    std::atomic<qint64> counted_{0};
    std::thread looking_;
};

// Lets `ownMs` of the test's own time pass, pausing through `pause` as WaitPatiently does. For
// a look at what must NOT happen (a second message, a report after the end, a picture once the
// window drew itself): the station gets that much of its own time to do it, which a busy
// machine stretches and never shortens.
void PassOwnTime(int ownMs, const std::function<void(int)>& pause = {});
// The same while the caller's events run.
void PassOwnTimeRunningEvents(int ownMs);
