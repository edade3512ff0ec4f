/*
 * Turns the copy, paste and delete keys into changes of a ProbeGrid. Copy writes the selected
 * cells as tab- and line-separated text and remembers the block's height and width. Paste uses
 * that size to shape the block it fills from a single selected cell. Paste and Delete first check
 * the grid's hold, then the rights to every cell of the cut block, and for Paste whether each text
 * can be stored. They change nothing unless all of these pass.
 */
#include "setup/GridBlockKeys.h"
#include "setup/GridEditing.h"
#include "setup/ProbeGrid.h"
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// Every cell of the block the level may change; the block is cut to the grid first.
bool MayChangeBlock(const ProbeGrid& grid, int accessLevel, const GridBlockKeys::Block& b) {
    for (int r = b.Top(); r <= b.Bottom(); ++r)
        for (int c = b.Left(); c <= b.Right(); ++c)
            if (!gridediting::MayEdit(grid, accessLevel, r, c)) return false;
    return true;
}

// Only the bottom and right edges are lowered to the grid, and the corners come out ordered. With
// 66 rows, {3, 5, 70, 5} becomes {3, 5, 65, 5}. A top already past the last row stays past it, and
// MayChangeBlock then refuses the block because MayEdit rejects rows outside the grid.
GridBlockKeys::Block CutToGrid(const ProbeGrid& grid, GridBlockKeys::Block b) {
    b = {b.Top(), b.Left(), std::min(b.Bottom(), grid.RowCount() - 1),
         std::min(b.Right(), ProbeGrid::ColumnCount - 1)};
    return b;
}

QStringList ClipboardRows(const QString& text) {
    // Any of CR LF, CR or LF ends a row. "a<tab>b CR LF c CR LF" gives the rows "a<tab>b" and "c"
    // once the empty piece after the final break is dropped. An empty clipboard stays one empty
    // row.
    QStringList rows = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (rows.size() > 1 && rows.back().isEmpty()) rows.removeLast();  // the final line break
    return rows;
}

struct CellText {
    int row = 0;
    int column = 0;
    QString text;
};

// The clipboard's cells (tabs and line breaks between them) that fall into the block, from
// its top left corner.
QList<CellText> ClipboardCells(const GridBlockKeys::Block& block, const QString& clipboard) {
    QList<CellText> cells;
    const QStringList rows = ClipboardRows(clipboard);
    // Clipboard rows and columns beyond the block are dropped. Block cells the clipboard does not
    // reach are not listed, so they keep their text.
    for (int i = 0; i < rows.size() && block.Top() + i <= block.Bottom(); ++i) {
        const QStringList texts = rows[i].split(u'\t');
        for (int j = 0; j < texts.size() && block.Left() + j <= block.Right(); ++j)
            cells.append({block.Top() + i, block.Left() + j, texts[j]});
    }
    return cells;
}

}  // namespace

QString GridBlockKeys::Copy(const ProbeGrid& grid, const Block& selection) {
    // Set on every copy, so the next single-cell Paste covers a block of this size whatever text
    // the clipboard then holds.
    copiedRows_ = selection.Bottom() - selection.Top() + 1;
    copiedColumns_ = selection.Right() - selection.Left() + 1;
    QStringList rows;
    for (int r = selection.Top(); r <= selection.Bottom(); ++r) {
        QStringList cells;
        for (int c = selection.Left(); c <= selection.Right(); ++c) cells << grid.Cell(r, c);
        rows << cells.join(u'\t');
    }
    return rows.join(u'\n');
}

GridBlockKeys::Result GridBlockKeys::Paste(ProbeGrid& grid, int accessLevel,
                                           const Block& selection, int currentRow,
                                           int currentColumn, const QString& clipboard) const {
    Result result;
    result.refusal = grid.HoldReason();
    if (!result.refusal.isEmpty()) return result;
    QList<CellText> cells;
    if (selection.SingleCell()) {
        result.block = CutToGrid(grid, {currentRow, currentColumn, currentRow + copiedRows_ - 1,
                                        currentColumn + copiedColumns_ - 1});
        cells = ClipboardCells(result.block, clipboard);
    } else {
        // A multi-cell selection after a copy wider than one column returns with changed false and
        // an empty refusal.
        if (copiedColumns_ != 1) return result;
        result.block =
            CutToGrid(grid, {selection.Top(), currentColumn, selection.Bottom(), currentColumn});
        // Each row gets the whole clipboard text; the storage check below judges only its first
        // line.
        for (int r = result.block.Top(); r <= result.block.Bottom(); ++r)
            cells.append({r, currentColumn, clipboard});  // a cell keeps the first line only
    }
    if (!MayChangeBlock(grid, accessLevel, result.block)) {
        result.refusal = gridediting::RefusalText();
        return result;
    }
    // Nothing is pasted unless all of it can be stored.
    for (const CellText& cell : cells) {
        result.refusal = gridediting::StorageRefusal(cell.column, cell.text);
        if (!result.refusal.isEmpty()) return result;
    }
    // Reached only after every check passed, so the grid is changed in full or not at all.
    ProbeGrid::Batch batch(grid);
    for (const CellText& cell : cells) grid.SetCell(cell.row, cell.column, cell.text);
    result.changed = true;
    return result;
}

GridBlockKeys::Result GridBlockKeys::Delete(ProbeGrid& grid, int accessLevel,
                                            const Block& selection) const {
    Result result;
    result.refusal = grid.HoldReason();
    if (!result.refusal.isEmpty()) return result;
    result.block = CutToGrid(grid, selection);
    if (!MayChangeBlock(grid, accessLevel, result.block)) {
        result.refusal = gridediting::RefusalText();
        return result;
    }
    ProbeGrid::Batch batch(grid);
    for (int r = result.block.Top(); r <= result.block.Bottom(); ++r)
        for (int c = result.block.Left(); c <= result.block.Right(); ++c) grid.SetCell(r, c, {});
    result.changed = true;
    return result;
}
