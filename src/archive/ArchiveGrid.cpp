/*
 * Holds the archive grid in three layers that Text checks in turn: cells written by SetText,
 * rectangles emptied by ClearCells, and column blocks read on demand from sources. Shrinking drops
 * whatever lies beyond the new edge so growing again shows it empty; widths and alignments follow
 * the column count.
 */
#include "archive/ArchiveGrid.h"
#include <algorithm>

namespace {
constexpr int DefaultColWidth = 1000;
}

void ArchiveGrid::Clear() {
    rows_ = 0;
    cols_ = 0;
    written_.clear();
    cleared_.clear();
    sources_.clear();
    widths_.clear();
    alignments_.clear();
    Captions.clear();
    Visible = false;
}

// Cells cut off by a smaller grid are gone: growing it again shows them empty.
void ArchiveGrid::DropWrittenOutside() {
    std::erase_if(written_, [this](const auto& cell) {
        // Key puts the row in the high 32 bits and the column in the low ones.
        const int row = int(cell.first >> 32);
        const int col = int(quint32(cell.first));
        return row >= rows_ || col >= cols_;
    });
    for (SourceBlock& block : sources_) {
        // Row 0 is the header, so a source reaches at most row rows_ - 1; the cut is never undone.
        block.rows = std::min(block.rows, rows_ - 1);
        block.cols = std::max(0, std::min(block.cols, cols_ - block.firstCol));
    }
    // A rectangle that only reaches past the edge stays; Text refuses cells outside first.
    std::erase_if(cleared_, [this](const Rect& r) { return r.top >= rows_ || r.left >= cols_; });
}

void ArchiveGrid::SetRows(int rows) {
    const int before = rows_;
    rows_ = rows < 0 ? 0 : rows;
    if (rows_ < before) DropWrittenOutside();
}

void ArchiveGrid::SetCols(int cols) {
    const int before = cols_;
    cols_ = cols < 0 ? 0 : cols;
    widths_.resize(std::size_t(cols_), DefaultColWidth);
    alignments_.resize(std::size_t(cols_), 0);
    if (cols_ < before) DropWrittenOutside();
}

QString ArchiveGrid::Text(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    if (!written_.empty())
        if (const auto found = written_.find(Key(row, col)); found != written_.end()) return found->second;
    // ClearCells erases written cells inside it and later SetText calls land on top, so writes
    // beat clears and clears beat sources.
    for (const Rect& r : cleared_)
        if (r.Holds(row, col)) return {};
    for (const SourceBlock& block : sources_)
        if (col >= block.firstCol && col < block.firstCol + block.cols)
            return row >= 1 && row <= block.rows ? block.source->Text(row, col - block.firstCol) : QString();
    return {};
}

bool ArchiveGrid::SetText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return false;
    written_[Key(row, col)] = text;
    return true;
}

void ArchiveGrid::ClearCells(int top, int left, int bottom, int right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    // Clamped to the grid: ClearCells(-5, 0, 99, 2) on a 10-row, 3-column grid records rows 0..9,
    // columns 0..2.
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, cols_ - 1);
    if (top > bottom || left > right) return;
    const Rect rect{top, left, bottom, right};
    std::erase_if(written_, [&rect](const auto& cell) {
        return rect.Holds(int(cell.first >> 32), int(quint32(cell.first)));
    });
    // A rectangle inside the new one says nothing more.
    std::erase_if(cleared_, [&rect](const Rect& r) {
        return rect.Holds(r.top, r.left) && rect.Holds(r.bottom, r.right);
    });
    cleared_.push_back(rect);
}

void ArchiveGrid::SetSource(int firstCol, int cols, std::shared_ptr<const ArchiveGridSource> source) {
    if (!source || firstCol < 0 || cols <= 0) return;
    // A source over columns that had one replaces it there.
    std::erase_if(sources_, [&](const SourceBlock& b) {
        return b.firstCol < firstCol + cols && firstCol < b.firstCol + b.cols;
    });
    SourceBlock block;
    block.firstCol = firstCol;
    // Capped to the grid as it is now; firstCol beyond cols_ gives a negative count that matches
    // no column.
    block.cols = std::min(cols, cols_ - firstCol);
    block.rows = std::min(source->RowCount(), rows_ - 1);
    block.source = std::move(source);
    sources_.push_back(std::move(block));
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
