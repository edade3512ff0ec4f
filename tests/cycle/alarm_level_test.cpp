/*
 * Checks how a reading gets a status code against three limits, which colours each code gets, and
 * where a value falls on a logarithmic bar. AlarmLevel is probed at, just below and just above
 * each limit, and also with limits out of order, equal or zero. StatusColoursFor is checked for
 * every code it knows and for one it does not. BarPosition is checked for the floors and the
 * ceiling it puts on a log-scale position.
 */
#include "cycle/AlarmLevel.h"
#include "cycle/StatusColours.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(AlarmLevel, AtBelowAndAboveEachLimit) {
    struct Case {
        float l1, l2, l3;
        double value;
        char code;
    };
    // The limits are tried from 3 down to 1, so the first one reached wins. With 100/50/200, the
    // value 70 is below limit 1 but at least 50, so it gets '2'. The float 0.1f widens to slightly
    // more than the double 0.1, so the value stays below it and gets 'M'.
    const Case cases[] = {
        {100, 200, 300, 99.9, 'M'}, {100, 200, 300, 100, '1'}, {100, 200, 300, 199.99, '1'},
        {100, 200, 300, 200, '2'},  {100, 200, 300, 300, '3'}, {100, 200, 300, 1e9, '3'},
        // Limits out of order: the tests run 1, 2, 3, below.
        {100, 50, 200, 70, '2'},    {100, 50, 200, 150, '2'},  {100, 50, 200, 30, 'M'},
        {100, 50, 200, 250, '3'},
        // Equal limits leave level 1 empty.
        {100, 100, 200, 100, '2'},
        // All limits 0.
        {0, 0, 0, 0, '3'},          {0, 0, 0, 5, '3'},
        // Single-precision limits are compared widened, not rounded.
        {0.1f, 1, 2, 0.1, 'M'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlarmLevel(c.value, c.l1, c.l2, c.l3), QChar(c.code))
            << c.l1 << "/" << c.l2 << "/" << c.l3 << " v=" << c.value;
}

TEST(StatusColours, TableOfCodes) {
    struct Case {
        char code;
        ColourValue back, fore;
    };
    const Case cases[] = {
        {'M', Rgb(0, 255, 0), Rgb(0, 0, 0)},       {'1', Rgb(255, 255, 0), Rgb(0, 0, 0)},
        {'2', Rgb(255, 128, 0), Rgb(0, 255, 255)}, {'3', Rgb(255, 0, 0), Rgb(255, 255, 255)},
        {'P', Rgb(250, 120, 250), Rgb(0, 0, 0)},   {'S', Rgb(220, 220, 220), Rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const auto colours = StatusColoursFor(QChar(c.code));
        ASSERT_TRUE(colours) << c.code;
        EXPECT_EQ(colours->back, c.back) << c.code;
        EXPECT_EQ(colours->fore, c.fore) << c.code;
    }
    // The code '0' has no entry, so the lookup comes back empty.
    EXPECT_FALSE(StatusColoursFor(QChar('0')));
    // Red sits in the low byte and blue in the high byte: Rgb(255,128,0) packs to 0x0080FF.
    EXPECT_EQ(Rgb(255, 128, 0), 0x0080FFu);  // &H0080FF, the mark of limit 2
    EXPECT_EQ(PaletteColour(12), Rgb(255, 0, 0));
}

TEST(BarPosition, FloorsAndCeiling) {
    // The ceiling is log(1e6). A value above it, such as 5e6, is pinned to max, and log(1) gives 0
    // at the bar's start.
    const double max = std::log(1000000.0);
    // Bar group: floor at the lower range.
    EXPECT_DOUBLE_EQ(BarPosition(0.5, true, 1, max), 0);
    EXPECT_DOUBLE_EQ(BarPosition(5000000, true, 1, max), max);
    EXPECT_DOUBLE_EQ(BarPosition(1000, true, 1, max), std::log(1000.0));
    EXPECT_DOUBLE_EQ(BarPosition(20, true, 50, max), std::log(50.0));
    // Others: floor at 1, and never left of the bar's start.
    EXPECT_DOUBLE_EQ(BarPosition(1, false, 1, max), 0);
    EXPECT_DOUBLE_EQ(BarPosition(1.5, false, 1, max), std::log(1.5));
    EXPECT_DOUBLE_EQ(BarPosition(1.5, false, 10, max), std::log(10.0));
    EXPECT_DOUBLE_EQ(BarPosition(-3, false, 1, max), 0);
}
