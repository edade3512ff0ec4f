#pragma once
#include "common/Clock.h"
#include <QElapsedTimer>
#include <QString>

// Real monotonic time less the time the thread that started it spent waiting for a processor.
// A station's time-outs on a real clock, with a simulated device served on the same thread,
// then see the same time on a loaded machine as on an idle one: a thread kept from running
// does not count as a device that kept silent.
class UnstarvedTimer {
public:
    UnstarvedTimer();
    qint64 elapsed() const;  // in milliseconds, as QElapsedTimer's

private:
    qint64 WaitedNs() const;

    QElapsedTimer started_;
    QString schedstat_;  // the starting thread's scheduler figures
    qint64 waitedAtStartNs_ = 0;
};

// The system's clock whose monotonic time is an UnstarvedTimer's.
class UnstarvedClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 MonotonicMs() const override { return running_.elapsed(); }

private:
    UnstarvedTimer running_;
};
