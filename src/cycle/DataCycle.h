#pragma once

class Station;

// One data cycle: clears the communication monitor, measures every probe, refreshes the map
// markers and the open site display, writes DIDU.AKT (replaced in one step), copies it into
// the shared folder when sharing is on, and ends with the live trend step.
// firstCycle: 1 from the start-up, 0 from the main timer.
void RunDataCycle(Station& station, int& firstCycle);
