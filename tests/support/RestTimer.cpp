#include "support/RestTimer.h"
#include <algorithm>

void RestTimer::start() {
    family_.LookNow();
    since_.start();
    restedMs_ = 0;
}

qint64 RestTimer::elapsed() {
    if (!since_.isValid()) return 0;
    const qint64 sinceMs = since_.restart();
    if (family_.LookNow().atRest) restedMs_ += std::min<qint64>(sinceMs, lookMs_);
    return restedMs_;
}
