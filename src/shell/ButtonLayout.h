#pragma once
#include <QChar>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

// Where the skinned button puts its skin pieces, caption and picture: pure arithmetic on
// pixels, so that it can be checked without drawing. Rectangles are given as left, top,
// right, bottom with right and bottom just outside, as the skin's layout is described.
namespace buttonlayout {

// To the nearest whole number, a half going to the even neighbour ((21 - 16) / 2 gives 2).
int RoundHalfEven(double value);

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

// One copy of a skin piece onto the button; transparent: magenta pixels are left out.
struct Copy {
    QPoint at;
    Box source;
    bool transparent = false;
};

// The skin's part of a redraw: the centre filled with one skin pixel's colour or tiled,
// then the four edges tiled, then the four corners.
struct SkinPaint {
    std::optional<Box> fill;  // filled with the colour of the skin pixel at fillColourAt
    QPoint fillColourAt;
    std::vector<Copy> copies;  // in painting order
};

// The skin of a w x h button in a state (1..5) from a five-frame strip of skinSize, with
// corners of cw x ch. nullopt when the skin cannot be drawn: no picture, frames narrower or
// lower than their two borders (a tile of no size).
std::optional<SkinPaint> PaintSkin(int w, int h, QSize skinSize, int state, int cw, int ch,
                                   bool fillWithColor);

// Where tiles of sw x sh go to cover target: whole tiles from its top left, the last row
// and column reaching past it. Empty for a tile of no size.
std::vector<QPoint> TileOrigins(const Box& target, int sw, int sh);

// Picture places: 0 left, 1 top, 2 bottom, 3 right, 4 centre without caption.
struct CaptionPlace {
    Box text;           // the caption's rectangle
    QPoint picture;     // the picture's top left
    bool caption = true;
};

// The caption rectangle and the picture's place of a skinned w x h button in a state.
// picture: the picture's size, none without one; textHeight: the height of "I".
CaptionPlace PlaceCaption(int w, int h, int cw, int ch, int state, int displaceText,
                          std::optional<QSize> picture, int picturePos, int textHeight);

// The access key of a caption: the character after the last "&" that is neither a blank
// nor a second "&"; a null character when there is none.
QChar AccessKeyOf(const QString& caption);

}  // namespace buttonlayout
