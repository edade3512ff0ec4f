#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// Number rules the station's files and devices rely on.
namespace numbers {

// A whole line number as the station writes it: a blank (or "-") before, a blank after;
// shortest text that reads back to the same value, no leading zero before the point
// (" .5 ", "-1.25 ", " 1E+20 "). singlePrecision uses 7 significant digits, else 15.
QString PrintNumber(double value, bool singlePrecision = false);
QString PrintInteger(qint64 value);  // " 5 ", "-5 "

// The shortest number text without the surrounding blanks (".5", "-1.25", "1E+20").
QString NumberText(double value, bool singlePrecision = false);

// The leading number of a text, read with a point as the only decimal separator: blanks
// (before and between digits) skipped, an exponent "E" (or "D") accepted, reading stops at
// the first character that cannot continue the number; "&H" hex and "&O" octal prefixes;
// nothing readable gives 0.
double LeadingNumber(QStringView text);
// The same, with nullopt where LeadingNumber finds nothing readable and gives 0.
std::optional<double> FindLeadingNumber(QStringView text);

// Numbers typed or stored with a decimal comma: every "," in the caller's text becomes "."
// (the text itself is rewritten), then it is read as LeadingNumber, in single precision.
float ParseNumber(QString& text);
float ParseNumber(const QString& text);  // the same without rewriting

// True when the trimmed text is a complete number (point or comma), for input checks.
bool IsNumber(QStringView text);

// Halves to even, as every conversion to a whole number does ("2.5" -> 2, "3.5" -> 4).
double RoundHalfEven(double value);

// Whole-number conversions with the range checks of 8-, 16-, 32- and 64-bit fields; nullopt
// when the rounded value does not fit (or is not finite).
std::optional<std::uint8_t> ToByte(double value);
std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int32_t> ToInt32(double value);
std::optional<std::int64_t> ToInt64(double value);

// "0.0000E+00": mantissa with four decimals, exponent sign and at least two digits.
// Minus zero is written as "0.0000E+00".
QString FormatExp4(double value);
}  // namespace numbers
