/*
 * Advances a ManualClock on a timer, each tick by the station time of the bytes newly read through
 * the share, and carries any remainder under a millisecond to the next tick.
 */
#include "support/LinkPacedClock.h"
#include "support/SlowShare.h"
#include <algorithm>

LinkPacedClock::LinkPacedClock(ManualClock& clock, const SlowShare& share, qint64 bytesPerStationSecond,
                               qint64 maxStepMs, int everyMs)
    : clock_(clock), share_(share), bytesPerStationSecond_(std::max<qint64>(1, bytesPerStationSecond)),
      maxStepMs_(maxStepMs), counted_(share.BytesRead()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(everyMs);
}

void LinkPacedClock::Tick() {
    const qint64 read = share_.BytesRead();
    leftBytes_ += std::max<qint64>(0, read - counted_);
    counted_ = read;
    const qint64 ms = leftBytes_ * 1000 / bytesPerStationSecond_;
    if (ms == 0) return;
    // With 1500 bytes a second and 100 new bytes: 66 ms, 99 bytes spent, 1 carried.
    leftBytes_ -= ms * bytesPerStationSecond_ / 1000;
    clock_.Advance(std::min(ms, maxStepMs_));
}
