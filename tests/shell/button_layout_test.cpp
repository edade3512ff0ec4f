/*
 * Tests of the skinned button's layout arithmetic. Each one calls a buttonlayout function with
 * fixed numbers and compares the result: half-even rounding, the copies PaintSkin plans (tiled
 * edges, corners last, an optional fill), skins too small to draw, PlaceCaption's text and picture
 * places, and AccessKeyOf. In these cases the picture is 150 wide, so each of five states owns a
 * 30-pixel frame.
 */
#include "shell/ButtonLayout.h"
#include <gtest/gtest.h>

namespace {
using buttonlayout::Box;

// Keeps the order of paint.copies, so the result lists every x one edge piece was copied to, in
// planned order.
std::vector<int> TileXs(const buttonlayout::SkinPaint& paint, const Box& source) {
    std::vector<int> xs;
    for (const auto& c : paint.copies)
        if (c.source == source) xs.push_back(c.at.x());
    return xs;
}

TEST(ButtonLayout, RoundsHalvesToEven) {
    // The first four values lie exactly between two integers and go to the even one; 2.6 shows
    // other values round to nearest.
    const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {-5.5, -6}, {-0.5, 0}, {2.6, 3}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(buttonlayout::RoundHalfEven(value), rounded) << value;
}

TEST(ButtonLayout, TheEdgesOfAWideButtonAreTiledPastItsEnd) {
    const auto paint = buttonlayout::PaintSkin(120, 21, {150, 21}, 1, 3, 3, false);
    ASSERT_TRUE(paint);
    // The top edge is x 3 to 27 of the first frame, 24 wide between 3-pixel corners; copied every
    // 24 pixels from x 3, the last copy spans 99 to 123, past the width of 120.
    EXPECT_EQ(TileXs(*paint, {3, 0, 27, 3}), std::vector<int>({3, 27, 51, 75, 99}));    // top
    EXPECT_EQ(TileXs(*paint, {3, 18, 27, 21}), std::vector<int>({3, 27, 51, 75, 99}));  // bottom
    // The left edge from y 3 of the frame is tiled from the button's top, twice for 21.
    std::vector<QPoint> left;
    for (const auto& c : paint->copies)
        if (c.source == Box{0, 3, 3, 18}) left.push_back(c.at);
    // Rows 3 to 18 give a piece 15 high; copies at y 0 and 15 reach 30, beyond 21.
    EXPECT_EQ(left, std::vector<QPoint>({{0, 0}, {0, 15}}));
    // The corners come last, magenta transparent; in state 3 from the third frame.
    const auto hover = buttonlayout::PaintSkin(120, 21, {150, 21}, 3, 3, 3, false);
    ASSERT_GE(hover->copies.size(), 4u);
    const auto& lastCorner = hover->copies.back();
    EXPECT_TRUE(lastCorner.transparent);
    EXPECT_EQ(lastCorner.at, QPoint(117, 18));
    // State 3 uses the frame at x 60; its bottom-right 3×3 corner is x 87 to 90, drawn at 117,18,
    // which is 120 and 21 less the borders.
    EXPECT_EQ(lastCorner.source, (Box{87, 18, 90, 21}));
}

TEST(ButtonLayout, FillWithColorTakesOnePixelInsideTheFramesBorder) {
    for (int state = 1; state <= 5; ++state) {
        const auto paint = buttonlayout::PaintSkin(120, 21, {150, 21}, state, 3, 3, true);
        ASSERT_TRUE(paint && paint->fill);
        EXPECT_EQ(*paint->fill, (Box{3, 3, 117, 18}));
        // One pixel inside the state frame's 3-pixel border: for state 2, 30 + 3 + 1 = 34 across
        // and 4 down.
        EXPECT_EQ(paint->fillColourAt, QPoint(30 * (state - 1) + 4, 4));
    }
}

TEST(ButtonLayout, ASkinThatCannotBeDrawn) {
    // A 30-wide picture gives 6-wide frames, and a 6-high one 6-high frames, leaving nothing
    // between two 3-pixel borders.
    const std::pair<const char*, QSize> cases[] = {
        {"no picture", {0, 0}}, {"frames as narrow as their borders", {30, 21}}, {"as low", {150, 6}}};
    for (const auto& [what, size] : cases)
        EXPECT_FALSE(buttonlayout::PaintSkin(120, 21, size, 1, 3, 3, false)) << what;
    EXPECT_TRUE(buttonlayout::PaintSkin(120, 21, {150, 21}, 1, 0, 0, false));  // no borders
}

TEST(ButtonLayout, CaptionAndPicturePlaces) {
    struct Case {
        const char* what;
        int state, displace;
        std::optional<QSize> picture;
        int pos;
        Box text;
        QPoint picturePlace;
        bool caption;
    };
    const QSize p16(16, 16);
    // Traced: a 16×16 picture on the left sits at x 6, y (21 - 16) / 2 = 2, and the text starts at
    // 25 = 6 + 16 + 3; a 0×0 picture gives 9 and y 10. State 4 with displace 1 shifts everything
    // by one; position 4 drops the caption and shifts even unpressed.
    const Case cases[] = {
        {"no picture", 1, 1, std::nullopt, 0, {3, 3, 114, 18}, {}, true},
        {"no picture, pressed", 4, 1, std::nullopt, 0, {4, 4, 115, 19}, {}, true},
        {"left", 1, 0, p16, 0, {25, 3, 114, 18}, {6, 2}, true},  // (21 - 16) / 2 gives 2
        {"left, pressed", 4, 1, p16, 0, {27, 4, 115, 19}, {7, 3}, true},
        {"an empty picture of a new control", 1, 0, QSize(0, 0), 0, {9, 3, 114, 18}, {6, 10}, true},
        {"right", 1, 0, p16, 3, {3, 3, 92, 18}, {95, 2}, true},
        {"top", 1, 0, p16, 1, {3, 13, 114, 29}, {52, -6}, true},
        {"bottom", 1, 0, p16, 2, {3, -6, 114, 10}, {52, 13}, true},
        {"centre, shifted even when not pressed", 1, 1, p16, 4, {3, 3, 114, 18}, {53, 2}, false},
        {"centre, pressed", 4, 1, p16, 4, {4, 4, 115, 19}, {53, 3}, false},
        {"another place", 1, 0, p16, 9, {3, 3, 114, 18}, {0, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = buttonlayout::PlaceCaption(120, 21, 3, 3, c.state, c.displace, c.picture, c.pos, 13);
        EXPECT_EQ(place.text, c.text) << place.text.left << "," << place.text.top << ","
                                      << place.text.right << "," << place.text.bottom;
        // Cases without a picture leave picturePlace unchecked.
        if (c.picture) EXPECT_EQ(place.picture, c.picturePlace);
        EXPECT_EQ(place.caption, c.caption);
    }
}

TEST(ButtonLayout, TheAccessKeyIsTheLastMarkedCharacter) {
    // The character after the last '&' is taken; a space or the end there gives none, and "&&x"
    // still gives 'x'.
    const std::pair<const char*, QChar> cases[] = {
        {"&Zavřít", u'Z'}, {"&& x", QChar()}, {"a&b&c", u'c'}, {"&Ok", u'O'},
        {"x&", QChar()},   {"& a", QChar()},  {"&&x", u'x'},   {"", QChar()}};
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(buttonlayout::AccessKeyOf(QString::fromUtf8(caption)), key) << caption;
}

}  // namespace
