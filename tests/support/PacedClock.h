#pragma once
#include "common/Clock.h"
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

// The station's hand-set clock run on by the test's events, faster than the real one, so that
// a wait of the station's minutes passes in real seconds. A step is taken only while every
// other thread of the test process and of the processes it started (the share's file system)
// is asleep, waiting for a share, a pipe, a timer or an event: a reader or writer that has work
// but no processor on a loaded machine holds the clock, and is never counted as work that moved
// nothing. A share that hangs or is slow on purpose lets its threads sleep, and the clock runs
// on past them.
class PacedClock {
public:
    PacedClock(ManualClock& clock, qint64 stepMs, int everyMs);
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;
    void Stop() { timer_.stop(); }

private:
    void Step();
    bool OthersAtRest();

    ManualClock& clock_;
    const qint64 stepMs_;
    QTimer timer_;
    QStringList family_;  // this process and those it started, looked up now and then
    QElapsedTimer familyAge_;
};
