/*
 * Presents a ProbeGrid to Qt views as a flat table, reading every text from the grid on demand and
 * keeping no copy. The grid's cellChanged becomes a dataChanged for that cell, plus a header
 * change when the cell is in row 0 or column 0, since those cells are also the headers. The grid's
 * reset becomes a model reset. No cell carries an editable flag.
 */
#include "setup/ProbeGridModel.h"
#include "setup/ProbeGrid.h"

ProbeGridModel::ProbeGridModel(ProbeGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    // Row 0 and column 0 are also the header texts, so their edits must refresh the headers too.
    connect(&grid_, &ProbeGrid::cellChanged, this, [this](int row, int column) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
        if (row == 0) emit headerDataChanged(Qt::Horizontal, column, column);
        if (column == 0) emit headerDataChanged(Qt::Vertical, row, row);
    });
    // The grid has already changed when reset arrives, so an empty begin/end pair is enough to
    // make views ask for everything again.
    connect(&grid_, &ProbeGrid::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ProbeGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount();
}

int ProbeGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ProbeGrid::ColumnCount;
}

QVariant ProbeGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return grid_.Cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ProbeGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const bool across = orientation == Qt::Horizontal;
    // Vertical sections run to RowCount minus 1, horizontal ones to 17.
    if (section < 0 || section >= (across ? columnCount() : rowCount())) return {};
    switch (role) {
    case Qt::DisplayRole:
        // Row 0 gives the column headers and column 0 the row headers.
        return across ? grid_.Cell(0, section) : grid_.Cell(section, 0);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags ProbeGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Caption and slot-number cells cannot be selected; no cell gets ItemIsEditable.
    return IsFixed(index) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
