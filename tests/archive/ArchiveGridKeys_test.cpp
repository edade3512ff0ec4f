/*
 * Checks HandleGridKey, the archive grid's key handler. It takes a grid, a cursor with a current
 * cell and an anchor, a key with modifiers, and a pair of clipboard callbacks. It copies, pastes
 * or clears, and returns whether it consumed the key. Make and Read convert between nested string
 * tables and an ArchiveGrid, and each table case records the clipboard, the cells and the cursor
 * before and after one key.
 */
#include "archive/ArchiveGridKeys.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
using Cells = std::vector<std::vector<QString>>;

// The column count is taken from the first row, so every row of the table must be at least that
// long.
ArchiveGrid Make(const Cells& cells) {
    ArchiveGrid grid;
    grid.SetRows(int(cells.size()));
    grid.SetCols(cells.empty() ? 0 : int(cells[0].size()));
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) grid.SetText(r, c, cells[std::size_t(r)][std::size_t(c)]);
    return grid;
}

// Reads every cell back, so a case compares the whole grid, including cells a paste or clear must
// leave alone.
Cells Read(const ArchiveGrid& grid) {
    Cells cells(std::size_t(grid.Rows()), std::vector<QString>(std::size_t(grid.Cols())));
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) cells[std::size_t(r)][std::size_t(c)] = grid.Text(r, c);
    return cells;
}

// One key in a grid: what the clipboard holds afterwards, the cells and the cursor.
struct KeyCase {
    const char* name;
    Cells before;
    // Row and Col come first and are the fields checked afterwards. The cases show that the copied
    // or cleared block is the rectangle between both corners, in either order.
    GridCursor cursor;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString clipboardBefore;
    bool consumed;
    QString clipboardAfter;
    Cells after;
    int rowAfter, colAfter;
};

// Row 0 holds headers; the two empty rows below give a paste room to move.
const Cells Empty3x3{{"h0", "h1", "h2"}, {"", "", ""}, {"", "", ""}};

TEST(ArchiveGridKeys, KeysActOnTheGridAsTheStationsGridsDo) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // A paste appends to the starting cell, moves one column on each tab and one row on each CR
    // LF. Past the last column further fields run into the same cell; past the last row each
    // further line lands in the last row, leaving only the final line there. Ctrl+X, Enter and
    // Ctrl+Tab are swallowed with no change, while unhandled keys and Ctrl+Shift+C return false.
    const KeyCase cases[] = {
        {"one cell copies with CR LF", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_C, ctrl, "old", true, "12\r\n",
         {{"h"}, {"12"}}, 1, 0},
        {"2 x 2 block", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, {1, 0, 2, 1}, Qt::Key_C, ctrl, "", true,
         "a\tb\r\nc\td\r\n", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, 1, 0},
        {"block drawn from its far corner copies the same", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, {2, 1, 1, 0},
         Qt::Key_C, ctrl, "", true, "a\tb\r\nc\td\r\n", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, 2, 1},
        {"Ctrl+Shift+C is no copy", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_C, ctrl | Qt::ShiftModifier, "old",
         false, "old", {{"h"}, {"12"}}, 1, 0},
        {"paste walks tabs and lines", Empty3x3, {1, 1, 1, 1}, Qt::Key_V, ctrl, "1\t2\r\n3", true,
         "1\t2\r\n3", {{"h0", "h1", "h2"}, {"", "1", "2"}, {"", "3", ""}}, 2, 1},
        {"paste appends to the starting cell", {{"h"}, {"ab"}}, {1, 0, 1, 0}, Qt::Key_V, ctrl, "x", true, "x",
         {{"h"}, {"abx"}}, 1, 0},
        {"three fields at the last column run together", Empty3x3, {1, 2, 1, 2}, Qt::Key_V, ctrl, "p\tq\tr", true,
         "p\tq\tr", {{"h0", "h1", "h2"}, {"", "", "pqr"}, {"", "", ""}}, 1, 2},
        {"paste below the last row gathers in it", Empty3x3, {2, 0, 2, 0}, Qt::Key_V, ctrl, "a\r\nb\r\nc", true,
         "a\r\nb\r\nc", {{"h0", "h1", "h2"}, {"", "", ""}, {"c", "", ""}}, 2, 0},
        {"a lone CR is dropped, a lone LF kept", {{"h"}, {""}}, {1, 0, 1, 0}, Qt::Key_V, ctrl, "a\rb\nc", true,
         "a\rb\nc", {{"h"}, {"ab\nc"}}, 1, 0},
        {"Ctrl+X does nothing", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_X, ctrl, "old", true, "old",
         {{"h"}, {"12"}}, 1, 0},
        {"Enter does nothing", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_Return, Qt::NoModifier, "old", true, "old",
         {{"h"}, {"12"}}, 1, 0},
        {"Enter with Shift does nothing", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_Enter, Qt::ShiftModifier, "old",
         true, "old", {{"h"}, {"12"}}, 1, 0},
        {"Ctrl+Tab does nothing", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_Tab, ctrl, "old", true, "old",
         {{"h"}, {"12"}}, 1, 0},
        {"Delete with Shift clears the block", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, {2, 1, 1, 1}, Qt::Key_Delete,
         Qt::ShiftModifier, "old", true, "old", {{"h", "h"}, {"a", ""}, {"c", ""}}, 2, 1},
        {"Delete with Ctrl clears too", {{"h", "h"}, {"a", "b"}}, {1, 1, 1, 0}, Qt::Key_Delete, ctrl, "", true, "",
         {{"h", "h"}, {"", ""}}, 1, 1},
        {"other keys reach the grid", {{"h"}, {"12"}}, {1, 0, 1, 0}, Qt::Key_A, Qt::NoModifier, "old", false,
         "old", {{"h"}, {"12"}}, 1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveGrid grid = Make(c.before);
        GridCursor cursor = c.cursor;
        QString clipboard = c.clipboardBefore;
        // The clipboard is a local string behind two lambdas, so the test sees exactly what a copy
        // wrote and what a paste read.
        const GridClipboard access{[&] { return clipboard; }, [&](const QString& t) { clipboard = t; }};
        EXPECT_EQ(HandleGridKey(grid, cursor, c.key, c.modifiers, access), c.consumed);
        EXPECT_EQ(clipboard, c.clipboardAfter);
        EXPECT_EQ(Read(grid), c.after);
        EXPECT_EQ(cursor.Row, c.rowAfter);
        EXPECT_EQ(cursor.Col, c.colAfter);
    }
}
}  // namespace
