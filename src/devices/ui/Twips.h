#pragma once
#include <QRect>

// The panel windows are laid out in twips, as their forms were drawn; 15 twips make a pixel.
namespace twips {
inline int Px(int twips) { return twips / 15; }
inline QRect Rect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}
}  // namespace twips
