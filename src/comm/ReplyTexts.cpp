/*
 * Turns numbers and byte dumps into ASCII byte texts for the answer decoders; every function
 * stands alone and keeps no state.
 */
#include "comm/ReplyTexts.h"
#include "common/Numbers.h"
#include <cmath>

namespace replytexts {

QByteArray Padded(qint64 value, int width) {
    // Padding works on the magnitude, so the sign lands before the zeros: Padded(-5, 3) pads "5"
    // to "005" and returns "-005".
    const QByteArray digits = QByteArray::number(value < 0 ? -value : value);
    const QByteArray padded = digits.rightJustified(width, '0');
    return value < 0 ? "-" + padded : padded;
}

QByteArray TwoDigits(int value) { return Padded(value, 2); }

QByteArray Number(qint64 value) { return QByteArray::number(value); }

QByteArray Whole(double value) {
    const double whole = numbers::RoundHalfEven(value);
    // Below 9e18 the rounded value fits qint64 and prints as an integer; a larger magnitude is
    // printed in fixed notation with no decimals.
    if (std::abs(whole) < 9.0e18) return QByteArray::number(qint64(whole));
    return QByteArray::number(whole, 'f', 0);
}

QByteArray OneDecimal(double value) { return QByteArray::number(value, 'f', 1); }

QByteArray DecimalCodes(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 4);
    for (char c : bytes) {
        out += QByteArray::number(quint8(c));
        out += ' ';
    }
    return out;
}

}  // namespace replytexts
