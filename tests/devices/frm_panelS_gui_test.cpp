/*
 * Tests the data panel settings window through PanelWindowDriver, which opens it on a PanelStation
 * where probes 1 and 3 have connections. Saving writes PANEL_S.CFG in the temporary folder and
 * updates the station's panel send switch and line count. Opening reads that file back. Input that
 * does not fit is refused with one prompt and no file.
 */
#include "devices/PanelScreens.h"
#include "devices/PanelStation.h"
#include "devices/PanelWindowDriver.h"
#include "devices/ui/frm_panelS.h"
#include "shell/Station.h"
#include "support/ScreenContent.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace paneltest;

struct DataPanelWindow : PanelStation, PanelWindowDriver<frm_panelS> {
    DataPanelWindow() {
        // These two connections are what the port combo offers, and RS485:2 is the one shown when
        // no file exists yet.
        station->probes[1].Connection = QStringLiteral("RS485:2");
        station->probes[3].Connection = QStringLiteral("127.0.0.5:9000");
    }
    frm_panelS& Open() { return PanelWindowDriver<frm_panelS>::Open(*station); }
};

TEST(frm_panelS, DesignTextsWithoutAFileAndItSendsNothing) {
    DataPanelWindow w;
    frm_panelS& f = w.Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Panel  VASK"));
    EXPECT_EQ(f.size(), QSize(626, 369));
    EXPECT_EQ(w.Control<QLineEdit>("Text1(1)")->text(), "Panel VASK");
    EXPECT_EQ(w.Control<QLineEdit>("Text2(1)")->text(), "100");
    EXPECT_EQ(w.Control<QComboBox>("Combo1(1)")->currentText(), "RS485:2");
    EXPECT_FALSE(w.Control<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(w.Control("Text1(2)")->isVisible());
    // Adding all twice still lists each probe once, unlike "add one" pressed twice, which
    // duplicates an entry.
    w.Click("MyButton1(3)");
    w.Click("MyButton1(3)");
    EXPECT_EQ(w.Entries("List1(1)"), w.Entries("List1(0)"));  // each probe once
    w.Click("Command1(0)");
    // Waiting up to 100 ms gives a stray request time to arrive before the empty log is checked.
    w.server.waitForRequests(1, 100);
    EXPECT_TRUE(w.server.requests().isEmpty());
}

TEST(frm_panelS, SavesItsLinesAndSwitch) {
    struct Case {
        const char* name;
        int addTwice;  // probe index added twice with "add one"; -1: nothing added
        bool send;
        QByteArray file;
    } cases[] = {
        {"an empty selection: 5 lines", -1, false, "Panel VASK\r\n 100 \r\nRS485:2\r\n 0 \r\n 0 \r\n"},
        {"a probe added twice: two lines", 1, true,
         "Panel VASK\r\n 100 \r\nRS485:2\r\n 2 \r\n02 : Sonda 2\r\n02 : Sonda 2\r\n 1 \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPanelWindow w;
        w.Open();
        if (c.addTwice >= 0) {
            w.Control<QListWidget>("List1(0)")->setCurrentRow(c.addTwice);
            w.Click("MyButton1(0)");
            w.Click("MyButton1(0)");
        }
        w.Control<QCheckBox>("Check1")->setChecked(c.send);
        w.Click("Command1(0)");
        EXPECT_FALSE(w.window->isVisible());
        EXPECT_EQ(w.temp.ReadFile("PANEL_S.CFG"), c.file);
        EXPECT_EQ(w.station->panels.DataPanelSendEnabled, c.send);
        // The station's line count follows the saved entries: 0 or 2.
        EXPECT_EQ(w.station->panels.DataPanelLineCount, c.addTwice >= 0 ? 2 : 0);
    }
}

// A last line of 2 leaves the switch as it was; the boxes show the file.
TEST(frm_panelS, ReadsTheFileBack) {
    DataPanelWindow w;
    // The "?" entry does not appear in the list, and the file's last line is 2.
    w.temp.WriteFile("PANEL_S.CFG", "Hala\r\n 9 \r\n127.0.0.5:9000\r\n 2 \r\n01 : Sonda 1\r\n?\r\n 2 \r\n");
    // A final 2 is neither 0 nor 1, so both earlier switch values survive the open, and the check
    // box mirrors them.
    for (bool before : {true, false}) {
        w.station->panels.DataPanelSendEnabled = before;
        w.Open();
        EXPECT_EQ(w.station->panels.DataPanelSendEnabled, before);
        EXPECT_EQ(w.Control<QCheckBox>("Check1")->isChecked(), before);
        EXPECT_EQ(w.Control<QLineEdit>("Text1(1)")->text(), "Hala");
        EXPECT_EQ(w.Control<QLineEdit>("Text2(1)")->text(), "9");
        EXPECT_EQ(w.Control<QComboBox>("Combo1(1)")->currentText(), "127.0.0.5:9000");
        EXPECT_EQ(w.Entries("List1(1)"), QStringList{"01 : Sonda 1"});
    }
    w.Control<QListWidget>("List1(1)")->setCurrentRow(0);
    w.Click("MyButton1(1)");
    EXPECT_TRUE(w.Entries("List1(1)").isEmpty());
    w.Click("Command1(1)");
    EXPECT_FALSE(w.window->isVisible());
    // The count stays 2 because closing with Command1(1) does not save the emptied list.
    EXPECT_EQ(w.station->panels.DataPanelLineCount, 2);  // closed without saving
}

TEST(frm_panelS, RefusesWhatDoesNotFit) {
    struct Case {
        const char* name;
        const char* address;
        int probes;
    } cases[] = {{"address 256", "256", 1}, {"65 lines", "100", 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPanelWindow w;
        w.Open();
        w.Control<QLineEdit>("Text2(1)")->setText(c.address);
        w.Control<QListWidget>("List1(0)")->setCurrentRow(0);
        for (int i = 0; i < c.probes; ++i) w.Click("MyButton1(0)");
        w.Click("Command1(0)");
        EXPECT_TRUE(w.window->isVisible());
        // Nothing is written, and exactly one prompt explains the refusal.
        EXPECT_FALSE(QFileInfo::exists(w.temp.File("PANEL_S.CFG")));
        EXPECT_EQ(w.temp.prompt.asked.size(), 1);
    }
}

TEST(frm_panelS, RendersFilled) {
    DataPanelWindow w;
    w.Open();
    // The list and the switch are filled before the picture is taken, so the saved screen shows
    // populated controls.
    w.Click("MyButton1(3)");
    w.Control<QCheckBox>("Check1")->setChecked(true);
    EXPECT_TRUE(SaveScreen(*w.window, "frm_panelS"));
    screen::ExpectControlsShown(&*w.window);
}

}  // namespace
