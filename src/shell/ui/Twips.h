#pragma once
#include <QRect>
#include <cmath>

// The windows are laid out in twips, as their forms were drawn; 15 twips make a pixel. The
// forms were ported at different times with different roundings, and a window keeps the one
// it was ported with: changing it would move its controls by a pixel.
namespace twips {
constexpr int PerPixel = 15;

// Truncates toward zero.
inline int Px(int twips) { return twips / PerPixel; }
inline QRect Rect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// Rounds to the nearest pixel, halves away from zero.
inline int RoundedPx(double twips) { return int(std::lround(twips / PerPixel)); }
inline QRect RoundedRect(double left, double top, double width, double height) {
    return QRect(RoundedPx(left), RoundedPx(top), RoundedPx(width), RoundedPx(height));
}

// Adds half a pixel and truncates toward zero: halves round up for positive sizes.
inline int HalfUpPx(int twips) { return int(twips / double(PerPixel) + 0.5); }
}  // namespace twips
