#pragma once
#include <QString>

class Station;

// What loading the setup window does to the station's state, once at start-up: the grid
// gets its captions and slot numbers and is emptied, "DIDU.CFG" is read into it and into
// the probe table, and the two timings get their floors (a time-out that is not above 0
// becomes 1000 ms, a data period below 1 s becomes 1 s), so that a station without a
// configuration file still ticks. The window only shows the result.
//
// A missing "DIDU.CFG" is a station not yet configured, not a failure. Returns "" or the
// reason an existing file could not be read.
QString LoadProbeSetup(Station& station);
