#include "support/OwnTime.h"
#include <algorithm>

namespace {
// Processor time beyond the real time between looks is carried to the next looks up to this:
// the kernel counts it in ticks (10 ms) that may fall due in a shorter look, while work on
// several processors at once must not count several times over.
constexpr qint64 WorkCarriedMs = 50;
constexpr qint64 NsPerMs = 1000000;
}  // namespace

void OwnTime::start() {
    family_.LookNow();
    since_.start();
    countedNs_ = 0;
    workOwedNs_ = 0;
}

qint64 OwnTime::elapsed() {
    if (!since_.isValid()) return 0;
    // In nanoseconds: looks that follow each other within a millisecond (a pump that never
    // rests) must add up, not each round down to nothing.
    const qint64 sinceNs = since_.nsecsElapsed();
    since_.start();
    const TestFamily::Look look = family_.LookNow();
    // A look that comes late, its thread kept from a processor, counts the whole time since only
    // where the kernel saw none of them run or wait to run in it.
    const qint64 restedNs =
        look.sleptAllAlong ? sinceNs : look.atRest ? std::min<qint64>(sinceNs, lookMs_ * NsPerMs) : 0;
    workOwedNs_ += look.cpuMs * NsPerMs;
    const qint64 workedNs = std::min(workOwedNs_, std::max<qint64>(0, sinceNs - restedNs));
    workOwedNs_ = std::min(workOwedNs_ - workedNs, WorkCarriedMs * NsPerMs);
    countedNs_ += restedNs + workedNs;
    return countedNs_ / NsPerMs;
}
