/*
 * Polls CycleRunning every 50 ms through single-shot timers that call this function again with the
 * moved action; `cycle` is captured by reference, so it must outlive the wait.
 */
#include "cycle/OnceNoCycleRuns.h"
#include "cycle/CycleState.h"
#include <QObject>
#include <QTimer>

namespace {
constexpr int CycleEndPollMs = 50;
}  // namespace

void RunOnceNoCycleRuns(const CycleState& cycle, QObject* context, std::function<void()> action) {
    if (!cycle.CycleRunning) {
        action();
        return;
    }
    QTimer::singleShot(CycleEndPollMs, context, [&cycle, context, action = std::move(action)]() mutable {
        RunOnceNoCycleRuns(cycle, context, std::move(action));
    });
}
