#pragma once
#include "archive/ArchiveGrid.h"
#include <QString>
#include <Qt>
#include <functional>

// The keys of the station's result grids (the archive grid, the radon probe's grid): copy
// and clear of the selected block, paste of tab- and line-separated text. Widgets forward
// the key and the selection; the clipboard is reached through the two functions given.

// The current cell and the far corner of the selection (Row, Col .. RowSel, ColSel).
struct GridCursor {
    int Row = 1;
    int Col = 0;
    int RowSel = 1;
    int ColSel = 0;
};

struct GridClipboard {
    std::function<QString()> Text;
    std::function<void(const QString&)> SetText;
};

enum class GridKeyAction { PassOn, Copy, Paste, Clear, Swallow };

// What a key going down in the grid does. "Ctrl" means Ctrl alone: Ctrl+Shift+C is no copy.
GridKeyAction GridKeyActionFor(int key, Qt::KeyboardModifiers modifiers);

// Cells of the selected block, TAB between the cells of a row, CR LF after every row. The
// block is the same whichever corner the selection was drawn from.
QString CopyGridBlock(const ArchiveGrid& grid, const GridCursor& cursor);
void ClearGridBlock(ArchiveGrid& grid, const GridCursor& cursor);

// Walks the text into the grid from the current cell, which keeps its text: TAB moves
// right (not past the last column), CR LF moves down to the start column (not past the
// last row) and empties the cell reached; a lone CR is dropped. The grid never grows: what
// does not fit runs together in the last cell. Moves the cursor to the cell reached.
void PasteIntoGrid(ArchiveGrid& grid, GridCursor& cursor, const QString& text);

// The whole key: acts and returns true when the grid must not see the key.
bool HandleGridKey(ArchiveGrid& grid, GridCursor& cursor, int key, Qt::KeyboardModifiers modifiers,
                   const GridClipboard& clipboard);
