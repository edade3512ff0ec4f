#include "support/LoopTime.h"

LoopTime::LoopTime(qint64 stepMs) : stepMs_(stepMs) {
    // Turns twice a step apart while the thread runs freely, so that all of its real time counts.
    turn_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turn_, &QTimer::timeout, [this] { passedMs_ += std::min(sinceTurn_.restart(), stepMs_); });
    sinceTurn_.start();
    turn_.start(int(std::max<qint64>(1, stepMs / 2)));
}
