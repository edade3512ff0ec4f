#pragma once
#include <QString>
#include <optional>

// The two request parameters the module service dialog builds from its boxes.
namespace moduleservice {

struct ByteParameters {
    int high = 0;  // FrameValues(1) of the mask, FrameValues(2) of the limit
    int low = 0;
};

// "Aktivní :" holds one digit per channel, channel 1 first. Each character's digit value
// (0 for anything else or a missing character) is weighted by its channel's bit: channels
// 9..16 make the high byte, 1..8 the low one. With only "0" and "1" typed this is the
// module's 16-bit activation word; other digits can push a byte past 255, which the
// caller must refuse.
ByteParameters ActivationMask(const QString& text);

// The highest limit the module's two-byte decimal number can hold: 999 x 10^15.
inline constexpr double HighestLimit = 999e15;

// A channel limit as the module's two-byte decimal number (4-bit exponent, 12-bit
// mantissa): the smallest exponent e with value <= 999 x 10^e, and the mantissa
// value / 10^e rounded once, halves to even, which gives the nearest limit the module can
// hold. The devices' general encoder rounds at every division by ten and can land one
// step off (10149 gives 102 x 100 there, 101 x 100 here), so the two stay apart.
// nullopt below 0, above HighestLimit, or not finite.
std::optional<ByteParameters> LimitBytes(double value);

}  // namespace moduleservice
