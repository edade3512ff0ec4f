/*
 * Exercises the panel configuration window. It keeps settings for four panels on tabs, saves them
 * as cp1250 text to PANEL.CFG and sends service commands to simulated panels. The PanelWindow
 * fixture gives the station probes on RS485 ports. SavePanel1 saves panel 1 at address 4, reopens
 * the window and empties the request log, so the tests afterwards check the codes each simulated
 * address received through CodesAt and the channel records the simulated panel stored.
 */
#include "comm/PanelCommands.h"
#include "common/Cp1250.h"
#include "devices/PanelScreens.h"
#include "devices/PanelStation.h"
#include "devices/PanelWindowDriver.h"
#include "devices/ui/frm_panel.h"
#include "shell/Station.h"
#include "shell/ui/MyButton.h"
#include "support/ByteList.h"
#include "support/ScreenContent.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace paneltest;

// A station with probes 1..3 on the simulator's panels, probe 7 named but without a
// connection, probe 9 with a connection but no name.
struct PanelWindow : PanelStation, PanelWindowDriver<frm_panel> {
    PanelWindow() {
        for (int slot : {1, 2, 3}) station->probes[slot].Connection = QStringLiteral("RS485:%1").arg(slot);
        station->probes[7].Name = QStringLiteral("Komín");
        station->probes[9].Connection = QStringLiteral("127.0.0.9:7000");
    }
    frm_panel& Open() { return PanelWindowDriver<frm_panel>::Open(*station); }
    // Panel 1 on the simulator's panel at address 4, saved.
    void SavePanel1(const QStringList& probes) {
        Open();
        Control<QLineEdit>("Text2(1)")->setText("4");
        Control<QComboBox>("Combo1(1)")->setCurrentText(Port());
        for (const QString& p : probes) {
            // The row is looked up from the probe's text in ProbeList, so callers name probes
            // exactly as the list shows them, e.g. "01 : Sonda 1".
            Control<QListWidget>("List1(0)")->setCurrentRow(int(window->Settings().ProbeList().indexOf(p)));
            Click("MyButton1(0)");
        }
        Click("Command1(0)");
        // Reopening loads the window from the file just saved, and clearing the log keeps earlier
        // traffic out of later checks.
        Open();
        server.clearRequests();
    }
};

TEST(frm_panel, OpensEmptyAndListsNamedProbesAndEveryConnection) {
    PanelWindow w;
    frm_panel& f = w.Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("QN-HU32 konfigurace"));
    EXPECT_EQ(f.size(), QSize(753, 411));
    EXPECT_EQ(w.Entries("List1(0)"),
              (QStringList{"01 : Sonda 1", "02 : Sonda 2", "03 : Sonda 3", QStringLiteral("07 : Komín")}));
    // Both port combos list every connection, including probe 9's, but start with nothing
    // selected.
    for (const char* combo : {"Combo1(1)", "Combo1(4)"}) {
        QComboBox* c = w.Control<QComboBox>(combo);
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        EXPECT_EQ(items, (QStringList{"RS485:1", "RS485:2", "RS485:3", "127.0.0.9:7000"}));
        EXPECT_EQ(c->currentText(), "");
    }
    EXPECT_EQ(w.Control<QLineEdit>("Text1(1)")->text(), "");
    EXPECT_TRUE(w.Entries("List1(1)").isEmpty());
    EXPECT_TRUE(w.Control("Text1(1)")->isVisible());
    EXPECT_FALSE(w.Control("Text1(2)")->isVisible());
    // Tab index 2 is the third panel. Its list and check box take the place of the first tab's
    // controls.
    w.Control<QTabBar>("TabStrip1")->setCurrentIndex(2);
    EXPECT_TRUE(w.Control("List1(3)")->isVisible());
    EXPECT_FALSE(w.Control("List1(1)")->isVisible());
    EXPECT_TRUE(w.Control("Check1(3)")->isVisible());
    EXPECT_TRUE(w.server.requests().isEmpty());
}

TEST(frm_panel, PictureButtonsAndSavingEightyLines) {
    PanelWindow w;
    w.Open();
    for (const char* name : {"MyButton1(0)", "MyButton1(1)", "MyButton1(2)", "MyButton1(3)"}) {
        auto* button = w.Control<MyButton>(name);
        EXPECT_FALSE(button->icon().isNull()) << name;  // pictures, drawn without their captions
        EXPECT_EQ(button->PicturePos, 4) << name;
    }
    w.Click("MyButton1(3)");
    // Unlike the data panel window, adding all twice here lists each of the four probes twice: 8
    // entries.
    w.Click("MyButton1(3)");
    EXPECT_EQ(w.Entries("List1(1)").size(), 8);  // every probe twice
    w.Control<QListWidget>("List1(1)")->setCurrentRow(1);
    // Row 1 holds "02 : Sonda 2". Removing it moves "03" up and puts the selection on row 0.
    w.Click("MyButton1(1)");
    EXPECT_EQ(w.Entries("List1(1)").mid(0, 2), (QStringList{"01 : Sonda 1", "03 : Sonda 3"}));
    EXPECT_EQ(w.Control<QListWidget>("List1(1)")->currentRow(), 0);
    // MyButton1(2) empties the whole list.
    w.Click("MyButton1(2)");
    EXPECT_TRUE(w.Entries("List1(1)").isEmpty());
    w.Control<QListWidget>("List1(0)")->setCurrentRow(3);
    w.Click("MyButton1(0)");
    w.Click("MyButton1(0)");
    EXPECT_EQ(w.Entries("List1(1)"), (QStringList{QStringLiteral("07 : Komín"), QStringLiteral("07 : Komín")}));

    // Tab 2: 20 entries, of which 16 are saved.
    w.Control<QTabBar>("TabStrip1")->setCurrentIndex(1);
    // Five add-all clicks give 5 × 4 = 20 entries on the second tab. Only 16 channels fit, so the
    // save keeps the first 16.
    for (int i = 0; i < 5; ++i) w.Click("MyButton1(3)");
    EXPECT_EQ(w.Entries("List1(2)").size(), 20);
    w.Control<QLineEdit>("Text1(1)")->setText(QStringLiteral("Vstupní hala"));
    w.Control<QLineEdit>("Text2(1)")->setText("4");
    w.Control<QComboBox>("Combo1(1)")->setCurrentText(w.Port());
    w.Control<QCheckBox>("Check1(1)")->setChecked(true);
    w.Click("Command1(0)");
    EXPECT_FALSE(w.window->isVisible());

    // Each panel takes a name, the address between spaces, the port, 16 channel lines ("?" where
    // empty) and its check box as 0 or 1. That is 20 lines per panel, and 4 × 20 = 80.
    QByteArray expected = cp1250::Encode(QStringLiteral("Vstupní hala")) + "\r\n 4 \r\n" + w.Port().toLatin1() + "\r\n";
    expected += cp1250::Encode(QStringLiteral("07 : Komín\r\n07 : Komín\r\n"));
    for (int ch = 3; ch <= 16; ++ch) expected += "?\r\n";
    // Panel 1's switch is 1. Panel 2 follows with an empty name, address 0 and an empty port.
    expected += " 1 \r\n\r\n 0 \r\n\r\n";
    const QStringList all = w.window->Settings().ProbeList();
    // The 20 entries cycle through the four probes, so saved channel ch holds all[ch % 4].
    for (int ch = 0; ch < 16; ++ch) expected += cp1250::Encode(all[ch % 4]) + "\r\n";
    expected += " 0 \r\n";
    for (int n = 3; n <= 4; ++n) {
        expected += "\r\n 0 \r\n\r\n";
        for (int ch = 1; ch <= 16; ++ch) expected += "?\r\n";
        expected += " 0 \r\n";
    }
    EXPECT_EQ(w.temp.ReadFile("PANEL.CFG"), expected);
    EXPECT_EQ(w.temp.ReadFile("PANEL.CFG").count("\r\n"), 80);
    EXPECT_EQ(w.station->panels.Panels[1].Lines[2], QStringLiteral("07 : Komín"));
    EXPECT_EQ(w.station->panels.Panels[1].StatusToUB8, 1);

    // Opened again: what was saved.
    w.Open();
    EXPECT_EQ(w.Control<QLineEdit>("Text1(1)")->text(), QStringLiteral("Vstupní hala"));
    EXPECT_EQ(w.Control<QComboBox>("Combo1(1)")->currentText(), w.Port());
    EXPECT_EQ(w.Entries("List1(1)").size(), 2);
    // Reopened, the second tab shows the 16 saved entries, not the 20 that had been listed.
    EXPECT_EQ(w.Entries("List1(2)").size(), 16);
    EXPECT_TRUE(w.Control<QCheckBox>("Check1(1)")->isChecked());
    EXPECT_TRUE(w.server.requests().isEmpty());
}

TEST(frm_panel, WritesAndReadsBackTheChannelConfiguration) {
    PanelWindow w;
    w.station->cycle.DataPeriod = 30;
    w.SavePanel1({"01 : Sonda 1", "02 : Sonda 2"});
    // Emptying the simulated panel's stored records makes the next check prove that Command1(3)
    // wrote all 16 channels.
    w.panels[0]->channelConfig.fill(QByteArray());
    w.Click("Command1(3)");
    EXPECT_EQ(w.station->status.PanelText(1), QStringLiteral("PANEL s adresou 4 je nakonfigurován."));
    for (int ch = 1; ch <= 16; ++ch) {
        // Each channel record is 25 bytes, starts with its channel number and is paired with the
        // station's data period of 30.
        EXPECT_EQ(w.panels[0]->channelConfig[size_t(ch - 1)].size(), 25);
        EXPECT_EQ(quint8(w.panels[0]->channelConfig[size_t(ch - 1)][0]), ch);
        EXPECT_EQ(w.panels[0]->channelPeriod[size_t(ch - 1)], 30);
    }
    EXPECT_EQ(w.panels[0]->channelConfig[1].mid(1, 3), QByteArray("\x0c\x05\x02"));
    // Empty channels carry "?" at offset 9.
    EXPECT_EQ(w.panels[0]->channelConfig[2].mid(9, 1), "?");

    w.server.clearRequests();
    w.Click("Command1(2)");
    // Reading back asks once per channel: 16 requests to address 4, every one of them "SR".
    EXPECT_EQ(w.CodesAt(4).size(), 16);
    EXPECT_EQ(w.station->comm.Replies<PanelReplies>().PanelConfigText, "000000");
    EXPECT_EQ(w.CodesAt(4).count("SR"), 16);
}

// A probe name typed with an emoji (two 16-bit units, one character) still makes a record
// of 25 bytes: the panel gets every channel in its place, the emoji as "?".
TEST(frm_panel, AnEmojiInAProbeNameKeepsEveryChannelInPlace) {
    PanelWindow w;
    w.station->cycle.DataPeriod = 30;
    w.station->setupGrid.SetCell(1, ProbeGrid::ColName, QString::fromUtf8("Komín \U0001F321 venku"));
    w.SavePanel1({"01 : Sonda 1", "02 : Sonda 2"});
    w.panels[0]->channelConfig.fill(QByteArray());
    w.Click("Command1(3)");
    EXPECT_EQ(w.station->status.PanelText(1), QStringLiteral("PANEL s adresou 4 je nakonfigurován."));
    EXPECT_TRUE(w.temp.prompt.asked.isEmpty());

    // Unused channels get 8 bytes headed by the channel number, then "0?", 14 spaces and a zero
    // byte: 8 + 2 + 14 + 1 = 25.
    const auto emptyChannel = [](int ch) {
        return testbytes::Bytes({ch, 0, 0, 0, 0x00, 0x64, 0x00, 0xC8}) + "0?" + QByteArray(14, ' ') + QByteArray(1, '\0');
    };
    // The emoji counts as one character and becomes a single "?", and "í" becomes "i". The name
    // field stays 16 bytes: "1" plus 15 characters padded with spaces.
    QList<QByteArray> expected = {
        testbytes::Bytes({1, 3, 0, 1, 0, 0, 0, 0}) + "1Komin ? venku  " + QByteArray(1, '\0'),
        testbytes::Bytes({2, 12, 5, 2, 0, 0, 0, 0}) + "1Sonda 2        " + QByteArray(1, '\0'),
    };
    for (int ch = 3; ch <= 16; ++ch) expected << emptyChannel(ch);
    for (int ch = 1; ch <= 16; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(w.panels[0]->channelConfig[size_t(ch - 1)], expected[ch - 1]);
        EXPECT_EQ(w.panels[0]->channelPeriod[size_t(ch - 1)], 30);
    }
    // Writing sends one "SW" per channel to address 4.
    EXPECT_EQ(w.CodesAt(4), QList<QByteArray>(16, "SW"));
}

// What is refused sends nothing: an address that is no byte, a period longer than a byte.
TEST(frm_panel, RefusedRequestsSendNothing) {
    struct Case {
        const char* name;
        const char* address;
        double period;
        const char* button;
    } cases[] = {
        {"address 256 for the code", "256", 10, "Command1(4)"},
        {"negative address for the clock", "-1", 10, "Command1(9)"},
        {"period 300 s for the configuration", "4", 300, "Command1(3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelWindow w;
        w.SavePanel1({"01 : Sonda 1"});
        w.station->cycle.DataPeriod = c.period;
        w.Control<QLineEdit>("Text2(1)")->setText(c.address);
        w.Click(c.button);
        // The short wait lets a wrongly sent request show up before the log is checked.
        w.server.waitForRequests(1, 100);
        EXPECT_TRUE(w.server.requests().isEmpty());
        EXPECT_EQ(w.temp.prompt.asked.size(), 1);
    }
    PanelWindow w;
    w.Open();
    // An address of 300 in panel 3's box makes the save refuse: the window stays open and no
    // PANEL.CFG is written.
    w.Control<QLineEdit>("Text2(3)")->setText("300");
    w.Click("Command1(0)");
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_FALSE(QFileInfo::exists(w.temp.File("PANEL.CFG")));
}

TEST(frm_panel, ServiceCommandsReachThePanel) {
    PanelWindow w;
    w.SavePanel1({"01 : Sonda 1"});
    w.GiveRecords(w.panels[0], 2);

    // An unsaved address goes out over the saved link.
    w.Control<QLineEdit>("Text2(1)")->setText("6");
    w.Click("Command1(4)");
    EXPECT_EQ(w.CodesAt(6), QList<QByteArray>{"C"});
    w.Control<QLineEdit>("Text2(1)")->setText("4");

    // Answering No to the erase question sends nothing to address 4.
    w.temp.prompt.answers = {false};
    w.Click("Command1(7)");  // "Vymaž záznamy", No
    EXPECT_TRUE(w.CodesAt(4).isEmpty());
    EXPECT_EQ(w.temp.prompt.asked.last(), QStringLiteral("Dotaz|Chcete vymazat záznamy z panelu HUR16 ?"));

    // The download asker answers Yes, and Rows(1) then holds the panel's two records.
    w.asker.actions = {ScriptedRecordDownloadAsker::Action::Yes};
    w.Click("Command1(6)");  // "Čtií záznamy"
    EXPECT_EQ(w.Rows(1).size(), 2u);
    w.Click("Command1(5)");  // "Počet záznamů"
    w.Click("Command1(8)");  // "Čti čas"
    w.Click("Command1(9)");  // "Nastav čas"
    w.Click("Command1(10)");  // "Mód MASTER"
    // These are the codes all five commands sent to address 4, in click order.
    EXPECT_EQ(w.CodesAt(4), (QList<QByteArray>{"z", "Z", "Z", "z", "H", "Hn", "x"}));
    // The set-time command reached the simulated panel once, and master mode is now on.
    EXPECT_EQ(w.panels[0]->clockSets, 1);
    EXPECT_TRUE(w.panels[0]->masterMode);

    // Yes to the same question clears the panel's records, and the window stays open until
    // Command1(1) closes it.
    w.temp.prompt.answers = {true};
    w.Click("Command1(7)");  // "Vymaž záznamy", Yes
    EXPECT_EQ(w.panels[0]->clears, 1);
    EXPECT_TRUE(w.panels[0]->records.isEmpty());
    EXPECT_TRUE(w.window->isVisible());
    w.Click("Command1(1)");
    EXPECT_FALSE(w.window->isVisible());
}

TEST(frm_panel, RendersFilled) {
    PanelWindow w;
    w.SavePanel1({"01 : Sonda 1", "02 : Sonda 2", "03 : Sonda 3"});
    w.Control<QLineEdit>("Text1(1)")->setText(QStringLiteral("Vrátnice"));
    EXPECT_TRUE(SaveScreen(*w.window, "frm_panel"));
    screen::ExpectControlsShown(&*w.window);
    EXPECT_EQ(screen::NotShown(&*w.window, {"Text1(1)"}), QStringList());
}

}  // namespace
