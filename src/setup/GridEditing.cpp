/*
 * Decides, cell by cell, which in-place editor opens, whether an access level may change the cell,
 * and what typed or chosen text becomes before the grid takes it. MayEdit combines EditorOf with
 * the row's connection text and the fixed administrator level. TakeTextEdit applies the period
 * rule, then StorageRefusal, then a row import for an address in a "FILE" row. It writes the cell
 * only if each step passes. Neither Take function writes while the grid is held.
 */
#include "setup/GridEditing.h"
#include "comm/ConnectionText.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "common/UnstorableText.h"
#include "setup/ProbeGrid.h"
#include "setup/RowImport.h"
#include "shell/Station.h"
#include <cmath>

namespace gridediting {

namespace {

constexpr int Administrator = 1;
constexpr int ShortestPeriod = 9;
constexpr int PeriodStep = 3;

bool IsPeriodColumn(int column) {
    return column == ProbeGrid::ColNormalPeriod || column == ProbeGrid::ColAlarmPeriod;
}

// Columns that only level 1 may change unless the row is served by another station.
bool IsLocalSetting(int column) {
    switch (column) {
    case ProbeGrid::ColNormalPeriod:
    case ProbeGrid::ColAlarmPeriod:
    case ProbeGrid::ColUnit:
    case ProbeGrid::ColRangeMin:
    case ProbeGrid::ColRangeMax:
    case ProbeGrid::ColBackground:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString RefusalText() { return QStringLiteral("Ke změně tohoto parametru nemáte oprávnění"); }
QString RefusalTitle() { return QStringLiteral("Nastavení"); }

Editor EditorOf(int column) {
    switch (column) {
    case ProbeGrid::ColType: return Editor::TypeList;
    case ProbeGrid::ColActive: return Editor::ActiveList;
    case ProbeGrid::ColEmailSignal: return Editor::NotificationList;
    default:
        // Columns without a list editor get the text editor only from column 2 up to the last grid
        // column; lower or outside columns get None.
        return column >= 2 && column < ProbeGrid::ColumnCount ? Editor::Text : Editor::None;
    }
}

bool ServedByOtherStation(const ProbeGrid& grid, int row) {
    // Here "FILE" may stand anywhere in the connection text, whereas TakeTextEdit starts a row
    // import only when the text begins with it.
    return grid.Cell(row, ProbeGrid::ColConnection).contains(QLatin1String("FILE"));
}

bool MayEdit(const ProbeGrid& grid, int accessLevel, int row, int column) {
    // The bounds and editor test comes first, so even level 1 cannot edit row 0, column 0 or
    // outside cells. At any other level, address and connection cells are refused. A unit cell,
    // for example, is editable only when its row's connection contains "FILE".
    if (row < 1 || row >= grid.RowCount() || EditorOf(column) == Editor::None) return false;
    if (accessLevel == Administrator) return true;
    if (column == ProbeGrid::ColAddress || column == ProbeGrid::ColConnection) return false;
    if (IsLocalSetting(column)) return ServedByOtherStation(grid, row);
    return true;
}

QString ListChoice(Editor editor, const QString& cellText, const QString& previous) {
    switch (editor) {
    case Editor::TypeList:
        return ProbeGrid::TypeList().contains(cellText) ? cellText : previous;
    case Editor::ActiveList:
        // Any other text, empty included, opens the list on "NE".
        return cellText == QLatin1String("ANO") ? cellText : QStringLiteral("NE");
    case Editor::NotificationList:
        return ProbeGrid::NotificationList().contains(cellText)
                   ? cellText
                   : ProbeGrid::NotificationList().front();
    default:
        return cellText;
    }
}

std::optional<QString> PeriodText(const QString& typed) {
    const auto whole = numbers::ToInt16(numbers::LeadingNumber(typed));
    if (!whole) return std::nullopt;
    int v = *whole;
    // 14 leaves 2 and becomes 12. 5 becomes 3, and the floor below then raises it to 9. In C++ a
    // negative number's remainder is zero or below, so negatives skip the lowering and end at 9.
    const int remainder = v % PeriodStep;
    if (remainder > 0) v -= remainder;
    if (v < ShortestPeriod) v = ShortestPeriod;
    return QString::number(v);
}

QString StorageRefusal(int column, const QString& text) {
    const QString line = ProbeGrid::SingleLine(text);
    const QString file = QLatin1String(StationFolder::ProbeConfig);
    if (column == ProbeGrid::ColConnection && comm::LinkKindOf(line) == comm::LinkKind::FileLink)
        return unstorabletext::FolderRefusal(comm::FileLinkFolder(line), file);
    return unstorabletext::TextRefusal(line, file);
}

QString TakeListChoice(ProbeGrid& grid, int row, int column, const QString& item) {
    if (grid.Held()) return grid.HoldReason();
    grid.SetCell(row, column, item);
    return {};
}

QString TakeTextEdit(Station& station, int row, int column, const QString& typed) {
    ProbeGrid& grid = station.setupGrid;
    if (grid.Held()) return grid.HoldReason();
    QString text = typed;
    if (IsPeriodColumn(column)) {
        const auto period = PeriodText(typed);
        if (!period)
            return QStringLiteral("%1 není celé číslo do 32767").arg(ProbeGrid::Caption(column));
        text = *period;
    }
    if (QString refusal = StorageRefusal(column, text); !refusal.isEmpty()) return refusal;
    // The import runs before the cell takes the address, so a failed import leaves the old address
    // in place.
    if (column == ProbeGrid::ColAddress &&
        grid.Cell(row, ProbeGrid::ColConnection).startsWith(QLatin1String("FILE"))) {
        const QString error = rowimport::ImportRows(station, row, typed);
        if (!error.isEmpty()) return error;
    }
    grid.SetCell(row, column, text);
    return {};
}

}  // namespace gridediting
