/*
 * Keeps the texts of a fixed 66 by 18 cell array, of which the first RowCount rows are in use,
 * with row 0 filled from a constant caption table kept in column order. Every write goes through
 * SetCell, which cuts the text at its first line break and reports the cell through Changed.
 * Changed sends cellChanged only while no Batch is open; the outermost Batch sends one reset when
 * it closes. Prepare and ClearSetupGrid each open a batch, so refilling all 65 rows costs one
 * reset. Hold keeps a reason text, and Held() is true only while that text is not empty.
 */
#include "setup/ProbeGrid.h"
#include <algorithm>

namespace {

struct ColumnLayout {
    const char16_t* caption;
    int widthTwips;
};

// One entry per Column value, in enum order, since Caption and WidthTwips index this table by
// column number; the hidden column has width 0.
constexpr std::array<ColumnLayout, ProbeGrid::ColumnCount> Columns{{
    {u" č.", 500},
    {u"Typ", 1620},
    {u"Adresa", 1000},
    {u"Čas1 [s]", 1300},
    {u"Čas2 [s]", 1100},
    {u"Jednotka", 1100},
    {u"MIN", 1000},
    {u"MAX", 1500},
    {u"Alarm 1", 1000},
    {u"Alarm 2", 1200},
    {u"Alarm 3", 1500},
    {u"-", 0},
    {u"Název sondy", 5000},
    {u"Konfigurace", 3000},
    {u"Zdroj / Port", 3000},
    {u"Aktivní", 1000},
    {u"E-mail/Signál", 1600},
    {u"Pozadi", 1100},
}};

bool ValidColumn(int column) { return column >= 0 && column < ProbeGrid::ColumnCount; }

// Row 5 gives " 5".
QString SlotNumberText(int row) { return u' ' + QString::number(row); }

}  // namespace

QString ProbeGrid::Caption(int column) {
    return ValidColumn(column) ? QString::fromUtf16(Columns[column].caption) : QString();
}

int ProbeGrid::WidthTwips(int column) {
    return ValidColumn(column) ? Columns[column].widthTwips : 0;
}

const QStringList& ProbeGrid::TypeList() {
    static const QStringList items{
        "TRV3D",   "TRV3D2",  "ZI16",    "VASK",    "TRV4T",  "QN_ELB1", "QN_ELB2", "QN_ELB8",
        "QN_OMRA", "KOB2_A",  "KOB2_K1", "KOB2_K2", "KOB2_K3", "KORVIN", "XE02",    "DAX2",
        "BLY_02",  "GELMA",   "TEZA_10", "KOB3",    "KOB3_K1", "KOB3_K2", "QN_OJ1", "OV_1"};
    return items;
}

const QStringList& ProbeGrid::ActiveList() {
    static const QStringList items{"ANO", "NE"};
    return items;
}

const QStringList& ProbeGrid::NotificationList() {
    static const QStringList items{"Ne / Ne",   "Ne / Ano",  "Adr1 / Ne",
                                   "Adr1 / Ano", "Adr2 / Ne", "Adr2 / Ano"};
    return items;
}

ProbeGrid::ProbeGrid(QObject* parent) : QObject(parent) {
    Prepare();
}

void ProbeGrid::SetRowCount(int rows) {
    rows = std::clamp(rows, 1, MaxRowCount);
    // Runs only when shrinking: dropped rows are emptied now, so a later grow brings them back
    // empty. For 66 to 65 rows, row 65 is cleared.
    for (int r = rows; r < rowCount_; ++r) cells_[r].fill(QString());
    // An unchanged count sends no reset.
    if (rows == rowCount_) return;
    rowCount_ = rows;
    // Inside a batch, the reset comes when the outermost batch closes.
    if (batchDepth_ == 0) emit reset();
}

QString ProbeGrid::Cell(int row, int column) const {
    if (row < 0 || row >= rowCount_ || !ValidColumn(column)) return {};
    return cells_[row][column];
}

QString ProbeGrid::SingleLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n') return text.left(i);
    return text;
}

void ProbeGrid::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount_ || !ValidColumn(column)) return;
    const QString line = SingleLine(text);
    // Equal text sends no signal.
    if (cells_[row][column] == line) return;
    cells_[row][column] = line;
    Changed(row, column);
}

// Called from the constructor with rowCount_ 0, so SetRowCount only grows the grid; the batch
// turns every write here into one reset.
void ProbeGrid::Prepare() {
    Batch batch(*this);
    SetRowCount(SlotRows + 1);
    for (int c = 0; c < ColumnCount; ++c) SetCell(0, c, Caption(c));
    for (int r = 1; r <= SlotRows; ++r) SetCell(r, ColNumber, SlotNumberText(r));
}

void ProbeGrid::ClearSetupGrid() {
    Batch batch(*this);
    // A 66-row grid loses row 65 here; row 0 keeps its captions.
    SetRowCount(SlotRows + 1);
    for (int r = 1; r <= SlotRows; ++r) {
        SetCell(r, ColNumber, SlotNumberText(r));
        for (int c = 1; c < ColumnCount; ++c) SetCell(r, c, QString());
    }
}

// Held() derives from the reason text, so an empty reason would leave the grid unheld; the assert
// (debug builds only) also refuses a second hold.
ProbeGrid::Hold::Hold(ProbeGrid& grid, const QString& why) : grid_(grid) {
    Q_ASSERT(!grid_.Held() && !why.isEmpty());
    grid_.holdReason_ = why;
    emit grid_.heldChanged(true);
}

ProbeGrid::Hold::~Hold() {
    grid_.holdReason_.clear();
    emit grid_.heldChanged(false);
}

// Every cell write passes here, so a batch suppresses each per-cell signal.
void ProbeGrid::Changed(int row, int column) {
    if (batchDepth_ == 0) emit cellChanged(row, column);
}
