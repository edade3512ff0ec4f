/*
 * Tests ProbeGrid. A fresh grid has 65 rows, with captions in row 0 and row numbers in column 0.
 * Reads outside the rows or columns give an empty string, and writes there are dropped.
 * ClearSetupGrid empties the data cells, restores numbers and captions, and shrinks the grid back
 * to 65 rows. Nested Batch objects turn a run of cell writes into one reset signal.
 */
#include "setup/ProbeGrid.h"
#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

TEST(ProbeGrid, FreshGridHasCaptionsNumbersAndEmptyCells) {
    ProbeGrid grid;
    // Row 0 holds the captions, and rows 1 to 64 hold one slot each.
    EXPECT_EQ(grid.RowCount(), 65);
    EXPECT_EQ(grid.Cell(0, 0), QString::fromUtf8(" č."));
    EXPECT_EQ(grid.Cell(0, ProbeGrid::ColNormalPeriod), QString::fromUtf8("Čas1 [s]"));
    EXPECT_EQ(grid.Cell(0, ProbeGrid::ColBackground), "Pozadi");
    EXPECT_EQ(grid.Cell(1, 0), " 1");
    EXPECT_EQ(grid.Cell(64, 0), " 64");
    EXPECT_EQ(grid.Cell(64, ProbeGrid::ColType), "");
    // The hidden column is given zero width.
    EXPECT_EQ(ProbeGrid::WidthTwips(ProbeGrid::ColHidden), 0);
    EXPECT_EQ(ProbeGrid::TypeList().size(), 24);
}

TEST(ProbeGrid, CellsOutsideTheRowsReadEmptyAndTakeNothing) {
    ProbeGrid grid;
    grid.SetCell(65, 1, "TRV3D");  // row 65 does not exist yet
    // Column 18 is past the last column, so this write is dropped too.
    grid.SetCell(1, 18, "x");
    EXPECT_EQ(grid.Cell(65, 1), "");
    EXPECT_EQ(grid.Cell(1, 18), "");
    EXPECT_EQ(grid.Cell(-1, 0), "");

    grid.SetRowCount(66);
    grid.SetCell(65, 1, "TRV3D");
    EXPECT_EQ(grid.Cell(65, 0), "");  // the spare row has no number
    EXPECT_EQ(grid.Cell(65, 1), "TRV3D");

    // Dropping the row drops its texts: it comes back empty.
    grid.ClearSetupGrid();
    // Clearing also drops every row past 65, whatever texts it held.
    EXPECT_EQ(grid.RowCount(), 65);
    grid.SetRowCount(66);
    EXPECT_EQ(grid.Cell(65, 1), "");
}

TEST(ProbeGrid, ClearKeepsNumbersAndCaptions) {
    ProbeGrid grid;
    // Column 0 holds the row number, and the clear writes " 3" back over this text.
    grid.SetCell(3, 0, "xx");
    grid.SetCell(3, 5, "uSv/h");
    grid.ClearSetupGrid();
    EXPECT_EQ(grid.Cell(3, 0), " 3");
    EXPECT_EQ(grid.Cell(3, 5), "");
    EXPECT_EQ(grid.Cell(0, 5), "Jednotka");
}

TEST(ProbeGrid, BatchSendsOneResetInsteadOfEveryCell) {
    ProbeGrid grid;
    QSignalSpy cells(&grid, &ProbeGrid::cellChanged);
    QSignalSpy resets(&grid, &ProbeGrid::reset);

    grid.SetCell(2, 3, "300");
    grid.SetCell(2, 3, "300");  // no change, no signal
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0][0].toInt(), 2);
    EXPECT_EQ(cells[0][1].toInt(), 3);

    {
        ProbeGrid::Batch outer(grid);
        // Only the end of the outermost Batch emits reset, and the writes inside it emit no
        // cellChanged.
        ProbeGrid::Batch inner(grid);
        for (int r = 1; r <= 64; ++r) grid.SetCell(r, 1, "TRV3D");
    }
    EXPECT_EQ(cells.size(), 1);
    EXPECT_EQ(resets.size(), 1);
}

}  // namespace
