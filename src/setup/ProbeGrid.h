#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

// The cell texts of the configuration grid: row 0 the captions, rows 1..64 one probe slot
// each (column 0 " 1" .. " 64"), and after a load or save a spare row 65 without a number.
// Columns 1..17 are the 17 lines of a "DIDU.CFG" block. The setup window renders this
// object and edits go into it; other parts read cells directly (column 13 above all), so
// they see an edit before the probe table is rebuilt.
class ProbeGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 18;   // columns 0..17
    static constexpr int FieldColumns = 17;  // columns 1..17, one file line each
    static constexpr int SlotRows = 64;      // rows 1..64 carry their slot number
    static constexpr int MaxRowCount = 66;   // rows 0..65

    enum Column : int {
        ColNumber = 0,
        ColType,            // "Typ"
        ColAddress,         // "Adresa"
        ColNormalPeriod,    // "Čas1 [s]"
        ColAlarmPeriod,     // "Čas2 [s]"
        ColUnit,            // "Jednotka"
        ColRangeMin,        // "MIN"
        ColRangeMax,        // "MAX"
        ColAlarm1,          // "Alarm 1"
        ColAlarm2,          // "Alarm 2"
        ColAlarm3,          // "Alarm 3"
        ColHidden,          // "-", zero width, carried through the file
        ColName,            // "Název sondy"
        ColConfiguration,   // "Konfigurace"
        ColConnection,      // "Zdroj / Port"
        ColActive,          // "Aktivní"
        ColEmailSignal,     // "E-mail/Signál"
        ColBackground,      // "Pozadi"
    };

    // Row 0 texts and design widths of the columns.
    static QString Caption(int column);
    static int WidthTwips(int column);

    // Items of the three drop-down editors: types, "ANO"/"NE", notification choices.
    static const QStringList& TypeList();
    static const QStringList& ActiveList();
    static const QStringList& NotificationList();

    // A fresh grid has its captions, 65 rows and the slot numbers, all cells empty.
    explicit ProbeGrid(QObject* parent = nullptr);

    int RowCount() const { return rowCount_; }
    // Rows dropped lose their texts; rows added come empty (1..MaxRowCount).
    void SetRowCount(int rows);

    // Outside the current rows and columns a cell reads as empty and takes no text.
    QString Cell(int row, int column) const;
    // A cell holds one line: the text is cut at its first line break, since each cell is
    // one line of "DIDU.CFG" and a break inside it would shift every block after it.
    void SetCell(int row, int column, const QString& text);
    static QString SingleLine(const QString& text);

    // Captions in row 0, numbers in column 0 of rows 1..64, 65 rows.
    void Prepare();
    // 65 rows; rows 1..64 keep their number and lose every other text.
    void ClearSetupGrid();

    // While a batch is open no per-cell signal goes out; closing it sends one reset, so a
    // view is not redrawn cell by cell while a whole file goes in or out.
    class Batch {
    public:
        explicit Batch(ProbeGrid& grid) : grid_(grid) { ++grid_.batchDepth_; }
        ~Batch() { if (--grid_.batchDepth_ == 0) emit grid_.reset(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        ProbeGrid& grid_;
    };

    // A row import that waits for another station's file holds the grid until it is back: no
    // edit, paste, delete, load or save may change or take the grid meanwhile, so the rows it
    // brings land in the row they were asked for and no saved file lacks them. The window
    // shows the hold by taking no input. One hold at a time: a second is never taken.
    class Hold {
    public:
        // why: what the grid waits for, said to whoever is refused meanwhile.
        Hold(ProbeGrid& grid, const QString& why);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    private:
        ProbeGrid& grid_;
    };
    bool Held() const { return !holdReason_.isEmpty(); }
    // Why the grid takes no change now; "" when it is not held.
    QString HoldReason() const { return holdReason_; }

signals:
    void cellChanged(int row, int column);
    void reset();  // row count or many cells changed
    void heldChanged(bool held);

private:
    void Changed(int row, int column);

    using Row = std::array<QString, ColumnCount>;
    std::array<Row, MaxRowCount> cells_{};
    int rowCount_ = 0;
    int batchDepth_ = 0;
    QString holdReason_;
};
