#pragma once
#include "common/Clock.h"
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QTimer>

// The station's hand-set clock run on by the test's events, faster than the real one, so that
// a wait of the station's minutes passes in real seconds. A step is taken only while every
// other thread of the test process and of the processes it started is asleep where the test
// means it: waiting on a pipe, a socket, a timer or an event, or on the test's own share
// (zolt-slowfs) that is slow or hangs on purpose. A thread with work but no processor, and one
// that waits in the kernel on anything else (its disk, a page fault, the loader of a process
// starting, a lock), holds the clock: on a loaded machine it is never counted as work that
// moved nothing.
class PacedClock {
public:
    PacedClock(ManualClock& clock, qint64 stepMs, int everyMs);
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;
    void Stop() { timer_.stop(); }
    // A thread that stands for a wait the test means (a peer far away, say): the clock runs on
    // whatever it does.
    void CountAsAsleep(qint64 tid) { asleep_.insert(QString::number(tid)); }

private:
    void Step();
    bool OthersAtRest();

    ManualClock& clock_;
    const qint64 stepMs_;
    QTimer timer_;
    QSet<QString> asleep_;
    QStringList family_;  // this process and those it started, looked up now and then
    QStringList shares_;  // where the test's slow shares are mounted, looked up with the family
    QElapsedTimer familyAge_;
};
