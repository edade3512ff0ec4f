#pragma once
#include <QByteArray>
#include <QByteArrayView>

// Small conversions between device bytes and numbers.
namespace comm {

// Binary digits of the value's hexadecimal form (negative: 32 digits), at least 8 digits.
QByteArray ToBinaryText(qint32 value);
// Sum of digit x 2^place; a character that is not a digit counts 0.
double BinaryTextToNumber(QByteArrayView text);
// Sum of digit x 16^place; "A".."F" (upper case only) count 10..15, other non-digits 0.
double HexTextToNumber(QByteArrayView text);
// first byte x 256 + second byte; fewer than two bytes give 0.
double BigEndianWord(QByteArrayView text);
// The first four bytes as a little-endian IEEE single; fewer than four bytes give 0.
float BytesToSingle(QByteArrayView text);

}  // namespace comm
