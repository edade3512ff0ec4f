#include "archive/ui/ArchiveGridKeyForwarding.h"
#include "archive/ArchiveGrid.h"
#include "archive/ui/ArchiveGridModel.h"
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

GridCursor ArchiveViewCursor(const QTableView& view) {
    // The view's current cell follows the mouse dragging a selection and the keys extending
    // it with Shift; where the selection began is the corner of its block opposite that
    // cell. The grid keys take that beginning for the current cell (a paste starts there)
    // and the moved end for the far corner.
    const QModelIndex moved = view.currentIndex();
    GridCursor cursor;
    if (!moved.isValid()) return cursor;
    cursor.Row = cursor.RowSel = moved.row() + 1;
    cursor.Col = cursor.ColSel = moved.column();
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        if (!range.contains(moved)) continue;
        cursor.Row = (range.top() == moved.row() ? range.bottom() : range.top()) + 1;
        cursor.Col = range.left() == moved.column() ? range.right() : range.left();
        break;
    }
    return cursor;
}

bool ForwardArchiveGridKey(QTableView& view, ArchiveGridModel& model, ArchiveGrid& grid, QKeyEvent* event) {
    const GridKeyAction action = GridKeyActionFor(event->key(), event->modifiers());
    if (action == GridKeyAction::PassOn) return false;
    GridCursor cursor = ArchiveViewCursor(view);
    QClipboard* clipboard = QApplication::clipboard();
    const GridClipboard access{[clipboard] { return clipboard->text(); },
                               [clipboard](const QString& text) { clipboard->setText(text); }};
    HandleGridKey(grid, cursor, event->key(), event->modifiers(), access);
    if (action == GridKeyAction::Paste || action == GridKeyAction::Clear) {
        model.CellsChanged(0, 0, grid.Rows() - 1, grid.Cols() - 1);
        // A paste leaves the current cell where the pasted text ended.
        if (action == GridKeyAction::Paste) {
            const QModelIndex index = model.index(cursor.Row - 1, cursor.Col);
            if (index.isValid()) view.setCurrentIndex(index);
        }
    }
    return true;
}
