#pragma once
#include "common/Clock.h"
#include "support/TestFamily.h"
#include <QElapsedTimer>
#include <QTimer>

// The station's hand-set clock run on by the test thread's own events, in one of two modes.
//
// Paced (stepMs > everyMs): faster than the real clock, so that a wait of the station's minutes
// passes in real seconds. A step is taken at each tick while every other thread of the test
// process and of the processes it started is asleep where the test means it (TestFamily): on a
// loaded machine a thread with work but no processor, or one waiting on its disk, is never
// counted as work that moved nothing. While they are at work the clock still goes on, at the
// pace they get: a step once they had a step's time of processor between them, and a step at
// least every step's time of ticks, so that it never runs slower than the real clock would
// while its ticks come. On a machine busy to its limits the test is slowed, never stopped.
//
// By turns (stepMs == everyMs): with the real clock, but by at most one step from one tick to
// the next. A station's time-outs on it, with a simulated device answering on the same thread
// and on the same time (SimLine::setTime), see the same time on a busy machine as on an idle
// one: a thread held back from its processor does not count as a device that kept silent, and
// an answer meant to come after the time-out still does. Over any span it moves no more than
// the real clock, so a real timer shorter than a wait on it falls due inside that wait. It looks
// at no other thread, so it costs a comm test nothing. Only for waits that turn the thread's
// events; a wait that blocks the thread stands it still.
class PacedClock {
public:
    // The step of the clock run by turns that most tests use.
    static constexpr int TurnMs = 10;
    // What a step moves: both times, or the monotonic time alone while a test sets the wall
    // clock its checks read.
    enum class Wall { Runs, StandsStill };

    PacedClock(ManualClock& clock, qint64 stepMs, int everyMs, Wall wall = Wall::Runs);
    PacedClock(const PacedClock&) = delete;
    PacedClock& operator=(const PacedClock&) = delete;
    void Stop() { timer_.stop(); }
    // A thread that stands for a wait the test means (a peer far away, say): the clock runs on
    // whatever it does.
    void CountAsAsleep(qint64 tid) { family_.CountAsAsleep(tid); }

private:
    void Tick();
    void Turn();
    void Step(qint64 ms);

    ManualClock& clock_;
    const qint64 stepMs_;
    const Wall wall_;
    const int heldTicksPerStep_;  // ticks while work goes on, a step's time of the real clock
    QTimer timer_;
    QElapsedTimer sinceTurn_;
    TestFamily family_;
    qint64 cpuSinceStepMs_ = 0;
    int heldTicks_ = 0;
};
