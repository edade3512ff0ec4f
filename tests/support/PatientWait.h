#pragma once
#include "support/RestTimer.h"
#include <QByteArray>
#include <QProcess>
#include <condition_variable>
#include <functional>
#include <mutex>

// A wait for what a test's helper does (a line on its output, a port that answers, a file, a
// window shown): it goes on as long as the test's processes are at work (TestFamily), whatever
// the real time, and gives up only once they all rested, with nothing to do but wait, for the
// rest limit in all, counted poll by poll: a helper that hangs, or waits for what never comes.
// A busy machine, which keeps them from a processor or from their disk, never counts, and no
// poll counts more than its own interval.
class PatientWait {
public:
    static constexpr int PollMs = 20;
    static constexpr int DefaultRestLimitMs = 30000;
    // A wait that took longer than this in real time is named on the error output as it ends,
    // with where it was called from, as is every wait that rested its limit: a test slow on a
    // busy machine shows which of its waits the time went to.
    static constexpr qint64 NamedAfterMs = 60000;
    explicit PatientWait(int restLimitMs = DefaultRestLimitMs, int pollMs = PollMs)
        : rest_(pollMs), restLimitMs_(restLimitMs), pollMs_(pollMs) {
        rest_.start();
        real_.start();
    }
    ~PatientWait();
    PatientWait(const PatientWait&) = delete;
    PatientWait& operator=(const PatientWait&) = delete;
    // Pauses for a poll's interval (through `pause`, given the interval in ms, e.g. a wait for a
    // process's output; else asleep), then false once the test's processes rested the limit.
    bool Poll(const std::function<void(int)>& pause = {});

private:
    RestTimer rest_;
    const int restLimitMs_;
    const int pollMs_;
    QElapsedTimer real_;
    bool rested_ = false;
};

// Polls until done() says yes or the test's processes rested the limit; the last done().
bool WaitPatiently(const std::function<bool()>& done, int restLimitMs = PatientWait::DefaultRestLimitMs,
                   const std::function<void(int)>& pause = {}, int pollMs = PatientWait::PollMs);

// Waits until the process has ended; false when the test's processes rested the limit first.
bool WaitForEnd(QProcess& process, int restLimitMs = PatientWait::DefaultRestLimitMs);
// Reads the process's standard output into `out` until done() says yes or the process ended;
// the last done().
bool WaitForOutput(QProcess& process, QByteArray& out, const std::function<bool()>& done,
                   int restLimitMs = PatientWait::DefaultRestLimitMs);
// Waits on `changed`, its lock held, until done() says yes (looked at under the lock, as by
// condition_variable::wait_for) or the test's processes rested the limit; the last done(). For
// a helper's thread that stands for a peer which does not answer: a watchdog that lets it go
// once nothing else of the test moves, however long a busy machine keeps the test from its end.
bool WaitPatientlyOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                     const std::function<bool()>& done, int restLimitMs, int lookMs = 50);
// Runs the caller's events until done() says yes; the last done().
bool RunEventsPatiently(const std::function<bool()>& done, int restLimitMs = PatientWait::DefaultRestLimitMs);

// Lets `ownMs` of the test's own time pass, pausing through `pause` as WaitPatiently does. For
// a look at what must NOT happen (a second message, a report after the end, a picture once the
// window drew itself): the station gets that much of its own time to do it, which a busy
// machine stretches and never shortens.
void PassOwnTime(int ownMs, const std::function<void(int)>& pause = {});
// The same while the caller's events run.
void PassOwnTimeRunningEvents(int ownMs);
