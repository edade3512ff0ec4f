/*
 * Packs a non-negative integer into the devices' two-byte decimal float by dropping digits until
 * the mantissa fits, and unpacks one.
 */
#include "comm/DecimalFloat16.h"
#include "common/Numbers.h"
#include <cmath>

namespace comm {

std::optional<DecimalFloat16Encoding> EncodeDecimalFloat16(qint64 value) {
    if (value < 0) return std::nullopt;
    int exponent = 0;
    // Rounding can climb back to 1000 (9995 gives 999.5, then 1000), and the loop then divides
    // once more. 123456 ends as 124 with exponent 3, giving the word 0x307C.
    while (value >= 1000) {
        ++exponent;
        value = qint64(numbers::RoundHalfEven(double(value) / 10.0));
    }
    if (exponent > 15) return std::nullopt;
    const quint16 word = quint16(exponent << 12 | int(value));
    DecimalFloat16Encoding out;
    out.bytes.append(char(word >> 8)).append(char(word & 0xFF));
    out.mantissa = value;
    out.exponent = exponent;
    return out;
}

float DecodeDecimalFloat16(QByteArrayView bytes) {
    if (bytes.isEmpty()) return 0.0f;
    const quint16 word = quint16(quint8(bytes.front()) << 8 | quint8(bytes.back()));
    const int exponent = word >> 12;
    const int mantissa = word & 0x0FFF;
    return float(mantissa * std::pow(10.0, exponent));
}

}  // namespace comm
