#include "comm/Wait.h"
#include "common/WorkProgress.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace {
// Runs events until done(), the program's end, or until leftMs(now) says no time is left.
// The clock is read before each look at the events, never after: a thread the machine held
// between a look and the clock (an answer arrived just after the look, and the time ran out
// before the thread ran again) looks once more before it gives up, so that what came within
// the time is always taken.
bool RunEventsUntil(Station& station, const std::function<bool()>& done,
                    const std::function<double(qint64 nowMs)>& leftMs) {
    // The timer only wakes the event wait when nothing else arrives; the deadline itself is
    // read from the station's monotonic clock.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    bool first = true;
    for (;;) {
        const double left = leftMs(station.clock.MonotonicMs());
        if (first || left <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            first = false;
        } else {
            wake.start(int(std::clamp(std::ceil(left), 1.0, 1000.0)));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        if (done && done()) return true;
        if (station.RunState == Station::ProgramEnding) return false;
        if (left <= 0) return false;
    }
}
}  // namespace

bool WaitUntil(Station& station, double timeoutMs, const std::function<bool()>& done) {
    const qint64 start = station.clock.MonotonicMs();
    return RunEventsUntil(station, done, [&](qint64 now) { return timeoutMs - double(now - start); });
}

namespace {
double StallLimit(double stallLimitMs) { return stallLimitMs < 0 ? ForeignFolderStallLimitMs : stallLimitMs; }
}  // namespace

bool WaitWhileMoving(Station& station, const WorkProgress& progress, const std::function<bool()>& done,
                     double stallLimitMs) {
    const double limit = StallLimit(stallLimitMs);
    StallWatch watch(progress, station.clock.MonotonicMs());
    return RunEventsUntil(station, done, [&](qint64 now) { return double(watch.LeftMs(now, qint64(limit))); });
}

bool BlockWhileMoving(Station& station, const WorkProgress& progress,
                      const std::function<bool(std::chrono::milliseconds time)>& doneWithin, double stallLimitMs) {
    // Short slices: the clock is read between them, whatever wakes the work's own wait.
    constexpr qint64 SliceMs = 50;
    const qint64 limit = qint64(std::ceil(StallLimit(stallLimitMs)));
    StallWatch watch(progress, station.clock.MonotonicMs());
    // As with the event waits, the clock is read before each look at the work: work done
    // while the thread was held after a look is found by one more look, not given up on.
    for (;;) {
        const qint64 left = watch.LeftMs(station.clock.MonotonicMs(), limit);
        if (doneWithin(std::chrono::milliseconds(std::clamp<qint64>(left, 0, SliceMs)))) return true;
        if (left <= 0) return false;
    }
}

void WaitSeconds(Station& station, double seconds) {
    WaitUntil(station, seconds * 1000.0, nullptr);
}
