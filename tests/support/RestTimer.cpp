#include "support/RestTimer.h"
#include <algorithm>

namespace {
// Processor time beyond the real time between looks is carried to the next looks up to this:
// the kernel counts it in ticks (10 ms) that may fall due in a shorter look, while work on
// several processors at once must not count several times over.
constexpr qint64 WorkCarriedMs = 50;
}  // namespace

void RestTimer::start() {
    family_.LookNow();
    since_.start();
    countedMs_ = 0;
    workOwedMs_ = 0;
}

qint64 RestTimer::elapsed() {
    if (!since_.isValid()) return 0;
    const qint64 sinceMs = since_.restart();
    const TestFamily::Look look = family_.LookNow();
    const qint64 restedMs = look.atRest ? std::min<qint64>(sinceMs, lookMs_) : 0;
    workOwedMs_ += look.cpuMs;
    const qint64 workedMs = std::min(workOwedMs_, std::max<qint64>(0, sinceMs - restedMs));
    workOwedMs_ = std::min(workOwedMs_ - workedMs, WorkCarriedMs);
    countedMs_ += restedMs + workedMs;
    return countedMs_;
}
