/*
 * Formats a probe's value caption. The fixed styles print the value itself; the banded styles
 * divide by the divisor and take their decimals from the band the quotient falls in. FixedDecimals
 * drops the sign of negatives that round to zero.
 */
#include "cycle/ValueCaption.h"
#include "common/Numbers.h"

namespace {

struct Bands {
    double aLow, aHigh;  // band A (inclusive)
    double bLow, bHigh;  // band B (inclusive)
    double cLow;         // band C: x >= cLow
    int a, b, c, other;  // decimals of each band and of the fallback
};

// Bands are tested in order A, B, C. A value in no band, whether negative or in a gap such as
// 0.99999995, gets the fallback.
int DecimalsFor(double x, const Bands& bands) {
    if (x >= bands.aLow && x <= bands.aHigh) return bands.a;
    if (x >= bands.bLow && x <= bands.bHigh) return bands.b;
    if (x >= bands.cLow) return bands.c;
    return bands.other;
}

}  // namespace

QString FixedDecimals(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A small negative value that rounds to zero is shown without its sign.
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (QChar ch : text)
            if (ch.isDigit() && ch != QLatin1Char('0')) allZero = false;
        // Example: -0.0004 with 3 decimals gives "-0.000", which has no nonzero digit, so "0.000"
        // is returned.
        if (allZero) text.remove(0, 1);
    }
    return text;
}

QString FirstValueCaption() { return FixedDecimals(0, 3); }

QString FormatValueCaption(double value, double divisor, CaptionStyle style) {
    static constexpr Bands milli{0, 0.9999999, 1, 9.9999999, 10, 3, 2, 1, 3};
    static constexpr Bands micro4{0, 0.9999999, 1, 9.9999999, 10, 4, 3, 2, 4};
    static constexpr Bands micro5{0, 0.9999999, 1, 9.9999999, 10, 5, 2, 1, 3};
    static constexpr Bands rate{0, 9.9999999, 10, 99.9999999, 100, 1, 1, 1, 3};
    switch (style) {
    case CaptionStyle::Whole: return FixedDecimals(value, 0);
    case CaptionStyle::OneDecimal: return FixedDecimals(value, 1);
    case CaptionStyle::Exp4: return numbers::FormatExp4(value);
    default: break;
    }
    // Example for Milli: 2500 / 1000 = 2.5 falls in band B, so 2 decimals give "2.50".
    const double x = value / divisor;
    const Bands& bands = style == CaptionStyle::Milli    ? milli
                         : style == CaptionStyle::Micro4 ? micro4
                         : style == CaptionStyle::Micro5 ? micro5
                                                         : rate;
    return FixedDecimals(x, DecimalsFor(x, bands));
}
