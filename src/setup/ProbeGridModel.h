#pragma once
#include <QAbstractTableModel>

class ProbeGrid;

// The configuration grid as a table for a view: every cell of ProbeGrid. Row 0 (captions)
// and column 0 (slot numbers) are also the headers, so a view can keep them in sight while
// it scrolls. Nothing is editable through the view:
// cells change only through the grid's editors, the block keys and the row import.
class ProbeGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ProbeGridModel(ProbeGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static bool IsFixed(const QModelIndex& index) { return index.row() == 0 || index.column() == 0; }

private:
    ProbeGrid& grid_;
};
