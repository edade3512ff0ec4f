#include "support/PacedClock.h"
#include <algorithm>

PacedClock::PacedClock(ManualClock& clock, qint64 stepMs, int everyMs)
    : clock_(clock), stepMs_(stepMs), heldTicksPerStep_(int(std::max<qint64>(1, stepMs / std::max(1, everyMs)))) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(everyMs);
}

void PacedClock::Tick() {
    const TestFamily::Look look = family_.LookNow();
    cpuSinceStepMs_ += look.cpuMs;
    ++heldTicks_;
    if (!look.atRest && cpuSinceStepMs_ < stepMs_ && heldTicks_ < heldTicksPerStep_) return;
    cpuSinceStepMs_ = look.atRest ? 0 : std::max<qint64>(0, cpuSinceStepMs_ - stepMs_);
    heldTicks_ = 0;
    clock_.Advance(stepMs_);
}
