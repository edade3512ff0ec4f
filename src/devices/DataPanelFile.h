#pragma once
#include <QString>

class Station;

// "PANEL_S.CFG": name, address, port, the line count N (0..64), N probe lines, then the
// send switch (1 on, 0 off; any other number leaves it as it was).

// Reads the file into the data panel. Nothing happens when the file is missing. Returns the
// reason of a failure, "" when read whole or missing; what was read before a failure stays.
QString LoadDataPanelTable(Station& station);

// Writes the data panel, replacing the file in one step; the reason of a failure or "".
QString SaveDataPanelTable(const Station& station);
