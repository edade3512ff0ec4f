#include "archive/ArchiveGrid.h"

namespace {
constexpr int DefaultColWidth = 1000;
}

void ArchiveGrid::Clear() {
    rows_ = 0;
    cols_ = 0;
    columns_.clear();
    widths_.clear();
    alignments_.clear();
    Captions.clear();
    Visible = false;
}

void ArchiveGrid::SetRows(int rows) {
    rows_ = rows < 0 ? 0 : rows;
    for (auto& column : columns_) column.resize(std::size_t(rows_));
}

void ArchiveGrid::SetCols(int cols) {
    cols_ = cols < 0 ? 0 : cols;
    columns_.resize(std::size_t(cols_), std::vector<QString>(std::size_t(rows_)));
    widths_.resize(std::size_t(cols_), DefaultColWidth);
    alignments_.resize(std::size_t(cols_), 0);
}

QString ArchiveGrid::Text(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    return columns_[std::size_t(col)][std::size_t(row)];
}

bool ArchiveGrid::SetText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return false;
    columns_[std::size_t(col)][std::size_t(row)] = text;
    return true;
}

int ArchiveGrid::ColWidth(int col) const {
    return col >= 0 && col < cols_ ? widths_[std::size_t(col)] : 0;
}

void ArchiveGrid::SetColWidth(int col, int twips) {
    if (col >= 0 && col < cols_) widths_[std::size_t(col)] = twips;
}

int ArchiveGrid::ColAlignment(int col) const {
    return col >= 0 && col < cols_ ? alignments_[std::size_t(col)] : 0;
}

void ArchiveGrid::SetColAlignment(int col, int code) {
    if (col >= 0 && col < cols_) alignments_[std::size_t(col)] = code;
}
