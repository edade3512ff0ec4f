#pragma once
#include <QDateTime>

// Date-times as the archive stores them: days since 30 December 1899 00:00 with the time
// of day as the fraction, in a 64-bit float. Wall-clock time, no time zone. Values are
// kept to whole milliseconds, so the same moment always gives the same number and rows
// can be compared for equality.
namespace daycount {
double FromDateTime(const QDateTime& t);
QDateTime ToDateTime(double days);  // invalid for a value that is not finite or out of range

// "dd.mm.yyyy hh:nn:ss" straight from the day count, as datetexts::DateTime writes it, but
// without a time-zone look-up per call: the archive query writes one per row. Empty for a
// value that is no date-time.
QString DateTimeText(double days);

// The moment with its seconds and milliseconds dropped.
QDateTime TruncateToMinute(const QDateTime& t);

// Half a millisecond in days: stored times within it are the same moment.
constexpr double Tolerance = 0.5 / 86400000.0;
}  // namespace daycount
