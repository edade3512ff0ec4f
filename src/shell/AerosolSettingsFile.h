#pragma once
#include <QString>
#include <QTime>
#include <optional>

class Station;

// AERO.CFG: the aerosol monitor's display mode and its daily filter-tape shift, each value
// line after a header line. Every function returns the text for the warning banner, empty
// when all went well.

// The start-up step: reads the file when it exists, otherwise writes it with the current
// values (0, "False" and midnight at start).
QString LoadOrWriteAerosolSettings(Station& station);

// Reads the three values; a value whose line is missing or garbled keeps its current value.
QString ReadAerosolSettings(Station& station);

// Writes the six lines; the aerosol monitor's window saves its settings with it.
QString SaveAerosolSettings(const Station& station);

// The time of day of a stored date and time value ("6:30:00", "06:30", "12.12.2026 6:30:00");
// a date in the text is dropped, a date alone is midnight. nullopt when it is no time.
std::optional<QTime> ParseTimeOfDay(const QString& text);
