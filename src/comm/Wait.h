#pragma once
#include <chrono>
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

// The program's end, waiting for its last copy: blocks the thread and runs no event at all (no
// window, menu, timer or second stop can run, nor hold the end), until doneWithin(time) says
// the work is done (it waits at most `time` for it), or the work behind `progress` moved
// nothing for stallLimitMs (ForeignFolderStallLimitMs unless given). However long the work
// takes, it is waited for while it moves; measured on the station's monotonic clock. True when
// done.
bool BlockWhileMoving(Station& station, const WorkProgress& progress,
                      const std::function<bool(std::chrono::milliseconds time)>& doneWithin,
                      double stallLimitMs = -1);
