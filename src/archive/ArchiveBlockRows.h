#pragma once
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveRowValues.h"
#include <vector>

// A probe's block of the archive grid as its stored records: the cells are made from them
// when shown, exported or copied, with the texts the conversion gives.
class ArchiveBlockRows final : public ArchiveGridSource {
public:
    ArchiveBlockRows(RowContext context, std::vector<StoredRow> rows)
        : context_(std::move(context)), rows_(std::move(rows)) {}

    int RowCount() const override { return int(rows_.size()); }
    QString Text(int row, int col) const override {
        if (row < 1 || row > RowCount()) return {};
        return ArchiveCellText(rows_[std::size_t(row - 1)], context_, row, col).value_or(QString());
    }

private:
    RowContext context_;
    std::vector<StoredRow> rows_;
};
