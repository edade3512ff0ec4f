/*
 * Tests LayoutRows, which places count bar rows into columns by window width and height, and
 * BarGraphModel's change signals. Each placed row has a column and a row slot, with x =
 * ColumnPitch × column and y = (slot − 1) × RowPitch. The cases show RowPitch is 700: scrollMax is
 * count × 700 minus the height, never below 0, even when the scroll bar is hidden.
 */
#include "displays/BarGraphLayout.h"
#include "displays/BarGraphModel.h"
#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace bargraphlayout;

TEST(BarGraphLayout, ColumnsByWindowWidthAndHeight) {
    struct Case {
        const char* name;
        int count, width, height;
        std::vector<std::pair<int, int>> places;  // column, row slot of rows 1..
        bool scroll;
        int scrollMax;
    };
    // Seven rows at height 1400 give two rows per column (700 × 2 = 1400), and the last column
    // takes the overflow: its third row is slot 3.
    const Case cases[] = {
        {"design width, fits", 3, 10605, 8175, {{0, 1}, {0, 2}, {0, 3}}, false, 0},
        {"design width, too many", 3, 10605, 1400, {{0, 1}, {0, 2}, {0, 3}}, true, 700},
        // Exactly two pitches wide counts as two columns; a row ending at H stays in column 0.
        {"two columns", 4, 2 * ColumnPitch, 1400, {{0, 1}, {0, 2}, {1, 1}, {1, 2}}, false, 1400},
        {"three columns", 7, 3 * ColumnPitch, 1400,
         {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}}, false, 3500},
    };
    for (const Case& c : cases) {
        const Layout layout = LayoutRows(c.count, c.width, c.height, false);
        ASSERT_EQ(layout.rows.size(), c.places.size()) << c.name;
        for (size_t k = 0; k < c.places.size(); ++k) {
            EXPECT_EQ(layout.rows[k].column, c.places[k].first) << c.name << " row " << k + 1;
            EXPECT_EQ(layout.rows[k].rowSlot, c.places[k].second) << c.name << " row " << k + 1;
            EXPECT_EQ(layout.rows[k].x, ColumnPitch * c.places[k].first);
            EXPECT_EQ(layout.rows[k].y, (c.places[k].second - 1) * RowPitch);
        }
        EXPECT_EQ(layout.scrollVisible, c.scroll) << c.name;
        EXPECT_EQ(layout.scrollMax, c.scrollMax) << c.name;
    }
}

// Only the first four rows fill two slots in each of the two columns; from row 5 every row drops
// to column 0 at slot i. The scroll max is 40 × 700 − 1400 = 26600.
TEST(BarGraphLayout, FortyRowsInTwoNarrowColumnsFallBackToTheFirst) {
    const Layout layout = LayoutRows(40, 20000, 1400, false);
    EXPECT_EQ(layout.rows[1].column, 0);
    EXPECT_EQ(layout.rows[2].column, 1);
    EXPECT_EQ(layout.rows[3].rowSlot, 2);
    for (int i = 5; i <= 40; ++i) {
        EXPECT_EQ(layout.rows[size_t(i - 1)].column, 0);
        EXPECT_EQ(layout.rows[size_t(i - 1)].rowSlot, i);
    }
    EXPECT_TRUE(layout.scrollVisible);
    EXPECT_EQ(layout.scrollMax, 26600);
}

TEST(BarGraphLayout, NoRowsKeepsTheScrollBarAndAllRowsArePlaced) {
    // With no rows the last argument alone keeps the scroll bar visible.
    EXPECT_TRUE(LayoutRows(0, 10605, 8175, true).scrollVisible);
    EXPECT_EQ(LayoutRows(0, 10605, 8175, true).panelHeight, 0);
    const Layout full = LayoutRows(65, 10605, 8175, false);
    EXPECT_EQ(full.panelHeight, 45500);
    EXPECT_EQ(full.rows.size(), 65u);
}

TEST(BarGraphModel, SignalsOnlyRealChanges) {
    BarGraphModel model;
    QSignalSpy rows(&model, &BarGraphModel::rowChanged);
    QSignalSpy layout(&model, &BarGraphModel::layoutChanged);
    BarRow row;
    // A default row changes nothing and a repeat of the same row is silent. Setting slot 65 emits
    // no rowChanged either, so the count stays 1.
    model.SetRow(3, row);
    EXPECT_EQ(rows.count(), 0);
    row.ValueText = "1.00";
    model.SetRow(3, row);
    model.SetRow(3, row);
    model.SetRow(65, row);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(model.Row(3).ValueText, "1.00");
    model.SetShownSlots({});
    model.SetShownSlots({});
    EXPECT_EQ(layout.count(), 1);  // the first call announces the rows even when empty
    model.SetShownSlots({1, 3});
    EXPECT_EQ(layout.count(), 2);
    EXPECT_TRUE(model.IsShown(3));
    EXPECT_FALSE(model.IsShown(2));
}
