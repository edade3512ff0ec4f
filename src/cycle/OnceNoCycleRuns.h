#pragma once
#include <functional>

class QObject;
struct CycleState;

// Runs `action` once no data cycle runs: at once when none does, else as soon as the running
// one is over. A window's action that writes what the cycle reads, or uses the lines and the
// socket the cycle uses, goes through here when it may be pressed while a cycle waits for a
// device or the share (window events run meanwhile): run inside that wait, it would change
// the cycle's ground under it, or hold it until the action ends. Nothing runs once `context`
// is gone.
void RunOnceNoCycleRuns(const CycleState& cycle, QObject* context, std::function<void()> action);
