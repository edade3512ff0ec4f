#pragma once
#include <QString>
#include <algorithm>

class ProbeGrid;

// Copy, paste and delete on blocks of cells of the configuration grid. The window hands
// over the selection and the clipboard's text; the clipboard itself stays in the window.
//
// Paste and delete obey the same rights as the editors: a block that touches a cell the
// access level may not change (column 0 and row 0 always) is refused whole, and so is a
// paste with a text that "DIDU.CFG" could not store (gridediting::StorageRefusal), and
// either while a row import holds the grid.
class GridBlockKeys {
public:
    // A block of cells; corners in any order.
    struct Block {
        int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
        int Top() const { return std::min(row1, row2); }
        int Bottom() const { return std::max(row1, row2); }
        int Left() const { return std::min(column1, column2); }
        int Right() const { return std::max(column1, column2); }
        bool SingleCell() const { return row1 == row2 && column1 == column2; }
    };

    // What a paste or delete did.
    struct Result {
        bool changed = false;
        QString refusal;  // why nothing was changed: a cell forbidden, a text unstorable, the grid held
        Block block;      // the cells a paste covered (the selection to show afterwards)
    };

    // Ctrl+C: the selection's text (cells by tabs, rows by line breaks); remembers the
    // block's size for the next paste.
    QString Copy(const ProbeGrid& grid, const Block& selection);

    // Ctrl+V. One cell selected: the block of the last copy's size from that cell takes the
    // clipboard's cells. More cells and a one-column last copy: every selected row of the
    // current column takes the clipboard's first line. More cells and a wider copy: nothing.
    Result Paste(ProbeGrid& grid, int accessLevel, const Block& selection, int currentRow,
                 int currentColumn, const QString& clipboard) const;

    // Delete: every selected cell becomes empty.
    Result Delete(ProbeGrid& grid, int accessLevel, const Block& selection) const;

    int CopiedRows() const { return copiedRows_; }
    int CopiedColumns() const { return copiedColumns_; }

private:
    int copiedRows_ = 1;
    int copiedColumns_ = 1;
};
