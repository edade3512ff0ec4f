/*
 * Tests LoadProbeTableFromGrid, which rebuilds the station's probe table from the setup grid, and
 * the counting of probes in a grid. A parameterised test types one complete row into row 3,
 * overrides one cell and checks slot 3. The slot is either filled with the row's parsed fields and
 * cleared run-time fields, or left as a default ProbeRecord. The other tests check that a bad row
 * is left out whole while later rows are still filled and a warning names it. They also check that
 * every slot is emptied first, that the spare row 65 is ignored, and which types CountsAsProbe
 * accepts.
 */
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTableFill.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

namespace {

// A complete, valid row as an operator would type it.
void TypeRow(ProbeGrid& grid, int row, const QString& type = "TRV3D") {
    // Columns 1 to 17 in grid order; the "all other fields" case below shows which record field
    // each one fills.
    const QStringList cells{type,   "7",     "300",   "60",  "uSv/h", "10",
                            "1e4",  "250",   "1000",  "5000", "x",    "Brána",
                            "TRV3D", "RS485:3", "ANO", "Adr1 / Ano", "12"};
    for (int c = 1; c <= 17; ++c) grid.SetCell(row, c, cells[c - 1]);
}

// One change to row 3: the column and its new text, whether slot 3 should then be filled, and
// optional checks on the filled record.
struct RowCase {
    const char* what;
    int column;
    const char* text;  // UTF-8
    bool filled;
    std::function<void(const ProbeRecord&)> check;
};

// The case's description names the test: printed as bytes, the name would hold addresses and
// change from one run to the next.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class RowFill : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowFill, OneCellDecidesWhatTheSlotGets) {
    const RowCase& c = GetParam();
    TempStation t;
    Station& s = *t.station;
    TypeRow(s.setupGrid, 3);
    s.setupGrid.SetCell(3, c.column, QString::fromUtf8(c.text));
    s.probes[3].DeviceCode = "?";  // run-time fields go with every rebuild

    LoadProbeTableFromGrid(s);

    const ProbeRecord& p = s.probes[3];
    // A rejected row leaves the slot equal to a default record, type included.
    if (!c.filled) {
        EXPECT_EQ(p, ProbeRecord{}) << c.what;
        return;
    }
    EXPECT_EQ(p.Type, s.setupGrid.Cell(3, ProbeGrid::ColType)) << c.what;
    // The "?" set before the rebuild is gone.
    EXPECT_TRUE(p.DeviceCode.isEmpty()) << c.what;
    if (c.check) c.check(p);
}

// Types shorter than three characters and the placeholder "  ?" reject the row, while a type of
// three or more characters fills it, panels included. The address accepts a decimal comma or point
// and blanks around it, and rounds half to even (12.5 to 12, 13.5 to 14, 12,6 to 13). It must fit
// a signed 16 bits, so -32768 is kept and 32768 rejects the row. An empty address or one with text
// after it rejects the row.
const RowCase RowCases[] = {
    {"empty type", ProbeGrid::ColType, "", false, {}},
    {"one-character type", ProbeGrid::ColType, "T", false, {}},
    {"two-character type", ProbeGrid::ColType, "TR", false, {}},
    {"placeholder type", ProbeGrid::ColType, "  ?", false, {}},
    {"three-character type", ProbeGrid::ColType, "XE1", true, {}},
    {"display panel", ProbeGrid::ColType, "HUR16", true, {}},
    {"all other fields", ProbeGrid::ColType, "TRV3D", true,
     [](const ProbeRecord& p) {
         EXPECT_EQ(p.Address, 7);
         EXPECT_EQ(p.NormalPeriod, 300);
         EXPECT_EQ(p.AlarmPeriod, 60);
         EXPECT_EQ(p.Unit, "uSv/h");
         EXPECT_FLOAT_EQ(p.RangeMin, 10);
         // The "1e4" typed for the range is read as 10000.
         EXPECT_FLOAT_EQ(p.RangeMax, 10000);
         EXPECT_FLOAT_EQ(p.Alarm1, 250);
         EXPECT_FLOAT_EQ(p.Alarm2, 1000);
         EXPECT_FLOAT_EQ(p.Alarm3, 5000);
         EXPECT_EQ(p.Name, QString::fromUtf8("Brána"));
         EXPECT_EQ(p.Configuration, "TRV3D");
         EXPECT_EQ(p.Connection, "RS485:3");
         EXPECT_TRUE(p.Active);
         EXPECT_EQ(p.EmailSignal, "Adr1 / Ano");
         // The background comes from the last column, 17.
         EXPECT_DOUBLE_EQ(p.Background, 12);
         // Value and AlarmActive start at zero and false in every rebuilt slot.
         EXPECT_EQ(p.Value, 0);
         EXPECT_FALSE(p.AlarmActive);
     }},
    {"address with a decimal comma", ProbeGrid::ColAddress, "12,6", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Address, 13); }},
    {"address half to even, down", ProbeGrid::ColAddress, "12.5", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Address, 12); }},
    {"address half to even, up", ProbeGrid::ColAddress, "13.5", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Address, 14); }},
    {"address with blanks", ProbeGrid::ColAddress, " 5 ", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Address, 5); }},
    {"lowest address", ProbeGrid::ColAddress, "-32768", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Address, -32768); }},
    {"empty address", ProbeGrid::ColAddress, "", false, {}},
    {"address with text after it", ProbeGrid::ColAddress, "12abc", false, {}},
    {"address beyond 16 bits", ProbeGrid::ColAddress, "32768", false, {}},
    {"period read up to its unit", ProbeGrid::ColNormalPeriod, "300 s", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.NormalPeriod, 300); }},
    {"empty period", ProbeGrid::ColNormalPeriod, "", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.NormalPeriod, 0); }},
    {"period that is no number", ProbeGrid::ColAlarmPeriod, "abc", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.AlarmPeriod, 0); }},
    {"period with a comma stops at it", ProbeGrid::ColAlarmPeriod, "61,7", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.AlarmPeriod, 61); }},
    {"normal period beyond 16 bits", ProbeGrid::ColNormalPeriod, "40000", false, {}},
    {"alarm period beyond 16 bits", ProbeGrid::ColAlarmPeriod, "-40000", false, {}},
    {"limit with a decimal comma", ProbeGrid::ColAlarm1, "1,5e2", true,
     [](const ProbeRecord& p) { EXPECT_FLOAT_EQ(p.Alarm1, 150); }},
    {"limit that is no number", ProbeGrid::ColAlarm2, "vysoko", true,
     [](const ProbeRecord& p) { EXPECT_FLOAT_EQ(p.Alarm2, 0); }},
    {"background with a decimal comma", ProbeGrid::ColBackground, "0,5", true,
     [](const ProbeRecord& p) { EXPECT_DOUBLE_EQ(p.Background, 0.5); }},
    {"connection of three characters", ProbeGrid::ColConnection, "RS4", true,
     [](const ProbeRecord& p) { EXPECT_TRUE(p.Connection.isEmpty()); }},
    {"connection of four characters", ProbeGrid::ColConnection, "RAND", true,
     [](const ProbeRecord& p) { EXPECT_EQ(p.Connection, "RAND"); }},
    {"active in lower case", ProbeGrid::ColActive, "ano", true,
     [](const ProbeRecord& p) { EXPECT_FALSE(p.Active); }},
    {"active empty", ProbeGrid::ColActive, "", true,
     [](const ProbeRecord& p) { EXPECT_FALSE(p.Active); }},
    {"switched off", ProbeGrid::ColActive, "NE", true,
     [](const ProbeRecord& p) { EXPECT_FALSE(p.Active); }},
};

// Periods take only their leading whole number ("300 s" gives 300, "61,7" gives 61, and text or
// empty gives 0), yet one past 16 bits rejects the row. Limits and the background accept a decimal
// comma and read text as 0. A connection under four characters is emptied, and only the exact
// upper-case "ANO" switches the probe on.
INSTANTIATE_TEST_SUITE_P(Cases, RowFill, ::testing::ValuesIn(RowCases));

TEST(ProbeTableFill, BadRowIsLeftOutAndLaterRowsStillFilled) {
    TempStation t;
    Station& s = *t.station;
    for (int row = 1; row <= 64; ++row) TypeRow(s.setupGrid, row);
    // An empty address rejects row 10.
    s.setupGrid.SetCell(10, ProbeGrid::ColAddress, "");
    // 99999 does not fit a 16-bit alarm period, so row 12 is rejected.
    s.setupGrid.SetCell(12, ProbeGrid::ColAlarmPeriod, "99999");

    // The returned warning is also the text the station's status shows.
    const QString warning = LoadProbeTableFromGrid(s);

    for (int slot = 1; slot <= 64; ++slot) {
        const bool left = slot == 10 || slot == 12;
        EXPECT_EQ(s.probes[slot].Type.isEmpty(), left) << "slot " << slot;
    }
    EXPECT_EQ(s.probes[10], ProbeRecord{});  // not even its type: nothing half-filled
    EXPECT_TRUE(s.status.WarningVisible());
    EXPECT_EQ(s.status.WarningText(), warning);
    // Each rejected row is named by its number with the caption of the offending column.
    EXPECT_TRUE(warning.contains(QStringLiteral("10 (\"Adresa\")"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString::fromUtf8("12 (\"Čas2 [s]\")"))) << warning.toStdString();
}

TEST(ProbeTableFill, GoodGridShowsNoWarning) {
    TempStation t;
    Station& s = *t.station;
    TypeRow(s.setupGrid, 1);
    EXPECT_TRUE(LoadProbeTableFromGrid(s).isEmpty());
    EXPECT_FALSE(s.status.WarningVisible());
}

TEST(ProbeTableFill, RebuildEmptiesEverySlotFirst) {
    TempStation t;
    Station& s = *t.station;
    // Every slot is dirtied, including those no grid row fills.
    for (int slot = 1; slot <= ProbeTable::SlotCapacity; ++slot) {
        s.probes[slot].Type = "OLD";
        s.probes[slot].Value = 3.5;
        s.probes[slot].AlarmActive = true;
        s.probes[slot].DeviceCode = "?";
    }
    TypeRow(s.setupGrid, 2);

    LoadProbeTableFromGrid(s);

    for (int slot = 1; slot <= ProbeTable::SlotCapacity; ++slot) {
        const ProbeRecord& p = s.probes[slot];
        EXPECT_EQ(p.Type, slot == 2 ? "TRV3D" : "") << slot;
        EXPECT_EQ(p.Value, 0);
        EXPECT_FALSE(p.AlarmActive);
        EXPECT_TRUE(p.DeviceCode.isEmpty());
    }
}

TEST(ProbeTableFill, SpareRow65NeverReachesTheTable) {
    TempStation t;
    Station& s = *t.station;
    // Row 65 exists only after growing the grid, and the rebuild fills no slot from it.
    s.setupGrid.SetRowCount(66);
    TypeRow(s.setupGrid, 65);
    LoadProbeTableFromGrid(s);
    for (int slot = 1; slot <= ProbeTable::SlotCapacity; ++slot)
        EXPECT_EQ(s.probes[slot], ProbeRecord{}) << slot;
    EXPECT_FALSE(s.status.WarningVisible());
}

// Types of more than three characters count, except an exact "HUR16". Case and length matter, so
// "hur16" and "HUR160" count.
TEST(ProbeCount, CountsTypesLongerThanThreeExceptPanels) {
    struct Case { const char* type; bool counted; };
    const Case cases[] = {{"", false},   {"  ?", false},    {"XE1", false},  {"HUR16", false},
                          {"hur16", true}, {"TRV3D", true}, {"OV_1", true},  {"HUR160", true}};
    for (const Case& c : cases) EXPECT_EQ(CountsAsProbe(c.type), c.counted) << c.type;

    ProbeGrid grid;
    grid.SetRowCount(66);
    int row = 1;
    for (const Case& c : cases) grid.SetCell(row++, ProbeGrid::ColType, c.type);
    grid.SetCell(65, ProbeGrid::ColType, "TRV3D");  // the spare row is counted as well
    // Four counted types in rows 1 to 8, plus the spare row 65, which CountProbes does include.
    EXPECT_EQ(CountProbes(grid), 4 + 1);
}

}  // namespace
