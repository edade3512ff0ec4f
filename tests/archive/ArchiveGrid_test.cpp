#include "archive/ArchiveGrid.h"
#include <gtest/gtest.h>

namespace {

// Cells "r<row>c<col>" for rows 1..rows, counting what was asked of it.
class CountingSource final : public ArchiveGridSource {
public:
    explicit CountingSource(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    QString Text(int row, int col) const override {
        ++asked;
        return QStringLiteral("r%1c%2").arg(row).arg(col);
    }
    mutable int asked = 0;

private:
    int rows_;
};

// A grid of 6 rows and 5 columns: headers in row 0, columns 1..3 from a source of 4 rows.
struct SourceGrid {
    SourceGrid() {
        grid.SetCols(5);
        grid.SetRows(6);
        for (int c = 0; c < 5; ++c) grid.SetText(0, c, QStringLiteral("H%1").arg(c));
        source = std::make_shared<CountingSource>(4);
        grid.SetSource(1, 3, source);
    }
    ArchiveGrid grid;
    std::shared_ptr<CountingSource> source;
};

TEST(ArchiveGrid, SourceCellsReadAsTheSourceSaysUntilWrittenOrCleared) {
    SourceGrid g;
    ArchiveGrid& grid = g.grid;
    EXPECT_EQ(g.source->asked, 0);  // nothing is made before it is read

    grid.SetText(2, 2, QStringLiteral("typed"));
    grid.ClearCells(3, 0, 4, 1);
    grid.SetText(4, 1, QStringLiteral("after"));  // a write after the clear shows
    struct Case {
        int row, col;
        const char* text;
    } cases[] = {
        {0, 1, "H1"},     // the header row is written, never the source's
        {1, 1, "r1c0"},   // the block's first column is the source's column 0
        {4, 3, "r4c2"},
        {1, 0, ""},       // outside the block
        {1, 4, ""},
        {5, 2, ""},       // below the source's rows
        {2, 2, "typed"},  // written wins
        {3, 1, ""},       // cleared
        {3, 2, "r3c1"},   // beside the cleared rectangle
        {4, 1, "after"},
        {6, 1, ""},       // outside the grid
        {-1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.Text(c.row, c.col), QString::fromLatin1(c.text)) << c.row << "," << c.col;

    // A clear over a written cell empties it too.
    grid.ClearCells(0, 0, 5, 4);
    EXPECT_EQ(grid.Text(2, 2), "");
    EXPECT_EQ(grid.Text(0, 1), "");
    EXPECT_EQ(grid.Text(1, 1), "");
}

TEST(ArchiveGrid, CellsCutOffBySmallerGridComeBackEmpty) {
    SourceGrid g;
    ArchiveGrid& grid = g.grid;
    grid.SetText(3, 4, QStringLiteral("x"));
    grid.SetRows(2);
    EXPECT_FALSE(grid.SetText(3, 0, QStringLiteral("y")));
    grid.SetRows(6);
    EXPECT_EQ(grid.Text(1, 1), "r1c0");
    EXPECT_EQ(grid.Text(3, 1), "");
    EXPECT_EQ(grid.Text(3, 4), "");

    grid.SetCols(2);
    grid.SetCols(5);
    EXPECT_EQ(grid.Text(1, 1), "r1c0");
    EXPECT_EQ(grid.Text(1, 2), "");
    EXPECT_EQ(grid.Text(0, 3), "");

    grid.Clear();
    grid.SetCols(5);
    grid.SetRows(6);
    EXPECT_EQ(grid.Text(1, 1), "");
}

}  // namespace
