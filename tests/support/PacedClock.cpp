/*
 * Drives a ManualClock from a QTimer. In paced mode each timeout calls Tick, which steps once the
 * TestFamily is at rest, has used a step's processor time, or held it for a step's worth of ticks.
 * By turns it calls Turn, which steps by the real time since the last turn, capped at stepMs.
 */
#include "support/PacedClock.h"
#include <algorithm>

PacedClock::PacedClock(ManualClock& clock, qint64 stepMs, int everyMs, Wall wall)
    : clock_(clock),
      stepMs_(stepMs),
      wall_(wall),
      heldTicksPerStep_(int(std::max<qint64>(1, stepMs / std::max(1, everyMs)))) {
    const bool byTurns = stepMs == everyMs;
    if (byTurns) {
        timer_.setTimerType(Qt::PreciseTimer);
        sinceTurn_.start();
    }
    QObject::connect(&timer_, &QTimer::timeout, [this, byTurns] { byTurns ? Turn() : Tick(); });
    timer_.start(everyMs);
}

void PacedClock::Tick() {
    const TestFamily::Look look = family_.LookNow();
    cpuSinceStepMs_ += look.cpuMs;
    ++heldTicks_;
    if (!look.atRest && cpuSinceStepMs_ < stepMs_ && heldTicks_ < heldTicksPerStep_) return;
    // Processor time beyond a step carries over, so 1300 ms against a 1000 ms step leaves 300;
    // rest clears it.
    cpuSinceStepMs_ = look.atRest ? 0 : std::max<qint64>(0, cpuSinceStepMs_ - stepMs_);
    heldTicks_ = 0;
    Step(stepMs_);
}

void PacedClock::Turn() {
    Step(std::min(sinceTurn_.restart(), stepMs_));
}

void PacedClock::Step(qint64 ms) {
    if (wall_ == Wall::Runs) clock_.Advance(ms);
    else clock_.AdvanceMonotonic(ms);
}
