#pragma once
#include "common/Clock.h"
#include "support/TestFamily.h"
#include <QTimer>

// The station's hand-set clock run on by the test's events, faster than the real one, so that
// a wait of the station's minutes passes in real seconds. A step is taken at each tick while
// every other thread of the test process and of the processes it started is asleep where the
// test means it (TestFamily): on a loaded machine a thread with work but no processor, or one
// waiting on its disk, is never counted as work that moved nothing. While they are at work
// the clock still goes on, at the pace they get: a step once they had a step's time of
// processor between them, and a step at least every step's time of ticks, so that it never
// runs slower than the real clock would while its ticks come. On a machine busy to its limits
// the test is slowed, never stopped.
class PacedClock {
public:
    PacedClock(ManualClock& clock, qint64 stepMs, int everyMs);
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;
    void Stop() { timer_.stop(); }
    // A thread that stands for a wait the test means (a peer far away, say): the clock runs on
    // whatever it does.
    void CountAsAsleep(qint64 tid) { family_.CountAsAsleep(tid); }

private:
    void Tick();

    ManualClock& clock_;
    const qint64 stepMs_;
    const int heldTicksPerStep_;  // ticks while work goes on, a step's time of the real clock
    QTimer timer_;
    TestFamily family_;
    qint64 cpuSinceStepMs_ = 0;
    int heldTicks_ = 0;
};
