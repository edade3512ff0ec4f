#pragma once
#include <QAbstractTableModel>

class ArchiveGrid;

// Shows an ArchiveGrid in a table view: grid row 0 is the header, grid row r (from 1) is
// view row r - 1. Reset() after the grid changed underneath.
class ArchiveGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArchiveGridModel(ArchiveGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Reset();
    // After cells of grid rows top..bottom changed.
    void CellsChanged(int top, int left, int bottom, int right);

private:
    ArchiveGrid& grid_;
};
