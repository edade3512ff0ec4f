#include "comm/Wait.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

bool WaitUntil(Station& station, double timeoutMs, const std::function<bool()>& done) {
    const qint64 start = station.clock.MonotonicMs();
    // The timer only wakes the event wait when nothing else arrives; the deadline itself is
    // read from the station's monotonic clock.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    bool first = true;
    for (;;) {
        const double elapsed = double(station.clock.MonotonicMs() - start);
        const double left = timeoutMs - elapsed;
        if (first) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            first = false;
        } else {
            wake.start(int(std::clamp(std::ceil(left), 1.0, 1000.0)));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        if (done && done()) return true;
        if (station.RunState == Station::ProgramEnding) return false;
        if (double(station.clock.MonotonicMs() - start) >= timeoutMs) return false;
    }
}

void WaitSeconds(Station& station, double seconds) {
    WaitUntil(station, seconds * 1000.0, nullptr);
}
