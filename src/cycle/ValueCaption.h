#pragma once
#include <QString>

// The texts of a probe's value label. A style picks the number of decimals by the size of
// the shown number x = value / divisor; the fixed formats write the value itself.
enum class CaptionStyle {
    Milli,    // x in [0, 0.9999999]: 3 decimals, [1, 9.9999999]: 2, >= 10: 1, else 3
    Micro4,   // 4, 3, 2, else 4
    Micro5,   // 5, 2, 1, else 3
    Rate,     // [0, 9.9999999], [10, 99.9999999], >= 100: 1 decimal; else 3
    Whole,    // "#0"
    OneDecimal,  // "#0.0"
    Exp4,     // "0.0000E+00"
};

// The caption that the value label shows: value / divisor formatted by the style's rule
// (the fixed formats ignore the divisor).
QString FormatValueCaption(double value, double divisor, CaptionStyle style);

// "#0.000"-like fixed point with the given decimals; never "-0.000".
QString FixedDecimals(double value, int decimals);

// What a value box shows before its probe's first value: zero in the "#0.000" picture,
// with the decimal point every shown number uses.
QString FirstValueCaption();
