#pragma once
#include <QDateTime>
#include <QElapsedTimer>

// Wall-clock time for stamps and schedules, and a monotonic clock for time-outs and waits
// (a wait across midnight or a clock change must not end early). Tests inject their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    virtual qint64 MonotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock() { started_.start(); }
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 MonotonicMs() const override { return started_.elapsed(); }
private:
    QElapsedTimer started_;
};

// A clock that tests set by hand; the monotonic clock moves with every Advance, and alone with
// AdvanceMonotonic (a wait that passes while the wall clock a check reads stands still).
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    qint64 MonotonicMs() const override { return monotonic_; }
    void Set(const QDateTime& now) { now_ = now; }
    void Advance(qint64 ms) { now_ = now_.addMSecs(ms); monotonic_ += ms; }
    void AdvanceMonotonic(qint64 ms) { monotonic_ += ms; }
private:
    QDateTime now_;
    qint64 monotonic_ = 0;
};
