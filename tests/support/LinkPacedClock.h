#pragma once
#include "common/Clock.h"
#include <QTimer>

class SlowShare;

// The station's hand-set clock run on by what a slow share delivers, not by the real clock: at
// each tick it moves by the station time of the bytes read through the mount since the tick
// before, the share's link giving `bytesPerStationSecond` a second of the station's clock. So
// the station's clock sees a read of a known size last a known time on any machine, however
// busy: a loaded machine that delays the reads delays the clock with them. A tick moves it by
// `maxStepMs` at most, so that a tick held up by a busy machine never makes one jump of what
// the reads since the tick before moved, as a link that stood.
class LinkPacedClock {
public:
    LinkPacedClock(ManualClock& clock, const SlowShare& share, qint64 bytesPerStationSecond, qint64 maxStepMs,
                   int everyMs);
    LinkPacedClock(const LinkPacedClock&) = delete;
    LinkPacedClock& operator=(const LinkPacedClock&) = delete;
    void Stop() { timer_.stop(); }

private:
    void Tick();

    ManualClock& clock_;
    const SlowShare& share_;
    const qint64 bytesPerStationSecond_;
    const qint64 maxStepMs_;
    qint64 counted_;       // bytes read through the mount up to the tick before
    qint64 leftBytes_ = 0;  // read, but less than a millisecond of the station's clock yet
    QTimer timer_;
};
