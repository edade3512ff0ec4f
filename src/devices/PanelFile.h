#pragma once
#include <QString>

class Station;

// "PANEL.CFG": four blocks of 20 lines, one per display panel: name, address, port, the 16
// channel lines ("?" for a channel without a probe), the UB8 status switch.

// Reads the file into the station's four panels. Nothing happens when the file is missing.
// Returns the reason of a failure, "" when the file was read whole or is missing; every
// field read before a failure keeps its new value.
QString LoadPanelTable(Station& station);

// Writes the four panels, replacing the file in one step; the reason of a failure or "".
QString SavePanelTable(const Station& station);
