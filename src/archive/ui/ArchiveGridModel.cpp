/*
 * Presents an ArchiveGrid to a table view, reading it live on every call without copying: grid row
 * 0 feeds the horizontal headers and every view row is the grid row below it.
 */
#include "archive/ui/ArchiveGridModel.h"
#include "archive/ArchiveGrid.h"

ArchiveGridModel::ArchiveGridModel(ArchiveGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int ArchiveGridModel::rowCount(const QModelIndex& parent) const {
    // A grid holding only its header row gives 0 view rows; max keeps an empty grid from giving
    // -1.
    return parent.isValid() ? 0 : std::max(0, grid_.Rows() - 1);
}

int ArchiveGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.Cols(); }

QVariant ArchiveGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return grid_.Text(index.row() + 1, index.column());
    // Only columns whose alignment is 1 are left-aligned; any other value keeps the view's
    // default.
    if (role == Qt::TextAlignmentRole && grid_.ColAlignment(index.column()) == 1)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ArchiveGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return grid_.Text(0, section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ArchiveGridModel::Reset() {
    // With nothing done between the two calls, views drop everything and ask for counts and cells
    // again.
    beginResetModel();
    endResetModel();
}

void ArchiveGridModel::CellsChanged(int top, int left, int bottom, int right) {
    if (grid_.Rows() <= 1 || grid_.Cols() == 0) return;
    // Grid row 0 is the header, so CellsChanged(0, 0, 5, 3) signals view rows 0 to 4 and header
    // sections 0 to 3; with bottom 0 only the header signal is sent.
    top = std::max(top, 1);
    if (top <= bottom) emit dataChanged(index(top - 1, left), index(bottom - 1, right));
    emit headerDataChanged(Qt::Horizontal, left, right);
}
