/*
 * Checks the conversions between numbers and text: printing with a sign slot and a trailing blank,
 * reading the number a text begins with, parsing that takes a comma as the decimal mark, rounding
 * half to even into whole types of fixed range, whole numbers typed into a box with bounds, and a
 * mantissa with four decimals. Most tests run a table of cases through one call and stream the
 * input into the failure message.
 */
#include "common/Numbers.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace numbers;

// A positive value gets a blank where a minus would stand and a zero before the point is dropped.
// 0.0001 stays plain while 0.00001 turns to 1E-05. With single set, 12345678 keeps seven digits,
// 1.234568E+07, while a double keeps all fifteen.
TEST(Numbers, PrintNumberWritesBlanksAndShortestText) {
    struct Case { double value; bool single; const char* text; };
    const Case cases[] = {
        {5, false, " 5 "},        {-5, false, "-5 "},       {0, false, " 0 "},
        {0.5, false, " .5 "},     {-1.25, false, "-1.25 "}, {1e20, false, " 1E+20 "},
        {0.0001, false, " .0001 "}, {0.00001, false, " 1E-05 "}, {1500, false, " 1500 "},
        {0.1f, true, " .1 "},     {12345678.0, true, " 1.234568E+07 "},
        {123456789012345.0, false, " 123456789012345 "},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintNumber(c.value, c.single), QString(c.text)) << c.value;
}

// Only a point marks decimals, so "1,5" stops at the comma. Blanks between digits are passed over,
// "1 2" giving 12, and "1E" without exponent digits is just 1. "&HFFFF" reads as -1.
TEST(Numbers, LeadingNumberReadsWithPointOnly) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"  12.5abc", 12.5}, {"1,5", 1}, {"-3", -3}, {"", 0}, {"abc", 0}, {"1 2", 12},
        {"2.5e1", 25}, {"1E", 1}, {"&H10", 16}, {"&HFFFF", -1}, {"&O17", 15}, {" .5 ", 0.5},
        // More digits than 64 bits hold: the number stops before the digit that overflows.
        {"&H7FFFFFFFFFFFFFFF1", 9223372036854775807.0}, {"&H123456789ABCDEF01", 1311768467463790320.0},
        {"&O7777777777777777777777", 9223372036854775807.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(QString(c.text)), c.value) << c.text;
}

// The comma is written back into the caller's string as a point, and text with no number gives 0.
TEST(Numbers, ParseNumberAcceptsCommaAndRewritesText) {
    QString text = "1,5";
    EXPECT_FLOAT_EQ(ParseNumber(text), 1.5f);
    EXPECT_EQ(text, "1.5");
    EXPECT_FLOAT_EQ(ParseNumber(QString(" 2,5e1")), 25.0f);
    EXPECT_FLOAT_EQ(ParseNumber(QString("x")), 0.0f);
    EXPECT_TRUE(IsNumber(u" 3,25 "));
    EXPECT_FALSE(IsNumber(u"3x"));
}

// After rounding, 32767.5 becomes 32768, its even neighbour, so it no longer fits 16 bits, while
// 32767.4 rounds down and does.
TEST(Numbers, WholeNumbersRoundHalfToEvenAndCheckRange) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(ToInt16(32767.4).value(), 32767);
    EXPECT_FALSE(ToInt16(32767.5).has_value());
    EXPECT_FALSE(ToInt16(-32769).has_value());
    EXPECT_FALSE(ToInt16(NAN).has_value());
    EXPECT_EQ(ToByte(255).value(), 255);
    EXPECT_FALSE(ToByte(-1).has_value());
    EXPECT_EQ(ToInt32(-2147483648.0).value(), INT32_MIN);
    EXPECT_FALSE(ToInt32(2147483648.0).has_value());
    // 2^63 is the double nearest to the largest 64-bit number, and one beyond it.
    EXPECT_EQ(ToInt64(-9223372036854775808.0).value(), INT64_MIN);
    EXPECT_EQ(ToInt64(9223372036854774784.0).value(), 9223372036854774784);
    EXPECT_FALSE(ToInt64(9223372036854775808.0).has_value());
    EXPECT_FALSE(ToInt64(INFINITY).has_value());
    EXPECT_FALSE(ToInt64(NAN).has_value());
    EXPECT_EQ(ToInt32(2147483647.4).value(), INT32_MAX);
    EXPECT_EQ(ToInt64(1e18).value(), 1000000000000000000);
    EXPECT_FALSE(ToInt64(1e30).has_value());
    EXPECT_FALSE(ToInt64(-INFINITY).has_value());
}

// A box holds a whole number only when it begins with one: empty, "?" or a sign alone is
// none, not 0.
TEST(Numbers, TypedWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<int> whole;
    };
    // Halves round here too, 13.5 giving 14. A number past the bounds 0 to 255, or past any whole
    // type as 1E+300 is, gives none.
    const Case cases[] = {
        {"0", 0}, {"255", 255}, {" 12.5x", 12}, {"13.5", 14}, {"256", {}}, {"-1", {}},
        {"", {}}, {"?", {}}, {"-.", {}}, {"(-.=)", {}}, {"1E+300", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TypedWhole(QString::fromLatin1(c.text), 0, 255), c.whole) << c.text;
}

// Negative zero prints without its sign, and 99999.5 rounds to 10.0000, which is carried into
// 1.0000E+05.
TEST(Numbers, FormatExp4) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0.0000E+00"}, {-0.0, "0.0000E+00"}, {1, "1.0000E+00"}, {0.123456, "1.2346E-01"},
        {-2.5e-7, "-2.5000E-07"}, {1e100, "1.0000E+100"}, {99999.5, "1.0000E+05"}, {12345.65, "1.2346E+04"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatExp4(c.value), QString(c.text)) << c.value;
}
