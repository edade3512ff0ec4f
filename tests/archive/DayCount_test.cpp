/*
 * Checks that a day count and a date with time convert into each other both ways, and that the
 * count's text matches the date's own text.
 */
#include "archive/DayCount.h"
#include "common/DateTexts.h"
#include <gtest/gtest.h>

namespace {
TEST(DayCount, CountsDaysFromTheEndOf1899AndReadsBack) {
    // Day 0 is 1899-12-30 at midnight, so 1900-01-01 at noon is two whole days plus half a day:
    // 2.5.
    struct Case {
        QDateTime time;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(2013, 6, 18), QTime(10, 0)), 41443.0 + 10.0 / 24.0},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 46387.0 + 86399.0 / 86400.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(daycount::FromDateTime(c.time), c.days);
        EXPECT_EQ(daycount::ToDateTime(c.days), c.time);
        EXPECT_EQ(daycount::DateTimeText(c.days), datetexts::DateTime(c.time));
    }
    // A count that is not a number, or is far out of range, gives no valid date and no text.
    EXPECT_FALSE(daycount::ToDateTime(std::nan("")).isValid());
    EXPECT_EQ(daycount::DateTimeText(1e300), "");
}
}  // namespace
