// Feeds another station's probe configuration, "DIDU.CFG", to the readers that take it into
// this station's setup grid: the load of a chosen file (cells, time-out and data period, then
// the probe table rebuilt from the grid) and the row import that an address typed into a
// row served by that station starts.
// Input: [reader] [row] [address] then the file's bytes; bit 1 of the reader byte pads the
// file with empty lines to a whole one, so that short inputs reach past the line count.
//
// Beyond "no crash": the table holds exactly the rows the grid lets in; the data period is
// at most the longest an archive record carries; what a load put into the grid survives the
// station's own writer (saved and loaded again: the same cells, as code page 1250 keeps
// them, and the same numbers); a refused import changes no cell, and an accepted one
// changes only the rows it names.
#include "FuzzSupport.h"
#include "common/Cp1250.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "setup/GridEditing.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTableFill.h"
#include "setup/RowImport.h"
#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Harness = fuzzsupport::FuzzStation;

void Check(bool ok, const char* what) { fuzzsupport::Check(ok, "probe_config_fuzz", what); }

// Equal to the seven significant digits the two numbers are written with; an infinity only
// to itself.
bool Close(double a, double b) {
    return a == b || (std::isfinite(a) && std::isfinite(b) &&
                      std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b)));
}

// A text as the file keeps it: a character the code page lacks is written as "?".
QString Stored(const QString& text) { return cp1250::Decode(cp1250::Encode(text)); }

using Cells = std::vector<std::array<QString, ProbeGrid::ColumnCount>>;

Cells Snapshot(const ProbeGrid& grid) {
    Cells cells(size_t(grid.RowCount()));
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int column = 0; column < ProbeGrid::ColumnCount; ++column)
            cells[size_t(row)][size_t(column)] = grid.Cell(row, column);
    return cells;
}

// Every slot the grid lets in holds its row's record, every other slot is empty.
void CheckTable(const Station& st) {
    const ProbeGrid& grid = st.setupGrid;
    Check(st.probes.ProbeCount == CountProbes(grid), "ProbeCount is not the count of the grid");
    for (int slot = 1; slot <= ProbeTable::FilledSlots; ++slot) {
        const QString type = grid.Cell(slot, ProbeGrid::ColType);
        const bool fills = type.size() > 2 && type != QLatin1String("  ?");
        const RowResult row = RecordFromRow(grid, slot);
        const ProbeRecord expected = fills && row.badColumn.isEmpty() ? row.record : ProbeRecord{};
        Check(st.probes[slot] == expected, "a slot does not hold what its row says");
    }
    Check(st.probes[ProbeTable::SlotCapacity] == ProbeRecord{}, "the spare row reached the table");
}

QString OtherFolder(const Harness& h) { return h.station.folder.File(QStringLiteral("other")); }

void LoadChosenFile(Harness& h, QByteArrayView bytes) {
    Station& st = h.station;
    h.Put("other/DIDU.CFG", bytes);
    st.setupGrid.Prepare();
    st.setupGrid.ClearSetupGrid();
    const QString file = OtherFolder(h) + QStringLiteral("/DIDU.CFG");
    Check(LoadSaveProbeConfig(st, probeconfig::Load, file).isEmpty(), "a written file cannot be read");
    Check(st.setupGrid.RowCount() == ProbeGrid::MaxRowCount, "the grid lacks its spare row");
    Check(!(st.cycle.DataPeriod > probeconfig::LongestDataPeriod), "a data period beyond the longest");
    CheckTable(st);

    const Cells loaded = Snapshot(st.setupGrid);
    const float timeout = st.comm.AnswerTimeout;
    const double period = st.cycle.DataPeriod;
    const QString copy = OtherFolder(h) + QStringLiteral("/COPY.CFG");
    Check(LoadSaveProbeConfig(st, probeconfig::Save, copy).isEmpty(), "the grid cannot be saved");
    st.setupGrid.ClearSetupGrid();
    st.comm.AnswerTimeout = -1;
    st.cycle.DataPeriod = -1;
    Check(LoadSaveProbeConfig(st, probeconfig::Load, copy).isEmpty(), "the saved file cannot be read");
    for (int row = 1; row <= probeconfig::Blocks; ++row)
        for (int column = 1; column <= probeconfig::LinesPerBlock; ++column)
            Check(st.setupGrid.Cell(row, column) == Stored(loaded[size_t(row)][size_t(column)]),
                  "a cell changed by a save and a load");
    Check(Close(st.comm.AnswerTimeout, timeout), "the time-out changed by a save and a load");
    Check(Close(st.cycle.DataPeriod, period), "the data period changed by a save and a load");
}

// What an operator types into "Adresa": block numbers, the whole-table 0, and texts that
// name no block.
QString TypedAddress(std::uint8_t pick) {
    static const char* const typed[] = {"", "0", "1", "7", "64", "65", "-1", "7.5", "1E+30", "&H7", " 12 ", "x"};
    const int count = int(sizeof typed / sizeof typed[0]);
    if (pick < count) return QString::fromLatin1(typed[pick]);
    return QString::number(pick - count);
}

void ImportRows(Harness& h, int row, const QString& typed, QByteArrayView bytes) {
    Station& st = h.station;
    h.Put("other/DIDU.CFG", bytes);
    ProbeGrid& grid = st.setupGrid;
    grid.Prepare();
    grid.ClearSetupGrid();
    grid.SetRowCount(ProbeGrid::MaxRowCount);
    // Every cell holds text of its own, so that any change shows.
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int k = 1; k <= probeconfig::LinesPerBlock; ++k)
            grid.SetCell(r, k, QStringLiteral("r%1k%2").arg(r).arg(k));
    const QString link = QStringLiteral("FILE:") + OtherFolder(h);
    grid.SetCell(row, ProbeGrid::ColConnection, link);
    const Cells before = Snapshot(grid);

    const QString error = gridediting::TakeTextEdit(st, row, ProbeGrid::ColAddress, typed);
    const Cells after = Snapshot(grid);
    if (!error.isEmpty()) {
        Check(after == before, "a refused import changed a cell");
        return;
    }
    const double n = numbers::LeadingNumber(typed);
    const bool wholeTable = n == 0 && row == 1;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int k = 0; k < ProbeGrid::ColumnCount; ++k) {
            const bool named = (r == row && k != ProbeGrid::ColConnection && k != ProbeGrid::ColNumber) ||
                               (wholeTable && r >= 2 && r <= rowimport::ImportedBlocks && k >= 1);
            if (!named)
                Check(after[size_t(r)][size_t(k)] == before[size_t(r)][size_t(k)],
                      "an import changed a cell it does not name");
        }
    Check(grid.Cell(row, ProbeGrid::ColAddress) == typed, "the typed address was not taken");
    const QString mark = QStringLiteral(" - FILE:K");
    if (!wholeTable && n >= 1 && n <= rowimport::ImportedBlocks && n == int(n))
        Check(grid.Cell(row, ProbeGrid::ColConfiguration).endsWith(mark + QStringLiteral("%1").arg(int(n), 2, 10, QChar(u'0'))),
              "an imported row is not marked with its block");
    LoadProbeTableFromGrid(st);
    st.probes.ProbeCount = CountProbes(grid);
    CheckTable(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = [] {
        auto* harness = new Harness;
        QDir(harness->station.folder.Root()).mkdir(QStringLiteral("other"));
        return harness;
    }();
    if (size < 3) return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 3, qsizetype(size - 3));
    if (data[0] & 2) {
        const qsizetype lines = linefile::Lines(bytes).size();
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) bytes += "\r\n";
        for (qsizetype n = lines; n < probeconfig::LineCount; ++n) bytes += "\r\n";
    }
    if (data[0] % 2 == 0) {
        LoadChosenFile(*h, bytes);
    } else {
        const int row = 1 + data[1] % probeconfig::Blocks;
        ImportRows(*h, row, TypedAddress(data[2]), bytes);
    }
    return 0;
}
