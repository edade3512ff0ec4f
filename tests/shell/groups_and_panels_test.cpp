/*
 * Tests for the group file and the two panel-table files. Each test builds a fresh TempStation,
 * writes or leaves out the file, calls the loader, and checks the returned text (empty meaning
 * success) and the tables it fills in the station.
 */
#include "devices/DataPanelFile.h"
#include "devices/PanelCheck.h"
#include "devices/PanelFile.h"
#include "displays/Groups.h"
#include "support/TempStation.h"
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(Groups, AMissingFileIsCreatedEmptyAndGivesNoGroups) {
    TempStation ts;
    // With the second argument 0 the file is read. When it is missing, it is created empty, so the
    // next start reads an empty file.
    EXPECT_EQ(LoadSaveGroups(*ts.station, 0), "");
    EXPECT_TRUE(QFileInfo::exists(ts.File("DIDU.SKU")));
    EXPECT_EQ(LoadSaveGroups(*ts.station, 0), "");  // the empty file of the next start
    EXPECT_TRUE(ts.station->groups[1].Name.isEmpty());
    EXPECT_FALSE(ts.station->groups.MenuEnabled[1]);
}

TEST(Groups, WrittenGroupsReadBackAndNumbersRoundHalfToEven) {
    TempStation ts;
    GroupTable& g = ts.station->groups;
    g[1].Name = "Areál";
    g[1].MapFile = "mapa1.bmp";
    g[1].MemberCount = 2;
    g[1].Members[1] = {7, 100, -20, 0};
    g[1].Members[2] = {12, 1500, 30, 0};
    g[1].RefWidth = 800;
    g[1].RefHeight = 600;
    // With the second argument 1 the table is written instead.
    ASSERT_EQ(LoadSaveGroups(*ts.station, 1), "");
    // Each field sits on its own CRLF line, the name in Latin-1. A positive number gets a space on
    // each side; a negative one has no leading space.
    EXPECT_TRUE(ts.ReadFile("DIDU.SKU").startsWith("Are\xe1l\r\nmapa1.bmp\r\n 2 \r\n 7 \r\n 100 \r\n-20 \r\n"));

    TempStation other;
    QByteArray bytes = ts.ReadFile("DIDU.SKU");
    // Member 2's X becomes "12.5", which must read back as 12: halves round to even.
    bytes.replace(" 1500 ", "12.5");
    other.WriteFile("DIDU.SKU", bytes);
    ASSERT_EQ(LoadSaveGroups(*other.station, 0), "");
    const GroupTable& r = other.station->groups;
    EXPECT_EQ(r[1].Name, "Areál");
    EXPECT_EQ(r[1].Members[2].X, 12);
    EXPECT_EQ(r[1].Members[2].Ordinal, 2);
    // A menu caption is the group number, a space and the name. An unnamed group still gets "2 "
    // but stays disabled.
    EXPECT_EQ(r.MenuCaption[1], "1 Areál");
    EXPECT_TRUE(r.MenuEnabled[1]);
    EXPECT_EQ(r.MenuCaption[2], "2 ");
    EXPECT_FALSE(r.MenuEnabled[2]);
}

TEST(Groups, AFileThatDeclaresTooManyMembersStopsBeforeGroupTwo) {
    TempStation ts;
    // The file declares 65 members in group 1, more than a group may hold.
    ts.WriteFile("DIDU.SKU", "A\r\nmapa.bmp\r\n 65 \r\n");
    EXPECT_FALSE(LoadSaveGroups(*ts.station, 0).isEmpty());
    EXPECT_EQ(ts.station->groups[1].Name, "A");
    // The name read before the fault stays, but no menu caption is built at all.
    EXPECT_TRUE(ts.station->groups.MenuCaption[1].isEmpty());
    EXPECT_TRUE(ts.station->groups.MenuCaption[2].isEmpty());
}

TEST(PanelFiles, MissingFilesAreNoFailure) {
    TempStation ts;
    EXPECT_EQ(LoadPanelTable(*ts.station), "");
    EXPECT_EQ(LoadDataPanelTable(*ts.station), "");
    EXPECT_EQ(CheckPanelsAndDownloadRecords(*ts.station), "");
}

TEST(PanelFiles, TheDataPanelFileSetsTheSendSwitchOnlyForOneOrZero) {
    struct Case {
        const char* last;
        bool before, after;
    } cases[] = {{"1", false, true}, {"0", true, false}, {"2", true, true}, {"x", false, false}};
    for (const Case& c : cases) {
        TempStation ts;
        // The lines are name, address 9, port, line count 2, the two lines, and last the send
        // switch taken from the case.
        ts.WriteFile("PANEL_S.CFG", QByteArray("Panel\r\n 9 \r\nRS485:2\r\n 2 \r\n1\r\n2\r\n") + c.last + "\r\n");
        ts.station->panels.DataPanelSendEnabled = c.before;
        EXPECT_EQ(LoadDataPanelTable(*ts.station), "") << c.last;
        EXPECT_EQ(ts.station->panels.DataPanelSendEnabled, c.after) << c.last;
        EXPECT_EQ(ts.station->panels.DataPanelLineCount, 2);
        EXPECT_EQ(ts.station->panels.DataPanel.Address, 9);
    }
}

TEST(PanelFiles, ATruncatedPanelFileIsReportedAndKeepsTheWholePanelsRead) {
    TempStation ts;
    QByteArray one = "P1\r\n 3 \r\nRS485:1\r\n";
    for (int c = 0; c < 16; ++c) one += "K\r\n";
    one += " 1 \r\n";
    // The first block is complete (name, address, port, 16 lines, status value). The second block
    // breaks off after its address 300.
    ts.WriteFile("PANEL.CFG", one + "P2\r\n 300 \r\n");
    EXPECT_FALSE(LoadPanelTable(*ts.station).isEmpty());
    EXPECT_EQ(ts.station->panels.Panels[1].Name, "P1");
    EXPECT_EQ(ts.station->panels.Panels[1].StatusToUB8, 1);
    // The second block got as far as its name: fields read before the fault keep their value.
    EXPECT_EQ(ts.station->panels.Panels[2].Name, "P2");
    EXPECT_EQ(ts.station->panels.Panels[2].Address, 0);
}

}  // namespace
