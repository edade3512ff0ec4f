#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace comm {

// The devices' two-byte number: high byte first, bits 15..12 a decimal exponent (0..15),
// bits 11..0 a mantissa; the value is mantissa x 10^exponent.
struct DecimalFloat16Encoding {
    QByteArray bytes;    // the two bytes, high byte first
    qint64 mantissa = 0; // the mantissa as decoded, before the exponent is applied
    int exponent = 0;
};

// Divides by ten (rounding half to even) until the mantissa is below 1000. A value that the
// field cannot hold - negative, or needing an exponent above 15 - is refused (nullopt)
// instead of being wrapped into another number.
std::optional<DecimalFloat16Encoding> EncodeDecimalFloat16(qint64 value);

// The first and the last byte of the text are the two bytes (a one-byte text uses its byte
// twice); the empty text gives 0.
float DecodeDecimalFloat16(QByteArrayView bytes);

}  // namespace comm
