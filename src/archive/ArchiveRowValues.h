#pragma once
#include "archive/ArchiveState.h"
#include <QString>
#include <array>
#include <optional>

// One stored record as the archive query reads it; an empty optional is a NULL field (or a
// column the file does not have).
struct StoredRow {
    std::optional<double> Time;  // Cas_Zaznam, day count
    std::optional<double> Count;  // Pocet_Imp
    std::optional<qint64> MeasuringTime;  // Cas_mereni
    std::optional<double> T;
    std::optional<qint64> H;
    std::optional<double> Tint;
};

// How a probe type turns stored values into what the operator sees.
enum class ValueGroup {
    DatedAverage = 1,     // count-rate probes; a fixed date changed the formula
    Thousandths = 2,      // dose-rate probes storing nSv
    OneDecimal = 3,
    Millionths = 4,
    ModuleInput = 5,      // scaled by the sensor kind of the module input
    Radon = 6,            // with temperature and humidity
    Flow = 7,
    StoredValue = 8,      // every other type: the stored value itself
};
ValueGroup GroupOfType(const QString& type);

// The cells of one grid row of a probe's block (index 0 = the block's first column) and
// its graph point. A cell left empty (nullopt) is not written.
struct ArchiveRowResult {
    GraphPoint Point;
    std::array<std::optional<QString>, 6> Cells;
};

// What the conversion needs of the probe and the station.
struct RowContext {
    QString Type;
    QString Configuration;  // its first five characters: the sensor kind of a module input
    int BlockWidth = 4;     // 4, or 6 for "KORVIN" and "XE02"
    double DataPeriod = 1;  // the station's current data period
};

ArchiveRowResult ConvertArchiveRow(const StoredRow& row, const RowContext& context, int rowNumber);
// The same in parts: the graph point alone, and one cell's text alone (cell 0..5).
GraphPoint ArchiveRowPoint(const StoredRow& row, const RowContext& context);
std::optional<QString> ArchiveCellText(const StoredRow& row, const RowContext& context, int rowNumber, int cell);

// Number pictures of the archive's texts: "0.000E+00", "#0.000" and the like.
namespace archivetext {
QString Scientific3(double value);              // "5.000E+01"
QString Fixed(double value, int decimals);      // "0.200"
QString Single(double value);                   // a 32-bit float, up to 7 significant digits
}  // namespace archivetext
