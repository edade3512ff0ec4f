#pragma once
#include <QString>
#include <vector>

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

    // Cells outside the grid read as empty; writing one is refused (false).
    QString Text(int row, int col) const;
    bool SetText(int row, int col, const QString& text);

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int code);

    bool Visible = false;
    std::vector<Caption> Captions;

private:
    int rows_ = 0;
    int cols_ = 0;
    // Stored by column, so adding a block at the right end keeps the cells already written.
    std::vector<std::vector<QString>> columns_;
    std::vector<int> widths_;
    std::vector<int> alignments_;
};
