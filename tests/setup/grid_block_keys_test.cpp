/*
 * Tests block copy, paste and delete on the probe grid. SetUp writes "row/column" into rows 1 to
 * 64 and columns 1 to 17, so any moved or untouched value shows where it came from. Copy returns
 * tab- and newline-separated text. Paste takes an access level, the selection, an anchor cell and
 * the clipboard text. Paste and Delete return whether cells changed, the affected block and a
 * refusal text. The level decides which cells are forbidden, and any block touching one is refused
 * whole.
 */
#include "setup/GridBlockKeys.h"
#include "setup/GridEditing.h"
#include "setup/ProbeGrid.h"
#include <gtest/gtest.h>

namespace {

using Block = GridBlockKeys::Block;

class BlockKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 0 and column 0 are left as the grid has them: captions and slot numbers, as the
        // refusal test reads back.
        for (int r = 1; r <= 64; ++r)
            for (int c = 1; c <= 17; ++c) grid.SetCell(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
    }
    ProbeGrid grid;
    GridBlockKeys keys;
};

TEST_F(BlockKeysTest, CopiedBlockIsPastedFromOneCellInTheSameSize) {
    // A block is {row1, column1, row2, column2}.
    const QString text = keys.Copy(grid, {2, 9, 3, 11});  // 2 x 3 with the hidden column 11
    EXPECT_EQ(text, "2/9\t2/10\t2/11\n3/9\t3/10\t3/11");
    grid.SetCell(20, 8, "edited meanwhile");
    // A one-cell selection expands to the copied size. At (20, 8) the 2 x 3 block covers rows 20
    // to 21 and columns 8 to 10.
    const auto result = keys.Paste(grid, 1, {20, 8, 20, 8}, 20, 8, text);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.block.Bottom(), 21);
    EXPECT_EQ(result.block.Right(), 10);
    EXPECT_EQ(grid.Cell(20, 8), "2/9");
    EXPECT_EQ(grid.Cell(20, 10), "2/11");
    EXPECT_EQ(grid.Cell(21, 9), "3/10");
    // Column 11 lies past the pasted block's right edge of 10.
    EXPECT_EQ(grid.Cell(21, 11), "21/11");  // outside the block
    EXPECT_EQ(grid.Cell(22, 8), "22/8");
}

TEST_F(BlockKeysTest, OneColumnCopyFillsEverySelectedRowWithTheFirstLine) {
    keys.Copy(grid, {5, 12, 5, 12});
    // The copied block is one column wide, so each row of 10 to 19 gets the clipboard's first
    // line, and "zbytek" is dropped.
    const auto result = keys.Paste(grid, 2, {10, 12, 19, 12}, 10, 12, "Brána\nzbytek");
    EXPECT_TRUE(result.changed);
    for (int r = 10; r <= 19; ++r) EXPECT_EQ(grid.Cell(r, 12), QString::fromUtf8("Brána")) << r;
    EXPECT_EQ(grid.Cell(20, 12), "20/12");
}

TEST_F(BlockKeysTest, WiderCopyIntoSeveralSelectedCellsPastesNothing) {
    keys.Copy(grid, {1, 8, 1, 9});
    // A 1 x 2 copy does not fit a 3 x 1 selection, so nothing is pasted rather than a partial
    // fill.
    const auto result = keys.Paste(grid, 1, {10, 8, 12, 8}, 10, 8, "a\tb");
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(grid.Cell(10, 8), "10/8");
}

TEST_F(BlockKeysTest, PasteAtTheGridsEdgeStopsThere) {
    keys.Copy(grid, {1, 16, 3, 17});
    // Three clipboard lines at row 64, column 17 are clipped to the single cell left, so only "a"
    // lands and Bottom stays 64.
    const auto result = keys.Paste(grid, 1, {64, 17, 64, 17}, 64, 17, "a\tb\nc\td\ne\tf\n");
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(grid.Cell(64, 17), "a");
    EXPECT_EQ(result.block.Bottom(), 64);
}

TEST_F(BlockKeysTest, DeleteClearsSelectionMadeInAnyDirection) {
    // The reversed corners are normalised to rows 4 to 6 and columns 8 to 10.
    const auto result = keys.Delete(grid, 1, {6, 10, 4, 8});
    EXPECT_TRUE(result.changed);
    for (int r = 4; r <= 6; ++r)
        for (int c = 8; c <= 10; ++c) EXPECT_EQ(grid.Cell(r, c), "") << r << "," << c;
    EXPECT_EQ(grid.Cell(7, 8), "7/8");
}

TEST_F(BlockKeysTest, BlockTouchingAForbiddenCellIsRefusedWhole) {
    struct Case {
        const char* what;
        int level;
        Block block;
    } cases[] = {
        {"slot numbers", 1, {3, 0, 4, 1}},
        {"captions", 1, {0, 5, 1, 5}},
        {"address at level 2", 2, {3, 1, 3, 2}},
        {"connection at level 2", 2, {3, 13, 4, 14}},
        {"unit of a local row at level 2", 3, {3, 5, 3, 5}},
    };
    // Each case tries Delete, then a paste anchored at the block's top-left. Both must return the
    // same refusal text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto del = keys.Delete(grid, c.level, c.block);
        EXPECT_FALSE(del.changed);
        EXPECT_EQ(del.refusal, gridediting::RefusalText());
        keys.Copy(grid, c.block);
        const auto paste = keys.Paste(grid, c.level, {c.block.row1, c.block.column1, c.block.row1,
                                                      c.block.column1},
                                      c.block.row1, c.block.column1, "x\tx\nx\tx");
        EXPECT_FALSE(paste.changed);
        EXPECT_EQ(paste.refusal, gridediting::RefusalText());
    }
    // No case changed anything, not even cells of the block that were allowed at that level.
    EXPECT_EQ(grid.Cell(3, 2), "3/2");
    EXPECT_EQ(grid.Cell(3, 1), "3/1");
    EXPECT_EQ(grid.Cell(3, 0), " 3");
    EXPECT_EQ(grid.Cell(0, 5), "Jednotka");
    EXPECT_EQ(grid.Cell(4, 14), "4/14");
}

// A paste with a text that "DIDU.CFG" cannot store is refused whole, in the words of the
// text editor; only the first line of a one-column paste counts, as a cell keeps no more.
TEST_F(BlockKeysTest, PasteThatTheConfigFileCannotStoreIsRefusedWhole) {
    struct Case {
        const char* what;
        Block copied;
        Block selection;
        const char* clipboard;
        const char* refusal;
    } cases[] = {
        {"block with a served folder", {1, 13, 2, 14}, {5, 13, 5, 13},
         "S01 - FILE:K01\tFILE:/mnt/a\nS02\tFILE:/mnt/stanice-ñ",
         "Adresář /mnt/stanice-ñ má v názvu znaky ñ, které soubor DIDU.CFG nemůže uložit. "
         "Zvolte jiný adresář."},
        {"one column into several rows", {1, 12, 1, 12}, {5, 12, 8, 12}, "Sklad 漢\nB",
         "Text Sklad 漢 obsahuje znaky 漢, které soubor DIDU.CFG nemůže uložit. Zadejte jiný text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.Copy(grid, c.copied);
        const auto paste = keys.Paste(grid, 1, c.selection, c.selection.row1, c.selection.column1,
                                      QString::fromUtf8(c.clipboard));
        EXPECT_FALSE(paste.changed);
        EXPECT_EQ(paste.refusal, QString::fromUtf8(c.refusal));
        // Rows 5 to 8 and columns 12 to 14 cover every selection above, which shows that nothing
        // was partly written.
        for (int r = 5; r <= 8; ++r)
            for (int col = 12; col <= 14; ++col)
                EXPECT_EQ(grid.Cell(r, col), QStringLiteral("%1/%2").arg(r).arg(col));
    }
    // Only the first line is checked, so the second line's character does not cause a refusal.
    const auto paste = keys.Paste(grid, 1, {5, 12, 8, 12}, 5, 12, QString::fromUtf8("Sklad\n漢"));
    EXPECT_TRUE(paste.changed);
    EXPECT_EQ(paste.refusal, "");
    EXPECT_EQ(grid.Cell(8, 12), "Sklad");
}

TEST_F(BlockKeysTest, LevelTwoMayChangeLocalSettingsOfAServedRow) {
    // A "FILE:" path in column 14 marks row 7 as served. Level 2 may still clear its columns 3 to
    // 7.
    grid.SetCell(7, 14, "FILE:/mnt/other");
    const auto result = keys.Delete(grid, 2, {7, 3, 7, 7});
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(grid.Cell(7, 3), "");
}

}  // namespace
