#pragma once
#include "common/Clock.h"
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Time that moves only while the thread that made it runs its events: it runs with the real
// clock, but by at most one step from one turn of the thread's events to the next. A station's
// time-outs on it, with a simulated device answering on the same thread and on the same time
// (SimLine::setTime), see the same time on a busy machine as on an idle one: a thread held back
// from its processor, its disk or its memory does not count as a device that kept silent, and
// an answer meant to come after the time-out still does. Over any span it moves no more than
// the real clock, so a real timer shorter than a wait on it falls due inside that wait.
// Only for waits that turn the thread's events; a wait that blocks the thread stands it still.
class LoopTime {
public:
    explicit LoopTime(qint64 stepMs = 10);
    LoopTime(const LoopTime&) = delete;
    LoopTime& operator=(const LoopTime&) = delete;
    // In milliseconds, as QElapsedTimer's.
    qint64 elapsed() const { return passedMs_ + std::min(sinceTurn_.elapsed(), stepMs_); }

private:
    const qint64 stepMs_;
    QTimer turn_;
    QElapsedTimer sinceTurn_;
    qint64 passedMs_ = 0;
};

// The system's clock whose monotonic time is a LoopTime's.
class LoopClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 MonotonicMs() const override { return running_.elapsed(); }

private:
    LoopTime running_;
};
