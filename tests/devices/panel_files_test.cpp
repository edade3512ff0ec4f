/*
 * Tests saving and loading the two panel files, PANEL.CFG for the panels and PANEL_S.CFG for the
 * data panel, in each station's temporary directory. One test saves and reads the files back into
 * a fresh station. The others write PANEL_S.CFG by hand, with CRLF line ends and numbers padded
 * with spaces. They check which faults are reported, what stays loaded up to a fault, and how
 * fractional numbers are rounded half to even.
 */
#include "devices/DataPanelFile.h"
#include "devices/PanelFile.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>

namespace {

// What is saved reads back the same, in both files.
TEST(PanelFiles, SavedPanelsReadBack) {
    TempStation ts;
    PanelTables& t = ts.station->panels;
    t.Panels[2].Name = QStringLiteral("Vrátnice");
    t.Panels[2].Address = 255;
    t.Panels[2].Port = QStringLiteral("RS485:3");
    for (int ch = 1; ch <= 16; ++ch) t.Panels[2].Lines[size_t(ch)] = ch == 5 ? QStringLiteral("07 : Komín") : QStringLiteral("?");
    t.Panels[2].StatusToUB8 = 1;
    t.DataPanel.Name = QStringLiteral("Hala");
    t.DataPanel.Address = 9;
    // All 64 data panel lines are filled, the most the file may name; a count of 65 is refused
    // below.
    t.DataPanelLineCount = 64;
    for (int k = 1; k <= 64; ++k) t.DataPanel.Lines[size_t(k)] = QStringLiteral("%1 : x").arg(k);
    t.DataPanelSendEnabled = true;
    ASSERT_EQ(SavePanelTable(*ts.station), "");
    ASSERT_EQ(SaveDataPanelTable(*ts.station), "");
    // PANEL_S.CFG holds the name, address, port and count, the 64 lines, then the send switch: 4 +
    // 64 + 1 = 69 lines.
    EXPECT_EQ(ts.ReadFile("PANEL.CFG").count("\r\n"), 80);
    EXPECT_EQ(ts.ReadFile("PANEL_S.CFG").count("\r\n"), 69);

    // A fresh station reads the saved bytes, so every value checked below comes from the files.
    TempStation back;
    back.WriteFile("PANEL.CFG", ts.ReadFile("PANEL.CFG"));
    back.WriteFile("PANEL_S.CFG", ts.ReadFile("PANEL_S.CFG"));
    ASSERT_EQ(LoadPanelTable(*back.station), "");
    ASSERT_EQ(LoadDataPanelTable(*back.station), "");
    const PanelTables& b = back.station->panels;
    EXPECT_EQ(b.Panels[2].Name, QStringLiteral("Vrátnice"));
    EXPECT_EQ(b.Panels[2].Address, 255);
    EXPECT_EQ(b.Panels[2].Lines[5], QStringLiteral("07 : Komín"));
    EXPECT_EQ(b.Panels[2].StatusToUB8, 1);
    EXPECT_EQ(b.DataPanelLineCount, 64);
    EXPECT_EQ(b.DataPanel.Lines[64], "64 : x");
    EXPECT_TRUE(b.DataPanelSendEnabled);
}

// A data panel file that names more lines than the panel has, or more than it holds, is
// reported; nothing past the fault is taken, the lines read before it stay.
TEST(PanelFiles, DataPanelFaultsKeepWhatWasReadBefore) {
    // A count of 3 with one line keeps that line, while a count of 65 and the address 300 keep
    // none. Each case keeps the name read before the fault and leaves the send switch untouched.
    struct Case {
        const char* name;
        QByteArray file;
        int count;
        const char* reason;
    } cases[] = {
        {"count 65", "Hala\r\n 9 \r\nRS485:2\r\n 65 \r\n01 : x\r\n", 0, "65"},
        {"count beyond the file", "Hala\r\n 9 \r\nRS485:2\r\n 3 \r\n01 : x\r\n", 1, "neúplný"},
        {"address 300", "Hala\r\n 300 \r\n", 0, "řádku 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        // Set to true so the test can see that a faulty file leaves the switch alone.
        ts.station->panels.DataPanelSendEnabled = true;
        ts.WriteFile("PANEL_S.CFG", c.file);
        const QString e = LoadDataPanelTable(*ts.station);
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.reason))) << e.toStdString();
        EXPECT_TRUE(e.contains("PANEL_S.CFG"));
        EXPECT_EQ(ts.station->panels.DataPanel.Name, "Hala");
        EXPECT_EQ(ts.station->panels.DataPanelLineCount, c.count);
        EXPECT_TRUE(ts.station->panels.DataPanelSendEnabled);
    }
}

// Whole numbers of PANEL_S.CFG are rounded with halves to the even neighbour before they
// are used: the switch then takes 1 and 0, and any other whole number leaves it as it was.
TEST(PanelFiles, DataPanelSendSwitchTakesTheRoundedNumber) {
    struct Case {
        const char* line;
        std::optional<bool> sets;  // nullopt: the switch stays as it was
    } cases[] = {
        {" 1 ", true},     {" 0 ", false},   {" 0.6 ", true},  {" 1.4 ", true},
        {" 0.5 ", false},  {" 0.4 ", false}, {"-0.4 ", false}, {" 1.5 ", std::nullopt},
        {" 2 ", std::nullopt}, {" 70000 ", std::nullopt}, {" -1 ", std::nullopt},
    };
    // The file has count 0, so the line after the count is the send switch. 0.6 and 1.4 round to 1
    // and switch it on; 0.5, 0.4 and -0.4 round to 0 and switch it off. 1.5 rounds to 2 and, like
    // 2, 70000 and -1, leaves the switch alone.
    for (const Case& c : cases) {
        // Both starting states are tried, so a number that sets nothing is seen to keep either
        // one.
        for (const bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (before ? " on" : " off"));
            TempStation ts;
            ts.station->panels.DataPanelSendEnabled = before;
            ts.WriteFile("PANEL_S.CFG", QByteArray("Hala\r\n 9 \r\nRS485:2\r\n 0 \r\n") + c.line + "\r\n");
            ASSERT_EQ(LoadDataPanelTable(*ts.station), "");
            EXPECT_EQ(ts.station->panels.DataPanelSendEnabled, c.sets.value_or(before));
        }
    }
}

// 8.5 goes to the even 8 and 9.5 to 10, while 254.6 is no half and goes to 255; the counts 0.5,
// 1.5 and 1.4 become 0, 2 and 1.
TEST(PanelFiles, DataPanelAddressAndCountAreRoundedHalvesToEven) {
    struct Case {
        const char* address;
        const char* count;
        int wantAddress;
        int wantCount;
    } cases[] = {
        {" 8.5 ", " 0.5 ", 8, 0},
        {" 9.5 ", " 1.5 ", 10, 2},
        {" 254.6 ", " 1.4 ", 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + "|" + c.count);
        TempStation ts;
        // Two data lines and a send switch follow, so each rounded count of 0, 1 or 2 stays within
        // the file.
        ts.WriteFile("PANEL_S.CFG", QByteArray("Hala\r\n") + c.address + "\r\nRS485:2\r\n" + c.count +
                                        "\r\n01 : a\r\n02 : b\r\n 1 \r\n");
        ASSERT_EQ(LoadDataPanelTable(*ts.station), "");
        const PanelTables& t = ts.station->panels;
        EXPECT_EQ(t.DataPanel.Address, c.wantAddress);
        EXPECT_EQ(t.DataPanelLineCount, c.wantCount);
    }
}

}  // namespace
