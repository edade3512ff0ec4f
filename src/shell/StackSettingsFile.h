#pragma once
#include <QString>

class Station;

// KOMIN.CFG: the coefficients a..d of the stack flow transducer's velocity curve and the
// two dimensions of the stack pipe, each value line after a header line.
// Every function returns the text for the warning banner, empty when all went well.

// The start-up step: reads the file when it exists, otherwise writes it with the current
// values (all 0 at start).
QString LoadOrWriteStackSettings(Station& station);

// Reads the six values; a value whose line is missing or garbled keeps its current value.
QString ReadStackSettings(Station& station);

// Writes the twelve lines: coefficients in double precision, pipe dimensions in single.
QString WriteStackSettings(const Station& station);
