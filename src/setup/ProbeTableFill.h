#pragma once
#include "setup/ProbeRecord.h"
#include <QString>
#include <cstdint>

class ProbeGrid;
class Station;

// True for a "Typ" text that counts as a configured probe: longer than 3 characters and
// not a display-panel module ("HUR16").
bool CountsAsProbe(const QString& typeText);

// The record of one grid row, or the caption of the first column that cannot go in
// ("Adresa", "Čas1 [s]" or "Čas2 [s]" that is no 16-bit whole number).
struct RowResult {
    ProbeRecord record;
    QString badColumn;
};
RowResult RecordFromRow(const ProbeGrid& grid, int row);

// Grid rows 1..65 whose "Typ" counts as a probe (the bar-graph window's row count).
std::int16_t CountProbes(const ProbeGrid& grid);

// Empties the probe table (run-time fields too) and fills it from the configuration grid:
// every row with a "Typ" of 3 characters or more (and not "  ?") fills the slot named in
// its column 0; the spare row 65 has none and never reaches the table.
//
// A row whose "Adresa", "Čas1 [s]" or "Čas2 [s]" is not a 16-bit whole number is left out
// and the rows after it are still filled: one bad cell must not stop the watch over every
// later probe. The rows left out are named in the warning banner; the text shown is also
// returned ("" when every row went in).
QString LoadProbeTableFromGrid(Station& station);
