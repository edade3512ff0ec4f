#pragma once
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

// Cells of a block of grid columns made when they are read: a query's hundred thousands
// of rows formatted up front cost seconds and most of its memory, while a window shows a
// screenful and an export writes each cell once.
class ArchiveGridSource {
public:
    virtual ~ArchiveGridSource() = default;
    // Grid rows 1..RowCount() have cells here.
    virtual int RowCount() const = 0;
    // The text of grid row `row` (from 1) in the block's column `col` (from 0).
    virtual QString Text(int row, int col) const = 0;
};

// The archive window's grid as plain data: row 0 holds the headers, each ticked probe owns
// a block of adjacent columns; the caption labels stand above the blocks. The archive
// window renders it; the query and the export read and write it.
class ArchiveGrid {
public:
    struct Caption {
        int Left = 0;   // twips
        int Width = 0;  // twips
        QString Text;
    };

    void Clear();  // no rows, no columns, no captions, hidden

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void SetRows(int rows);
    void SetCols(int cols);

    // Cells outside the grid read as empty; writing one is refused (false). A written cell
    // reads as written, whatever a source says for it.
    QString Text(int row, int col) const;
    bool SetText(int row, int col, const QString& text);
    // Empties the cells of rows top..bottom and columns left..right within the grid, at the
    // cost of one rectangle however large.
    void ClearCells(int top, int left, int bottom, int right);

    // Columns firstCol.. firstCol + cols - 1 of rows 1..source.RowCount() read from the
    // source (cells beyond the grid's rows and columns stay out of it).
    void SetSource(int firstCol, int cols, std::shared_ptr<const ArchiveGridSource> source);

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int code);

    bool Visible = false;
    std::vector<Caption> Captions;

private:
    struct SourceBlock {
        int firstCol = 0;
        int cols = 0;
        int rows = 0;  // rows 1..rows; a grid cut shorter cuts it for good
        std::shared_ptr<const ArchiveGridSource> source;
    };
    struct Rect {
        int top, left, bottom, right;
        bool Holds(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    };
    static qint64 Key(int row, int col) { return (qint64(row) << 32) | quint32(col); }
    void DropWrittenOutside();

    int rows_ = 0;
    int cols_ = 0;
    std::unordered_map<qint64, QString> written_;
    std::vector<Rect> cleared_;
    std::vector<SourceBlock> sources_;
    std::vector<int> widths_;
    std::vector<int> alignments_;
};
