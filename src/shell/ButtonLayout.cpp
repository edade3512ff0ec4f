/*
 * Pure pixel arithmetic for the skinned button; nothing here draws. TileOrigins covers a box with
 * whole tiles. PaintSkin picks one frame of a five-frame skin strip and lists a fill or tiling of
 * the centre, then edge tiles, then transparent corner copies, in painting order. PlaceCaption
 * moves the caption rectangle for state 4 and places the picture by position. AccessKeyOf scans
 * the caption for its access key.
 */
#include "shell/ButtonLayout.h"
#include <cmath>

namespace buttonlayout {

// nearbyint follows the current rounding mode, which is to-nearest-even by default: 2.5 gives 2
// and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

std::vector<QPoint> TileOrigins(const Box& target, int sw, int sh) {
    std::vector<QPoint> origins;
    if (sw <= 0 || sh <= 0 || target.Width() <= 0 || target.Height() <= 0) return origins;
    // This is rounding-up division: a 50-pixel target with 16-pixel tiles needs 4 columns, and the
    // last one reaches 14 pixels past the edge.
    const int columns = (target.Width() + sw - 1) / sw;
    const int rows = (target.Height() + sh - 1) / sh;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) origins.emplace_back(target.left + j * sw, target.top + i * sh);
    return origins;
}

namespace {
void AddTiles(std::vector<Copy>& copies, const Box& target, const Box& source) {
    for (const QPoint& at : TileOrigins(target, source.Width(), source.Height()))
        copies.push_back({at, source, false});
}
}  // namespace

std::optional<SkinPaint> PaintSkin(int w, int h, QSize skinSize, int state, int cw, int ch,
                                   bool fillWithColor) {
    const int H = skinSize.height();
    // Each frame is a fifth of the strip, rounded; a 101-pixel strip gives frames of 20.
    const int F = RoundHalfEven(skinSize.width() / 5.0);
    // A frame whose middle would have no width or height would give tiles of no size, so the skin
    // is not drawn at all.
    if (F <= 0 || H <= 0 || F - 2 * cw <= 0 || H - 2 * ch <= 0) return std::nullopt;
    // The state picks the frame: with F 20, state 3 takes columns 40 to 60 of the strip.
    const int L = F * (state - 1), R = F * state;
    SkinPaint paint;
    const Box centre{cw, ch, w - cw, h - ch};
    if (fillWithColor) {
        paint.fill = centre;
        // The colour is sampled one pixel inside the frame's centre part.
        paint.fillColourAt = QPoint(L + cw + 1, ch + 1);
    } else {
        AddTiles(paint.copies, centre, {L + cw, ch, R - cw, H - ch});
    }
    // Without corners the centre is all there is to paint.
    if (cw <= 0 || ch <= 0) return paint;
    // The top, bottom and left edge targets run into the corners. The corner copies come last and
    // are transparent, so they cover those overlaps except where a corner has magenta pixels.
    AddTiles(paint.copies, {cw, 0, w, ch}, {L + cw, 0, R - cw, ch});
    AddTiles(paint.copies, {cw, h - ch, w, h}, {L + cw, H - ch, R - cw, H});
    AddTiles(paint.copies, {0, 0, cw, h}, {L, ch, L + cw, H - ch});
    AddTiles(paint.copies, {w - cw, ch, w, h - ch}, {R - cw, ch, R, H - ch});
    paint.copies.push_back({{0, 0}, {L, 0, L + cw, ch}, true});
    paint.copies.push_back({{0, h - ch}, {L, H - ch, L + cw, H}, true});
    paint.copies.push_back({{w - cw, 0}, {R - cw, 0, R, ch}, true});
    paint.copies.push_back({{w - cw, h - ch}, {R - cw, H - ch, R, H}, true});
    return paint;
}

CaptionPlace PlaceCaption(int w, int h, int cw, int ch, int state, int displaceText,
                          std::optional<QSize> picture, int picturePos, int textHeight) {
    CaptionPlace place;
    Box& t = place.text;
    // Besides the borders, the text keeps 3 more pixels clear on the right.
    t = {cw, ch, w - cw - 3, h - ch};
    // Only state 4 shifts the caption and the picture, by displaceText on both axes.
    const int pressed = state == 4 ? displaceText : 0;
    t = {t.left + pressed, t.top + pressed, t.right + pressed, t.bottom + pressed};
    if (!picture) return place;
    const int pw = picture->width(), ph = picture->height();
    int x = 0;
    // The picture is centred vertically by default: with h 24 and ph 16 it starts at y 4, plus any
    // shift.
    int y = RoundHalfEven((h - ph) / 2.0) + pressed;
    switch (picturePos) {
    case 0:
        x = t.left + 3;
        t.left = x + pw + t.left;
        break;
    case 3:
        x = t.right + t.left - pw - cw - 3;
        t.right = x - 3;
        break;
    case 1:
        x = RoundHalfEven((w - pw) / 2.0 + t.left - cw);
        // The picture and the text are stacked with a 3-pixel gap and the pair is centred. With h
        // 40, ph 16, textHeight 10 and no shift, y is 5.5, rounded to 6; the text starts at 25 and
        // ends at 37 (1.2 × 10 below it).
        y = RoundHalfEven(((h - ph - 3) - textHeight) / 2.0 + t.top - ch);
        t.top = y + ph + 3;
        t.bottom = RoundHalfEven(textHeight * 1.2 + t.top);
        break;
    case 2:
        x = RoundHalfEven((w - pw) / 2.0 + t.left - cw);
        t.top = RoundHalfEven(((h - ph - 3) - textHeight) / 2.0 + t.top - ch);
        t.bottom = RoundHalfEven(textHeight * 1.2 + t.top);
        y = t.bottom + 3;
        break;
    case 4:
        x = RoundHalfEven((w - pw) / 2.0) + displaceText;
        // This is the only position that hides the caption; the picture sits centred horizontally,
        // shifted by displaceText.
        place.caption = false;
        break;
    // Unknown positions keep the text rectangle and put the picture at x 0.
    default:
        break;
    }
    place.picture = QPoint(x, y);
    return place;
}

QChar AccessKeyOf(const QString& caption) {
    QChar key;
    // The loop stops one character early, so a trailing "&" never yields a key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        const QChar next = caption[i + 1];
        // A later "&" overrides an earlier one: "&File &Save" gives 'S'.
        if (next != u' ' && next != u'&') key = next;
    }
    return key;
}

}  // namespace buttonlayout
