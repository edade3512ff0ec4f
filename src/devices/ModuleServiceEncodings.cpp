#include "devices/ModuleServiceEncodings.h"
#include "common/Numbers.h"
#include <cmath>

namespace moduleservice {

ByteParameters ActivationMask(const QString& text) {
    ByteParameters mask;
    for (int k = 1; k <= 16; ++k) {
        const QChar c = k <= text.size() ? text[k - 1] : QChar(u'0');
        const int digit = c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
        if (k <= 8)
            mask.low += digit << (k - 1);
        else
            mask.high += digit << (k - 9);
    }
    return mask;
}

std::optional<ByteParameters> LimitBytes(double value) {
    if (!std::isfinite(value) || value < 0 || value > HighestLimit) return std::nullopt;
    // The thresholds 999 x 10^e and the powers of ten are exact doubles, so the exponent
    // is found without the drift of dividing by ten again and again.
    int exponent = 0;
    double scale = 1;
    while (value > 999 * scale) {
        ++exponent;
        scale *= 10;
    }
    const int mantissa = int(numbers::RoundHalfEven(value / scale));
    const int word = exponent << 12 | mantissa;
    return ByteParameters{word >> 8, word & 0xFF};
}

}  // namespace moduleservice
