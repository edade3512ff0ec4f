#include "common/Numbers.h"
#include <charconv>
#include <cmath>
#include <limits>

namespace numbers {
namespace {

// Digits and decimal exponent of the value rounded to the given significant digits,
// trailing zeros dropped: 0.5 -> ("5", -1), 1250 -> ("125", 3).
struct Decimal {
    QString digits;
    int exponent = 0;  // value = 0.d1d2d3... x 10^exponent
};

// Scientific text "d.dddde+XX" with the given decimals, always with a point: the C library's
// printf follows the locale the application runs in, which may use a decimal comma.
QString Scientific(double value, int decimals) {
    char buffer[64];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, decimals);
    return QString::fromLatin1(buffer, done.ptr - buffer);
}

Decimal ToDecimal(double value, int significant) {
    // text: d.ddddde+XX
    QString text = Scientific(std::fabs(value), significant - 1);
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    mantissa.remove(u'.');
    while (mantissa.size() > 1 && mantissa.endsWith(u'0')) mantissa.chop(1);
    return {mantissa, text.mid(e + 1).toInt() + 1};
}

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

QString NumberText(double value, bool singlePrecision) {
    if (value == 0.0 || std::isnan(value)) return QStringLiteral("0");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
    const int significant = singlePrecision ? 7 : 15;
    const double rounded = singlePrecision ? static_cast<double>(static_cast<float>(value)) : value;
    const Decimal d = ToDecimal(rounded, significant);
    QString out = rounded < 0 ? QStringLiteral("-") : QString();
    const int exp10 = d.exponent - 1;  // exponent of the first digit
    if (exp10 >= significant || exp10 < -4) {
        // Scientific form: "1.5E+20", "1E-05"
        out += d.digits.left(1);
        if (d.digits.size() > 1) out += u'.' + d.digits.mid(1);
        out += (exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exp10), 2, 10, QChar(u'0'));
        return out;
    }
    if (exp10 < 0) {
        out += u'.' + QString(-exp10 - 1, u'0') + d.digits;
    } else if (d.digits.size() <= exp10 + 1) {
        out += d.digits + QString(exp10 + 1 - d.digits.size(), u'0');
    } else {
        out += d.digits.left(exp10 + 1) + u'.' + d.digits.mid(exp10 + 1);
    }
    return out;
}

QString PrintNumber(double value, bool singlePrecision) {
    const QString text = NumberText(value, singlePrecision);
    return (text.startsWith(u'-') ? QString() : QStringLiteral(" ")) + text + u' ';
}

QString PrintInteger(qint64 value) {
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + u' ';
}

double LeadingNumber(QStringView text) { return FindLeadingNumber(text).value_or(0); }

std::optional<double> FindLeadingNumber(QStringView text) {
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
    };
    skipBlanks();
    if (i + 1 < text.size() && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            i += 2;
            qint64 value = 0;
            bool any = false;
            while (i < text.size()) {
                const int digit = HexDigit(text[i]);
                if (digit < 0 || digit >= base) break;
                // A digit more would not fit: the number ends here rather than wrapping.
                if (value > (std::numeric_limits<qint64>::max() - digit) / base) break;
                value = value * base + digit;
                any = true;
                ++i;
            }
            if (!any) return std::nullopt;
            // Hex constants of up to four digits are 16-bit, as the stations' configuration files have always meant them.
            if (base == 16 && value <= 0xFFFF && value > 0x7FFF) value -= 0x10000;
            return static_cast<double>(value);
        }
    }
    QString number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) number += text[i++];
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) { number += c; digits = true; }
        else if (c == u'.' && !point) { number += c; point = true; }
        else if (c == u' ' || c == u'\t') continue;
        else break;
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+')) exponent += text[j++];
        bool expDigits = false;
        for (; j < text.size() && text[j].isDigit() && text[j].unicode() < 128; ++j) {
            exponent += text[j];
            expDigits = true;
        }
        if (expDigits) number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

float ParseNumber(QString& text) {
    text.replace(u',', u'.');
    return static_cast<float>(LeadingNumber(text));
}

float ParseNumber(const QString& text) {
    QString copy = text;
    return ParseNumber(copy);
}

bool IsNumber(QStringView text) {
    QString copy = text.trimmed().toString();
    copy.replace(u',', u'.');
    bool ok = false;
    copy.toDouble(&ok);
    return ok;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    return std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
}

namespace {
template <typename T>
std::optional<T> ToWhole(double value) {
    const double r = RoundHalfEven(value);
    // Bounded above by max + 1, a power of two and exact as a double also where max itself is
    // not (64 bits: max reads as 2^63, which does not fit). NaN fails both tests.
    const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) && r < above)) return std::nullopt;
    return static_cast<T>(r);
}
}  // namespace

std::optional<std::uint8_t> ToByte(double value) { return ToWhole<std::uint8_t>(value); }
std::optional<std::int16_t> ToInt16(double value) { return ToWhole<std::int16_t>(value); }
std::optional<std::int32_t> ToInt32(double value) { return ToWhole<std::int32_t>(value); }
std::optional<std::int64_t> ToInt64(double value) { return ToWhole<std::int64_t>(value); }

std::optional<int> TypedWhole(QStringView text, int low, int high) {
    const std::optional<double> typed = FindLeadingNumber(text);
    if (!typed) return std::nullopt;
    const std::optional<std::int32_t> whole = ToInt32(*typed);
    if (!whole || *whole < low || *whole > high) return std::nullopt;
    return *whole;
}

QString FormatExp4(double value) {
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0.0000E+00");
    // d.ddddE+XX (at least two exponent digits)
    return Scientific(value, 4).replace(QLatin1Char('e'), QLatin1Char('E'));
}

}  // namespace numbers
