#pragma once
#include <functional>

class SlowShare;

// Runs `work` with the share hung. `meanwhile` runs from the first events `work` lets run while
// it waits for the share, as the station's thread runs them, and the share answers once it has
// run. Should a fault hold the test's own thread on the mount instead, a watchdog lets the
// share answer once the test's processes spent 10 s of own time (WaitPatiently), which a busy machine never
// reaches first. True when `meanwhile` ran: `work` waited with events running.
bool ShareHungWhile(SlowShare& share, const std::function<void()>& work, const std::function<void()>& meanwhile);
