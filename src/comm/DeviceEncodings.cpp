/*
 * Converts device bytes and digit texts into numbers and back. Each function stands alone and
 * gives 0 or counts 0 for short or stray input instead of failing.
 */
#include "comm/DeviceEncodings.h"
#include <cstring>

namespace comm {

QByteArray ToBinaryText(qint32 value) {
    // The lower-case hexadecimal form gives four bits per digit. For example, 5 gives "0101",
    // which the padding below makes "00000101".
    const QByteArray hex = QByteArray::number(quint32(value), 16);
    QByteArray bits;
    for (char h : hex) {
        const int digit = h <= '9' ? h - '0' : h - 'a' + 10;
        for (int b = 3; b >= 0; --b) bits += (digit >> b & 1) ? '1' : '0';
    }
    if (bits.size() < 8) bits = QByteArray(8 - bits.size(), '0') + bits;
    return bits;
}

static int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

double BinaryTextToNumber(QByteArrayView text) {
    double sum = 0;
    for (char c : text) sum = sum * 2 + DigitValue(c);
    return sum;
}

double HexTextToNumber(QByteArrayView text) {
    double sum = 0;
    // Lower-case "a".."f" fall through to DigitValue and count 0, so "1F" gives 31 but "1f" gives
    // 16.
    for (char c : text) sum = sum * 16 + (c >= 'A' && c <= 'F' ? c - 'A' + 10 : DigitValue(c));
    return sum;
}

double BigEndianWord(QByteArrayView text) {
    if (text.size() < 2) return 0;
    return quint8(text[0]) * 256.0 + quint8(text[1]);
}

float BytesToSingle(QByteArrayView text) {
    if (text.size() < 4) return 0.0f;
    // Byte 0 is the least significant. memcpy carries the bits into the float without an aliasing
    // cast.
    const quint32 bits = quint32(quint8(text[0])) | quint32(quint8(text[1])) << 8 |
                         quint32(quint8(text[2])) << 16 | quint32(quint8(text[3])) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace comm
