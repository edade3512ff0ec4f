#pragma once
#include <QString>

// Axis labels of the charts, written with the pictures the graph settings store: a date picture
// ("dd/mm/yyyy hh:nn", "hh:nn:ss"; "/" and ":" stand for the date and time separators,
// "nn" for minutes) applied to a day count, or a number picture ("0.000E+00", "#0.0",
// "0", "#0.000"). An empty picture writes the shortest number text.
namespace axislabel {
bool IsDatePicture(const QString& picture);
QString Format(double value, const QString& picture);
}  // namespace axislabel
