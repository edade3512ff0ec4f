#pragma once

class Station;

// One data cycle: clears the communication monitor, measures every probe, writes DIDU.AKT
// (replaced in one step) and copies it into the shared folder when sharing is on.
// firstCycle: 1 from the start-up, 0 from the main timer.
void RunDataCycle(Station& station, int& firstCycle);
