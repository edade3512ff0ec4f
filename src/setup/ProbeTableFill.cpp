/*
 * Turns the configuration grid into the probe table. Each grid row with a usable "Typ" and a slot
 * number in column 0 becomes one ProbeRecord through RecordFromRow. Only "Adresa" and the two
 * period columns can reject a row; the other numbers are parsed without a failure path. Rejected
 * rows are gathered into one warning that is both shown and returned.
 */
#include "setup/ProbeTableFill.h"
#include "common/Numbers.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// How long the warning banner for rejected rows stays up, passed to ShowWarning.
constexpr double InvalidRowWarningSeconds = 10;

bool FillsSlot(const QString& typeText) {
    // "GM" (2 characters) fills no slot and "TRV" does. The three-character text "  ?" is excluded
    // even though its length passes.
    return typeText.size() > 2 && typeText != QLatin1String("  ?");
}

// A whole number typed as "12", "12,4" or "12.6": the whole text must be a number, and
// it is rounded (a half to the even neighbour) into the 16-bit range.
std::optional<std::int16_t> WholeCellNumber(const QString& text) {
    // The whole-text check means "12 s" is rejected here, unlike in LeadingWholeNumber.
    if (!numbers::IsNumber(text)) return std::nullopt;
    const QString trimmed = text.trimmed();
    if (!std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;  // "inf", "nan"
    // LeadingNumber reads a point only, so the comma is turned into one first: "12,6" becomes
    // "12.6" and then 13.
    QString pointed = trimmed;
    pointed.replace(u',', u'.');
    return numbers::ToInt16(numbers::LeadingNumber(pointed));
}

// The leading number of a cell (point only; nothing readable is 0), rounded into 16 bits.
std::optional<std::int16_t> LeadingWholeNumber(const QString& text) {
    // There is no whole-text check, so "30 s" reads 30. Only ToInt16 can refuse the value.
    return numbers::ToInt16(numbers::LeadingNumber(text));
}

}  // namespace

// The checks stop at the first bad column, in the order Adresa, Čas1, Čas2. The record is then
// only part-filled, and the caller discards it.
RowResult RecordFromRow(const ProbeGrid& grid, int row) {
    auto cell = [&](int column) { return grid.Cell(row, column); };
    RowResult out;
    ProbeRecord& p = out.record;
    p.Type = cell(ProbeGrid::ColType);

    const auto address = WholeCellNumber(cell(ProbeGrid::ColAddress));
    if (!address) { out.badColumn = ProbeGrid::Caption(ProbeGrid::ColAddress); return out; }
    p.Address = *address;
    const auto normal = LeadingWholeNumber(cell(ProbeGrid::ColNormalPeriod));
    if (!normal) { out.badColumn = ProbeGrid::Caption(ProbeGrid::ColNormalPeriod); return out; }
    p.NormalPeriod = *normal;
    const auto alarm = LeadingWholeNumber(cell(ProbeGrid::ColAlarmPeriod));
    if (!alarm) { out.badColumn = ProbeGrid::Caption(ProbeGrid::ColAlarmPeriod); return out; }
    p.AlarmPeriod = *alarm;

    p.Unit = cell(ProbeGrid::ColUnit);
    p.RangeMin = numbers::ParseNumber(cell(ProbeGrid::ColRangeMin));
    p.RangeMax = numbers::ParseNumber(cell(ProbeGrid::ColRangeMax));
    p.Alarm1 = numbers::ParseNumber(cell(ProbeGrid::ColAlarm1));
    p.Alarm2 = numbers::ParseNumber(cell(ProbeGrid::ColAlarm2));
    p.Alarm3 = numbers::ParseNumber(cell(ProbeGrid::ColAlarm3));
    p.Name = cell(ProbeGrid::ColName);
    p.Configuration = cell(ProbeGrid::ColConfiguration);
    const QString connection = cell(ProbeGrid::ColConnection);
    // A connection text of 3 characters or fewer leaves Connection empty.
    if (connection.size() > 3) p.Connection = connection;
    // Only the exact text "ANO" makes the probe active; "ano" or "ANO " do not.
    p.Active = cell(ProbeGrid::ColActive) == QLatin1String("ANO");
    p.EmailSignal = cell(ProbeGrid::ColEmailSignal);
    p.Background = numbers::ParseNumber(cell(ProbeGrid::ColBackground));
    return out;
}

namespace {

// Rows 1..64 carry their own slot number in column 0; the spare row 65 carries none.
std::optional<int> SlotOfRow(const ProbeGrid& grid, int row) {
    const QString number = grid.Cell(row, ProbeGrid::ColNumber);
    if (number.trimmed().isEmpty()) return std::nullopt;
    const auto slot = numbers::ToInt16(numbers::LeadingNumber(number));
    // A blank cell, or a number outside 1..64 such as "0" or "65", gives no slot, so the row is
    // skipped.
    if (!slot || *slot < 1 || *slot > ProbeTable::FilledSlots) return std::nullopt;
    return *slot;
}

}  // namespace

bool CountsAsProbe(const QString& typeText) {
    // A 3-character type such as "TRV" fills a slot through FillsSlot but is not counted here.
    return typeText.size() > 3 && typeText != QLatin1String("HUR16");
}

std::int16_t CountProbes(const ProbeGrid& grid) {
    std::int16_t count = 0;
    // Row 0 holds the captions, so counting starts at row 1.
    for (int row = 1; row < grid.RowCount(); ++row)
        if (CountsAsProbe(grid.Cell(row, ProbeGrid::ColType))) ++count;
    return count;
}

QString LoadProbeTableFromGrid(Station& station) {
    ProbeTable& table = station.probes;
    const ProbeGrid& grid = station.setupGrid;
    // Clearing first makes slots whose rows are gone end up empty, and resets the run-time fields.
    table.Clear();

    QStringList leftOut;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!FillsSlot(grid.Cell(row, ProbeGrid::ColType))) continue;
        const auto slot = SlotOfRow(grid, row);
        // Rows with too short a type or no slot are skipped silently; only rows with bad cells are
        // named in the warning.
        if (!slot) continue;
        RowResult result = RecordFromRow(grid, row);
        if (!result.badColumn.isEmpty()) {
            // For example, rows 3 and 7 give "3 ("Adresa"), 7 ("Čas1 [s]")".
            leftOut << QStringLiteral("%1 (\"%2\")").arg(row).arg(result.badColumn);
            continue;
        }
        // If two rows name the same slot, the later row overwrites the earlier one.
        table[*slot] = std::move(result.record);
    }

    if (leftOut.isEmpty()) return {};
    const QString warning = QStringLiteral("Chybné nastavení sondy, sonda se neměří - řádek ") +
                            leftOut.join(QStringLiteral(", "));
    station.status.ShowWarning(warning, InvalidRowWarningSeconds);
    return warning;
}
