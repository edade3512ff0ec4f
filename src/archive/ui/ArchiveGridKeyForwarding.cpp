#include "archive/ui/ArchiveGridKeyForwarding.h"
#include "archive/ArchiveGrid.h"
#include "archive/ui/ArchiveGridModel.h"
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

GridCursor ArchiveViewCursor(const QTableView& view) {
    const QModelIndex current = view.currentIndex();
    GridCursor cursor;
    if (!current.isValid()) return cursor;
    cursor.Row = cursor.RowSel = current.row() + 1;
    cursor.Col = cursor.ColSel = current.column();
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        if (!range.contains(current)) continue;
        cursor.RowSel = (range.top() == current.row() ? range.bottom() : range.top()) + 1;
        cursor.ColSel = range.left() == current.column() ? range.right() : range.left();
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
        // A paste moves the current cell to where the pasted block begins.
        if (action == GridKeyAction::Paste) {
            const QModelIndex index = model.index(cursor.Row - 1, cursor.Col);
            if (index.isValid()) view.setCurrentIndex(index);
        }
    }
    return true;
}
