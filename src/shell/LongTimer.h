#pragma once
#include <QObject>
#include <QTimer>

class Clock;

// A timer whose interval is a 32-bit number of milliseconds. Every write of Enabled or
// Interval restarts the period from the moment of the write; Enabled false or an interval
// of 0 or less stops it. A new timer is off with an interval of 1000 ms.
//
// Aligned to a wall clock, each tick is armed anew for the next whole multiple of the
// interval since midnight (the next second boundary for 1000 ms). A plain repeating timer
// drifts against the wall clock and now and then skips a second or hits one twice, which
// would shift or drop a scheduled measurement.
class LongTimer : public QObject {
    Q_OBJECT
public:
    explicit LongTimer(QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    qint32 Interval() const { return interval_; }
    void SetInterval(qint32 ms);

    // With a clock, ticks fall on the clock's interval boundaries; nullptr: plain periods.
    void AlignTo(const Clock* clock);
    bool Running() const { return timer_.isActive(); }
    // Milliseconds until the next tick as now armed; -1 when stopped.
    int RemainingMs() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

    // Raises Timer; an error thrown by a handler is swallowed, so the timer keeps going.
    void FireTimer();

    // The wait from now until just after the next whole multiple of interval since
    // midnight.
    static qint64 DelayToNextBoundary(const QDateTime& now, qint32 interval);

signals:
    void Timer();

private:
    void Restart();
    void Arm();
    void OnTimeout();

    QTimer timer_;
    bool enabled_ = false;
    qint32 interval_ = 1000;
    const Clock* clock_ = nullptr;
};
