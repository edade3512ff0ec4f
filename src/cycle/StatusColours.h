#pragma once
#include <QChar>
#include <cstdint>
#include <optional>

// Colours as the station's files and rows hold them: r + 256 g + 65536 b.
using ColourValue = std::uint32_t;
constexpr ColourValue Rgb(int r, int g, int b) {
    return static_cast<ColourValue>(r) | static_cast<ColourValue>(g) << 8 |
           static_cast<ColourValue>(b) << 16;
}
constexpr int RedOf(ColourValue c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColourValue c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColourValue c) { return static_cast<int>((c >> 16) & 0xFF); }

// The sixteen palette colours by number 0..15.
ColourValue PaletteColour(int index);

struct StatusColourPair {
    ColourValue back;  // value label, unit label, bar
    ColourValue fore;  // value label, unit label, micro sign
    bool operator==(const StatusColourPair&) const = default;
};

// The one definition of the status colours; nullopt for a code without colours ("0").
std::optional<StatusColourPair> StatusColoursFor(QChar code);

namespace rowcolours {
constexpr ColourValue WindowBack = Rgb(128, 128, 128);   // &H808080, also the bar background
constexpr ColourValue OwnSource = Rgb(100, 150, 100);    // caption of a probe asked directly
constexpr ColourValue FileSource = Rgb(100, 100, 150);   // caption of a probe served by a station
constexpr ColourValue Black = Rgb(0, 0, 0);
constexpr ColourValue White = Rgb(255, 255, 255);
constexpr ColourValue DesignBack = Rgb(64, 64, 64);      // &H404040 before the first value
constexpr ColourValue DesignFore = Rgb(0, 255, 0);
constexpr ColourValue Limit1 = Rgb(255, 255, 0);
constexpr ColourValue Limit2 = Rgb(255, 128, 0);
constexpr ColourValue Limit3 = Rgb(255, 0, 0);
}  // namespace rowcolours
