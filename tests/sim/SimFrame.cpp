/*
 * Implements the simulator's frame codec and the devices' two-byte decimal number. EncodeFrame and
 * ScanFrame share FrameChecksum over destination, source, length and body. ScanFrame only reports
 * on the buffer's start; the caller removes frame.size bytes itself. EncodeDecimalFloat16 reduces
 * a value to a mantissa below 1000 and packs it with DecimalFloat16Word, and DecodeDecimalFloat16
 * undoes the packing.
 */
#include "sim/SimFrame.h"

#include <cstring>

namespace sim {

std::uint8_t FrameChecksum(QByteArrayView bytes) {
    unsigned sum = 0;
    // The mask keeps the running sum a byte: 255 + 2 gives 1.
    for (char c : bytes) sum = (sum + static_cast<std::uint8_t>(c)) & 0xFF;
    return static_cast<std::uint8_t>(sum);
}

QByteArray EncodeFrame(std::uint8_t destination, std::uint8_t source, QByteArrayView body) {
    // Clipped to 255 because the length field is a single byte.
    const QByteArrayView kept = body.first(std::min<qsizetype>(body.size(), 255));
    QByteArray frame;
    frame.reserve(kept.size() + 5);
    frame.append('@');
    frame.append(static_cast<char>(destination));
    frame.append(static_cast<char>(source));
    frame.append(static_cast<char>(kept.size()));
    frame.append(kept);
    // The checksum starts after the '@' at index 0 and covers the header and body.
    frame.append(static_cast<char>(FrameChecksum(QByteArrayView(frame).sliced(1))));
    return frame;
}

FrameScan ScanFrame(QByteArrayView buffer, DecodedFrame& frame) {
    if (buffer.isEmpty() || buffer[0] != '@') return FrameScan::NotAFrame;
    if (buffer.size() < 4) return FrameScan::NeedMore;
    const int length = static_cast<std::uint8_t>(buffer[3]);
    // A frame is '@', three header bytes, the body and one checksum byte: a length of 4 needs 9
    // bytes in the buffer.
    if (buffer.size() < length + 5) return FrameScan::NeedMore;
    frame.destination = static_cast<std::uint8_t>(buffer[1]);
    frame.source = static_cast<std::uint8_t>(buffer[2]);
    frame.body = buffer.sliced(4, length).toByteArray();
    // Sum of bytes 1..length+3 compared with the byte right after the body.
    frame.checksumOk =
        FrameChecksum(buffer.sliced(1, length + 3)) == static_cast<std::uint8_t>(buffer[length + 4]);
    frame.size = length + 5;
    return FrameScan::Complete;
}

namespace {
// Whole-number division by ten, halves to the even neighbour.
std::int64_t DivideByTenHalfEven(std::int64_t value) {
    const std::int64_t quotient = value / 10;
    const std::int64_t remainder = value % 10;
    // 1005 gives quotient 100, remainder 5, and 100 is even, so 100; 1015 gives 101, odd, so 102.
    if (remainder > 5 || (remainder == 5 && quotient % 2 == 1)) return quotient + 1;
    return quotient;
}
}  // namespace

std::optional<QByteArray> EncodeDecimalFloat16(std::int64_t value) {
    if (value < 0) return std::nullopt;
    int exponent = 0;
    // Keeps at most three mantissa digits: 12345 becomes 1234 (exponent 1), then 123 (exponent 2),
    // packed as 0x207B.
    while (value >= 1000) {
        value = DivideByTenHalfEven(value);
        ++exponent;
    }
    // The exponent has only four bits.
    if (exponent > 15) return std::nullopt;
    return DecimalFloat16Word(static_cast<int>(value), exponent);
}

QByteArray DecimalFloat16Word(int mantissa, int exponent) {
    const std::uint16_t word =
        static_cast<std::uint16_t>(((exponent & 0xF) << 12) | (mantissa & 0xFFF));
    return BigEndian16(word);
}

double DecodeDecimalFloat16(std::uint8_t high, std::uint8_t low) {
    const int exponent = high >> 4;
    const int mantissa = ((high & 0x0F) << 8) | low;
    double value = mantissa;
    // Repeated multiplication: 0x20 0x2D is mantissa 45 with exponent 2, so 45 × 10 × 10 = 4500.
    for (int i = 0; i < exponent; ++i) value *= 10.0;
    return value;
}

QByteArray BigEndian16(std::uint16_t value) {
    QByteArray bytes;
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
    return bytes;
}

QByteArray BigEndian32(std::uint32_t value) {
    return BigEndian16(static_cast<std::uint16_t>(value >> 16)) +
           BigEndian16(static_cast<std::uint16_t>(value & 0xFFFF));
}

QByteArray LittleEndianFloat(float value) {
    std::uint32_t bits = 0;
    // Copying the bytes reads the float's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes;
    // Lowest byte first.
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace sim
