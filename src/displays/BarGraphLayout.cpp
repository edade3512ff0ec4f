/*
 * Places each bar-graph row in a column and slot, gives its offset in twips, and sets whether the
 * scroll bar shows and its range.
 */
#include "displays/BarGraphLayout.h"
#include <cmath>

namespace bargraphlayout {

Layout LayoutRows(int count, int innerWidth, int innerHeight, bool previousScrollVisible) {
    Layout layout;
    layout.scrollVisible = previousScrollVisible;
    layout.panelHeight = count > 0 ? count * RowPitch : 0;
    // With no rows the panel is empty and the held scroll state is returned.
    if (count < 1) return layout;

    // The window's own comparisons are made in single precision.
    const float h = static_cast<float>(innerHeight);
    const float w = static_cast<float>(innerWidth);
    const float c = static_cast<float>(ColumnPitch);
    const int perColumn = static_cast<int>(std::floor(h / RowPitch));
    // Example: an inner size of 20000 x 2100 gives perColumn 3. Row 4 (bottom 2800) goes to column
    // 1, slot 1, at x 9065, y 0. Row 7 (bottom 4900) is past two heights in a window under three
    // pitches, so it stays in column 0 at y 4200 and shows the scroll bar.
    for (int i = 1; i <= count; ++i) {
        const float bottom = static_cast<float>(i) * RowPitch;
        RowPlace place;
        if (bottom <= h && 2 * c > w) {
            place = {0, i};
            layout.scrollVisible = false;
        } else if (bottom > h && 2 * h >= bottom && 2 * c <= w) {
            place = {1, i - perColumn};
            layout.scrollVisible = false;
        } else if (2 * h < bottom && 3 * c <= w) {
            place = {2, i - 2 * perColumn};
            layout.scrollVisible = false;
        } else {
            place = {0, i};
            layout.scrollVisible = true;
        }
        place.x = static_cast<int>(std::lround(static_cast<double>(ColumnPitch) * place.column));
        place.y = place.rowSlot * RowPitch - RowPitch;
        layout.rows.push_back(place);
    }
    // Each row overwrites scrollVisible, so the last row decides it, unless the panel fits the
    // height.
    if (layout.panelHeight > innerHeight) {
        layout.scrollMax = layout.panelHeight - innerHeight;
    } else {
        layout.scrollVisible = false;
    }
    return layout;
}

}  // namespace bargraphlayout
