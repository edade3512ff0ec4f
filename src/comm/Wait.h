#pragma once
#include <functional>

class WorkProgress;

class Station;

// Waits keep the one thread's events running (timers, socket arrivals, windows). They are
// measured on the station's monotonic clock, so a wait across midnight or a clock change
// lasts as long as asked, and every wait returns at once when the program is ending
// (station.RunState == 5).

// Runs events until done() is true (checked after every batch of events), timeoutMs has
// passed on the monotonic clock, or the program is ending. Runs events at least once.
// True when done() became true.
bool WaitUntil(Station& station, double timeoutMs, const std::function<bool()>& done);

// Waits the seconds while events run; 0 runs pending events once.
void WaitSeconds(Station& station, double seconds);

// Runs events until done() is true, the work behind `progress` moved nothing for
// stallLimitMs (ForeignFolderStallLimitMs unless given), or the program is ending. However
// long the work takes, it is waited for while it moves. True when done() became true.
bool WaitWhileMoving(Station& station, const WorkProgress& progress, const std::function<bool()>& done,
                     double stallLimitMs = -1);
