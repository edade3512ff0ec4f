#pragma once
#include <vector>

// Where the rows of the bar-graph window go, in twips (1/1440 inch, 15 per pixel). Rows
// fill one column; a window two column pitches wide takes the rows that do not fit into a
// second column, one three pitches wide into a third; rows that fit nowhere stay in the
// first column below the others and the scroll bar is shown.
namespace bargraphlayout {

constexpr int RowPitch = 700;
constexpr int UnitLeft = 7320;
constexpr int UnitWidth = 1245;
constexpr int ColumnPitch = UnitLeft + UnitWidth + 500;  // 9065
constexpr int MarkStart = 240;
constexpr int ScrollWidth = 375;

struct RowPlace {
    int column = 0;   // 0..2
    int rowSlot = 1;  // 1-based position within its column
    int x = 0;        // offset of the row from the panel's top left
    int y = 0;
};

struct Layout {
    std::vector<RowPlace> rows;  // one per row position 1..count
    int panelHeight = 0;         // count x RowPitch
    bool scrollVisible = false;
    int scrollMax = 0;           // scroll range 0..scrollMax
};

// count rows in a window of the given inner size. previousScrollVisible is kept when there
// are no rows.
Layout LayoutRows(int count, int innerWidth, int innerHeight, bool previousScrollVisible);

}  // namespace bargraphlayout
