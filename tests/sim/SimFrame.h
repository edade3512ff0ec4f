#pragma once
// The simulator's own codec for the device protocol: the binary frame both ways and the
// devices' two-byte decimal number. Written apart from the station's codec on purpose, so
// that a fault in one cannot hide behind the same fault in the other.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace sim {

// The byte at i of a request body, 0 past its end: a short request reads as zeros.
inline quint8 At(const QByteArray& bytes, int i) { return i < bytes.size() ? quint8(bytes[i]) : 0; }

// Byte sum modulo 256 (the "@" is not part of what a caller passes).
std::uint8_t FrameChecksum(QByteArrayView bytes);

// "@", destination, source, length, body, checksum of destination..body.
// The body must be at most 255 bytes; longer bodies are cut (test equipment never needs it).
QByteArray EncodeFrame(std::uint8_t destination, std::uint8_t source, QByteArrayView body);

// One frame as found at the start of a buffer.
struct DecodedFrame {
    std::uint8_t destination = 0;
    std::uint8_t source = 0;
    QByteArray body;
    bool checksumOk = false;
    int size = 0;  // bytes the frame takes in the buffer (length + 5)
};

enum class FrameScan {
    NotAFrame,  // the buffer does not begin with "@"
    NeedMore,   // begins with "@" but is not complete yet
    Complete,   // a whole frame is at the start; see DecodedFrame::size
};

// Looks at the start of the buffer only; never reads past its end.
FrameScan ScanFrame(QByteArrayView buffer, DecodedFrame& frame);

// The devices' number: high byte first, bits 15..12 a decimal exponent, 11..0 a mantissa.
// Encode as the station does (exponent raised while the value is 1000 or more, each step
// divided by ten and rounded half to even); nullopt for a negative value or one whose
// exponent would pass 15.
std::optional<QByteArray> EncodeDecimalFloat16(std::int64_t value);
// Any exponent/mantissa pair (mantissa up to 4095), for answers the encoder never makes.
QByteArray DecimalFloat16Word(int mantissa, int exponent);
double DecodeDecimalFloat16(std::uint8_t high, std::uint8_t low);

// Big-endian integers and the little-endian IEEE single some devices send.
QByteArray BigEndian16(std::uint16_t value);
QByteArray BigEndian32(std::uint32_t value);
QByteArray LittleEndianFloat(float value);

}  // namespace sim
