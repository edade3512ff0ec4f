#include "shell/LongTimer.h"
#include "common/Clock.h"
#include <exception>

namespace {
// A tick lands this much after the boundary, so that the clock read in the tick is surely
// in the new second even when the timer and the wall clock disagree by a millisecond.
constexpr qint64 BoundaryMarginMs = 5;
// A wake-up closer than this before a boundary is early: wait for the boundary instead.
constexpr qint64 EarlyWakeMs = 50;
constexpr qint64 MsPerDay = 86'400'000;
}  // namespace

LongTimer::LongTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LongTimer::OnTimeout);
}

void LongTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void LongTimer::SetInterval(qint32 ms) {
    interval_ = ms;
    Restart();
}

void LongTimer::AlignTo(const Clock* clock) {
    clock_ = clock;
    Restart();
}

void LongTimer::Restart() {
    timer_.stop();
    if (enabled_ && interval_ > 0) Arm();
}

qint64 LongTimer::DelayToNextBoundary(const QDateTime& now, qint32 interval) {
    if (interval <= 0) return 0;
    const qint64 sinceMidnight = now.time().msecsSinceStartOfDay();
    qint64 next = (sinceMidnight / interval + 1) * interval;
    // A period that does not divide the day starts again at midnight.
    if (next > MsPerDay) next = MsPerDay;
    return next - sinceMidnight + BoundaryMarginMs;
}

void LongTimer::Arm() {
    if (!clock_) {
        timer_.start(interval_);
        return;
    }
    timer_.start(int(qMin<qint64>(DelayToNextBoundary(clock_->Now(), interval_), INT_MAX)));
}

void LongTimer::OnTimeout() {
    if (!enabled_ || interval_ <= 0) return;
    if (clock_) {
        const qint64 delay = DelayToNextBoundary(clock_->Now(), interval_) - BoundaryMarginMs;
        if (delay < EarlyWakeMs && delay < interval_ / 2) {
            // Woken just before the boundary: the tick belongs to the next period.
            timer_.start(int(delay + BoundaryMarginMs));
            return;
        }
    }
    // Armed again before the handler runs: a handler that waits while processing events
    // then receives the following ticks nested, as the main tick expects.
    Arm();
    FireTimer();
}

void LongTimer::FireTimer() {
    try {
        emit Timer();
    } catch (const std::exception&) {
    } catch (...) {
    }
}
