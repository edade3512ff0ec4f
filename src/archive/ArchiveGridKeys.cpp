/*
 * Turns key presses in the archive grid into copy, paste, clear or swallow and carries them out on
 * an ArchiveGrid through a GridCursor whose two corners may lie either way round. HandleGridKey is
 * the entry; the clipboard is reached only through GridClipboard's callbacks, either of which may
 * be empty.
 */
#include "archive/ArchiveGridKeys.h"
#include <algorithm>

namespace {
struct Block {
    int top, left, bottom, right;
};

Block BlockOf(const GridCursor& c) {
    return {std::min(c.Row, c.RowSel), std::min(c.Col, c.ColSel), std::max(c.Row, c.RowSel),
            std::max(c.Col, c.ColSel)};
}

// Shift, Ctrl and Alt as the grid's key events count them; the keypad flag is no shift key.
Qt::KeyboardModifiers ShiftKeys(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}
}  // namespace

GridKeyAction GridKeyActionFor(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers shift = ShiftKeys(modifiers);
    // Ctrl with neither Shift nor Alt, so Ctrl+Shift+C passes on.
    const bool ctrlAlone = shift == Qt::ControlModifier;
    if (ctrlAlone && key == Qt::Key_C) return GridKeyAction::Copy;
    if (ctrlAlone && key == Qt::Key_V) return GridKeyAction::Paste;
    if (ctrlAlone && key == Qt::Key_X) return GridKeyAction::Swallow;
    // Enter is swallowed with any modifiers but Ctrl alone; Delete below clears with any.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrlAlone) return GridKeyAction::Swallow;
    if (key == Qt::Key_Delete) return GridKeyAction::Clear;
    if (ctrlAlone && key == Qt::Key_Tab) return GridKeyAction::Swallow;
    return GridKeyAction::PassOn;
}

QString CopyGridBlock(const ArchiveGrid& grid, const GridCursor& cursor) {
    const Block b = BlockOf(cursor);
    QString text;
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left; c <= b.right; ++c) {
            text += grid.Text(r, c);
            // TAB between cells only, CR LF after every row, the last included.
            if (c != b.right) text += u'\t';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void ClearGridBlock(ArchiveGrid& grid, const GridCursor& cursor) {
    const Block b = BlockOf(cursor);
    grid.ClearCells(b.top, b.left, b.bottom, b.right);
}

// Works character by character: TAB moves right and empties that cell, CR LF returns to the start
// column one row down and empties it, and other characters, a lone LF included, are appended; a
// lone CR is dropped. Pasting a, TAB, b at an empty cell (1,0) leaves a there and b in (1,1).
void PasteIntoGrid(ArchiveGrid& grid, GridCursor& cursor, const QString& text) {
    const int startCol = cursor.Col;
    int row = cursor.Row;
    int col = cursor.Col;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\t') {
            // At the last column a TAB is dropped and the next text joins the same cell.
            if (col < grid.Cols() - 1) {
                ++col;
                grid.SetText(row, col, QString());
            }
        } else if (ch == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                if (row < grid.Rows() - 1) {
                    ++row;
                    col = startCol;
                }
                // At the last row the cell is still emptied, so the next line overwrites it.
                grid.SetText(row, col, QString());
                ++i;
            }
        } else {
            grid.SetText(row, col, grid.Text(row, col) + ch);
        }
    }
    // The selection collapses to the last cell reached.
    cursor.Row = cursor.RowSel = row;
    cursor.Col = cursor.ColSel = col;
}

bool HandleGridKey(ArchiveGrid& grid, GridCursor& cursor, int key, Qt::KeyboardModifiers modifiers,
                   const GridClipboard& clipboard) {
    switch (GridKeyActionFor(key, modifiers)) {
    case GridKeyAction::PassOn:
        return false;
    case GridKeyAction::Copy:
        if (clipboard.SetText) {
            clipboard.SetText(QString());
            clipboard.SetText(CopyGridBlock(grid, cursor));
        }
        return true;
    case GridKeyAction::Paste:
        if (clipboard.Text) PasteIntoGrid(grid, cursor, clipboard.Text());
        return true;
    case GridKeyAction::Clear:
        ClearGridBlock(grid, cursor);
        return true;
    case GridKeyAction::Swallow:
        return true;
    }
    return false;
}
