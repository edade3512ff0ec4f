/*
 * Drives the BYL-02 aerosol monitor window through its real widgets: a station with its main
 * window, and a simulated monitor at address 6 in probe slot 3 reached over loopback UDP. The
 * constructor adds the device, fills in the probe, records the body of every request reaching the
 * simulated line, then shows the main window and registers its commands. Tests open the window
 * through the menu items, click and type into its controls, and then check captions, boxes, the
 * recorded request bodies, station settings, written files and the data cycle's state.
 */
#include "app/ui/WindowCommands.h"
#include "archive/ui/ChartComponent.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/FamilyHarness.h"
#include "common/Cp1250.h"
#include "devices/ui/frm_BYL02.h"
#include "displays/ui/DisplayWindows.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "sim/AerosolMonitorSim.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <cmath>
#include <gtest/gtest.h>

using namespace familytest;

namespace {

// Must match both the simulated monitor's address and the probe's Address, or no request would
// reach the device.
constexpr int kBylAddress = 6;
// Index into the station's probe table, also used for the selected probe and the
// information-window requests.
constexpr int kBylSlot = 3;

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The station with its main window and a simulated BYL-02 on loopback, the window opened
// the operator's way.
class AerosolWindowTest : public ::testing::Test {
protected:
    AerosolWindowTest() {
        // addDevice returns the device it was handed, which is the AerosolMonitor made on the same
        // line, so the cast holds.
        monitor = static_cast<sim::AerosolMonitor*>(
            s.line->addDevice(std::make_unique<sim::AerosolMonitor>(kBylAddress)));
        ProbeRecord& bly = st().probes[kBylSlot];
        bly.Type = QStringLiteral("BLY_02");
        bly.Name = QStringLiteral("Aerosoly komín");
        bly.Address = kBylAddress;
        // Host and port are joined with ":", the form the station uses to reach the simulated
        // line.
        bly.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        // Every request body is appended, so tests clear the list right before the clicks they
        // check.
        QObject::connect(s.line, &sim::SimLine::requestArrived,
                         [this](const sim::SimRequest& r) { bodies.append(r.body); });
        st().AccessLevel = 1;
        window.resize(1400, 700);
        window.show();
        // Commands are registered only after the window is shown, so the menu items that tests
        // trigger already exist.
        RegisterWindowCommands(window, st());
    }
    Station& st() { return *s.station; }

    // "Datový cyklus OFF", then "Aerosoly BLY_02".
    frm_BYL02* OpenFromCommands() {
        window.Item("m2(0)")->trigger();
        window.Item("m2(8)")->trigger();
        return Find();
    }
    // Returns the first visible monitor window, skipping hidden sub-windows, or null when none is
    // open.
    frm_BYL02* Find() {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (auto* f = qobject_cast<frm_BYL02*>(w->widget()); f && !w->isHidden()) return f;
        return nullptr;
    }
    int OpenCount() {
        // Runs pending deferred deletions first, so windows already closed and scheduled for
        // deletion are not counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (qobject_cast<frm_BYL02*>(w->widget()) && !w->isHidden()) ++n;
        return n;
    }
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Select-all plus Backspace clears the old text, then real key clicks type the new one. An
    // empty string leaves the box empty.
    static void Type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    // Members are built in declaration order, so the station exists before the main window that
    // takes it.
    FamilyStation s;
    sim::AerosolMonitor* monitor = nullptr;
    QList<QByteArray> bodies;
    int cycles = 0;
    // The callback passed to the main window counts its calls in cycles.
    MDI_hlavni window{*s.station, [this](int) { ++cycles; }};
};

TEST_F(AerosolWindowTest, OpensFromTheCommandsMenuAtItsPlaceWithItsTexts) {
    // Integral mode is set before opening, so Check3 must appear already ticked.
    st().settings.AerosolIntegralMode = 1;
    frm_BYL02* w = OpenFromCommands();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "BYL-02");
    // Integer division gives a size of 1202 x 449 and a position of 6, 6.
    EXPECT_EQ(w->size(), QSize(18030 / 15, 6735 / 15));
    EXPECT_EQ(w->parentWidget()->pos(), QPoint(100 / 15, 100 / 15));
    EXPECT_FALSE(w->parentWidget()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"Command2(0)", "Kód zařízení"},   {"Command2(1)", "Čtení dat"},
        {"Command2(2)", "Průtok"},         {"Command2(3)", "Test"},
        {"Command2(4)", "Uvolnění pásky"}, {"Command2(5)", "Posuní pásky"},
        {"Command2(6)", "START"},          {"Command2(7)", "STOP"},
        {"Command2(8)", "Přítlak pásky"},  {"Command2(9)", "Čti"},
        {"Command2(10)", "Zapiš"},         {"Command2(11)", "Čti spektrum LEVÉ"},
        {"Command2(12)", "Čti spektrum PRAVÝ"}, {"Command2(13)", "Uložení spekter"},
        {"Check1", "AUTO-spek LEVÉ"},      {"Check2", "AUTO-spek PRAVE"},
        {"Check3", "integrální mód"},      {"Check4", "automatický posun pásky"},
        {"Label1(4)", "Levý detektor"},    {"Label1(5)", "Pravý detektor"},
        {"Label1(0)", "ROI1 :"},           {"Label1(3)", "Zisk L:"},
        {"Label1(8)", "ROI3 :"},           {"Label1(9)", "Zisk P:"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(t.name));
        ASSERT_NE(c, nullptr);
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
        if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
        EXPECT_EQ(shown, QString::fromUtf8(t.text));
    }
    EXPECT_EQ(w->findChild<QLineEdit*>("Text1(0)")->text(), "0");
    EXPECT_EQ(w->findChild<QLineEdit*>("Text1(0)")->maxLength(), 3);
    EXPECT_EQ(w->findChild<QLineEdit*>("Text1(2)")->text(), "1800");
    EXPECT_EQ(w->findChild<QLineEdit*>("Text1(2)")->maxLength(), 5);
    // Only boxes 0 and 2 of this group exist; index 1 is absent.
    EXPECT_EQ(w->findChild<QLineEdit*>("Text1(1)"), nullptr);
    EXPECT_EQ(w->Command1->objectName(), "Command1(1)");
    EXPECT_EQ(w->Command1->text(), QString::fromUtf8("&Zavřít"));
    EXPECT_NE(w->findChild<ChartComponent*>("ecGraph1(0)"), nullptr);
    EXPECT_TRUE(w->Check3->isChecked());
    EXPECT_TRUE(st().forms.IsFormLoaded("frm_BYL02"));

    // A second command shows the same window.
    window.Item("m2(8)")->trigger();
    EXPECT_EQ(OpenCount(), 1);
}

// The picker of the daily shift is usable exactly while the shift is ticked, from the
// opening on.
TEST_F(AerosolWindowTest, ThePickerFollowsTheTapeShiftBox) {
    // The first pass opens the window with the shift off. The second closes that window and
    // reopens it with the shift on, so in both cases the state is read at opening.
    for (bool shiftOn : {false, true}) {
        SCOPED_TRACE(shiftOn);
        st().settings.TapeShiftEnabled = shiftOn;
        st().settings.TapeShiftTime = QTime(5, 45, 0);
        frm_BYL02* w = shiftOn ? Find() : OpenFromCommands();
        if (shiftOn) {
            w->parentWidget()->close();
            window.Item("m2(8)")->trigger();
            w = Find();
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Check4->isChecked(), shiftOn);
        EXPECT_EQ(w->DTPicker1->isEnabled(), shiftOn);
        EXPECT_EQ(w->DTPicker1->time(), QTime(5, 45, 0));
        EXPECT_EQ(w->DTPicker1->displayFormat(), " HH:mm:ss");
        // A click changes the station's setting at once, not only when the window closes.
        Click(w->Check4);
        EXPECT_EQ(w->DTPicker1->isEnabled(), !shiftOn);
        EXPECT_EQ(st().settings.TapeShiftEnabled, !shiftOn);  // in force at once
        Click(w->Check4);
        EXPECT_EQ(w->DTPicker1->isEnabled(), shiftOn);
    }
    frm_BYL02* w = Find();
    // Check3 switches integral mode between 1 and 0 immediately on each click.
    Click(w->Check3);
    EXPECT_EQ(st().settings.AerosolIntegralMode, 1);
    Click(w->Check3);
    EXPECT_EQ(st().settings.AerosolIntegralMode, 0);
}

TEST_F(AerosolWindowTest, ButtonsTalkToTheMonitorAndFillTheBoxes) {
    frm_BYL02* w = OpenFromCommands();
    ASSERT_NE(w, nullptr);
    // Reading the device code makes the answer the window's caption.
    Click(w->Command2[0]);
    EXPECT_EQ(w->windowTitle(), "BLY02 v 3.0");

    // The byte order differs from the box order. Box 3 shows byte 0 (10), box 4 shows byte 3 (20),
    // box 5 shows byte 1 (30), and box 9 shows byte 12 (120).
    monitor->parameters = Bytes({10, 30, 60, 20, 50, 90, 11, 31, 61, 21, 51, 91, 120, 80});
    Click(w->Command2[9]);
    const char* shown[] = {"10", "20", "30", "50", "60", "90", "120",
                           "11", "21", "31", "51", "61", "91", "80"};
    for (int box = 3; box <= 16; ++box)
        EXPECT_EQ(w->Text1[size_t(box)]->text(), shown[box - 3]) << box;

    // A gain outside 50..150 goes out as 100 and the box shows it.
    Type(w->Text1[9], QStringLiteral("49"));
    // The emptied box 4 is written as 0 in byte 3, and the gain of 49 in box 9 goes out as 100 in
    // byte 12.
    Type(w->Text1[4], QString());
    Click(w->Command2[10]);
    EXPECT_EQ(w->Text1[9]->text(), "100");
    EXPECT_EQ(monitor->parameters, Bytes({10, 30, 60, 0, 50, 90, 11, 31, 61, 21, 51, 91, 100, 80}));

    Type(w->Text1[0], QStringLiteral("300"));
    // A flow of 300 is capped at 255, the most a byte can hold.
    Click(w->Command2[2]);
    EXPECT_EQ(monitor->flowSetpoint, 255);

    // A decimal comma is accepted, and 91.5 rounds to 92.
    Type(w->Text1[2], QStringLiteral("91,5"));
    Click(w->Command2[6]);
    EXPECT_EQ(monitor->measuringTime, 92);

    // A box that does not fit: refused by name in the banner, nothing sent.
    bodies.clear();
    // Box 13 shows byte 10, named "ROI2 P" in the warning. A value of 300 does not fit in a byte,
    // so the whole write is refused.
    Type(w->Text1[13], QStringLiteral("300"));
    Click(w->Command2[10]);
    EXPECT_TRUE(bodies.isEmpty());
    EXPECT_TRUE(st().status.WarningText().contains("ROI2 P")) << st().status.WarningText().toStdString();
}

TEST_F(AerosolWindowTest, AFailedCodeReadShowsItsResultCodeAsCaption) {
    // A bad checksum on the code reply leaves the window showing the result code in place of a
    // device code.
    s.line->addFault(kBylAddress, "C", sim::SimFault::badChecksum());
    frm_BYL02* w = OpenFromCommands();
    Click(w->Command2[0]);
    EXPECT_EQ(w->windowTitle(), "ERR3");
}

// The device's code is text of the station's code page, as the information window shows it.
TEST_F(AerosolWindowTest, TheCaptionIsTheCodeInTheStationsCodePage) {
    // The simulated device sends its code as cp1250 bytes, and the caption must show them decoded
    // back to the same text.
    monitor->setDeviceCode(cp1250::Encode(QStringLiteral("Měřič č. 7 – BYL")));
    frm_BYL02* w = OpenFromCommands();
    Click(w->Command2[0]);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Měřič č. 7 – BYL"));
}

// The cycle's information step runs command 0 without the window: an open window still
// shows the answer as its caption.
TEST_F(AerosolWindowTest, ACodeReadByTheCycleBecomesTheCaption) {
    frm_BYL02* w = OpenFromCommands();
    ASSERT_NE(w, nullptr);
    aerosolservice::Boxes boxes;
    // The service runs without the window's boxes; the open window's caption still takes the
    // answer.
    aerosolservice::Run(st(), aerosolservice::DeviceCode, boxes);
    EXPECT_EQ(w->windowTitle(), "BLY02 v 3.0");
}

// While a request waits for its answer a click is refused in the banner and an AUTO tick
// is skipped: nothing goes out.
TEST_F(AerosolWindowTest, NothingStartsWhileARequestWaits) {
    frm_BYL02* w = OpenFromCommands();
    bodies.clear();
    // While InProgress is set, the click is refused with a warning in the banner and the AUTO tick
    // does nothing.
    st().comm.InProgress = true;
    Click(w->Command2[11]);
    w->Model().AutoTick(AerosolMonitorWindow::Left);
    st().comm.InProgress = false;
    EXPECT_TRUE(bodies.isEmpty());
    EXPECT_TRUE(st().status.WarningText().contains(QString::fromUtf8("probíhá")));
    // A tick during a running cycle waits for the next one as well.
    st().cycle.CycleRunning = true;
    w->Model().AutoTick(AerosolMonitorWindow::Right);
    st().cycle.CycleRunning = false;
    EXPECT_TRUE(bodies.isEmpty());
}

TEST_F(AerosolWindowTest, AutoBoxesReadTheirSpectrumEveryPeriodUntilStop) {
    frm_BYL02* w = OpenFromCommands();
    monitor->spectrumTime = 600;
    Click(w->Check1);
    Click(w->Check2);
    AerosolMonitorWindow& m = w->Model();
    for (int side : {1, 2}) {
        EXPECT_TRUE(m.AutoTimer(side).isActive());
        // Both timers run with a 1500 interval once their boxes are ticked.
        EXPECT_EQ(m.AutoTimer(side).interval(), 1500);
    }
    bodies.clear();
    m.AutoTick(AerosolMonitorWindow::Left);
    m.AutoTick(AerosolMonitorWindow::Right);
    // A left tick reads "SL" and a right tick reads "SP", and the chart's data set names the side
    // and the device's time.
    EXPECT_EQ(bodies, (QList<QByteArray>{"SL", "SP"}));
    EXPECT_EQ(w->ecGraph1->DataSet(1)->name(), "Spectrum P T = 600 [s]");
    // Unticking one box ends its reads only.
    Click(w->Check2);
    EXPECT_FALSE(m.AutoTimer(2).isActive());
    EXPECT_TRUE(m.AutoTimer(1).isActive());
    // Ticking again restarts the right side's reads before STOP is tried.
    Click(w->Check2);

    bodies.clear();
    // STOP unticks both boxes, stops both timers, and sends only "x".
    Click(w->Command2[7]);
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_FALSE(m.AutoTimer(1).isActive());
    EXPECT_FALSE(m.AutoTimer(2).isActive());
    EXPECT_EQ(bodies, (QList<QByteArray>{"x"}));
}

// The chart shows the spectrum read last; "Uložení spekter" reads and draws left, then
// right, then writes both under the station's clock.
TEST_F(AerosolWindowTest, SpectraAreDrawnAndSaved) {
    for (int c = 0; c < 100; ++c) {
        // Channel 2 is the peak of each side (1000 left, 1500 right); every other channel holds c
        // on the left and 2c on the right.
        monitor->spectra[0][size_t(c)] = quint16(c == 2 ? 1000 : c);
        monitor->spectra[1][size_t(c)] = quint16(c == 2 ? 1500 : 2 * c);
    }
    monitor->spectrumTime = 600;
    frm_BYL02* w = OpenFromCommands();
    Type(w->Text1[2], QStringLiteral("600"));
    // The measuring time is set first, so the spectrum names carry T = 600.
    Click(w->Command2[6]);
    Click(w->Command2[11]);
    QCPAxis* y = w->ecGraph1->yAxis;
    EXPECT_EQ(y->range().upper, 1000);
    EXPECT_EQ(st().devices.AerosolSpectrumScale, 2000);
    EXPECT_EQ(w->ecGraph1->DataSet(1)->name(), "Spectrum L T = 600 [s]");

    bodies.clear();
    // Saving reads left, then right, so the chart ends on the right spectrum with a y range of
    // 2000.
    Click(w->Command2[13]);
    EXPECT_EQ(bodies, (QList<QByteArray>{"SL", "SP"}));
    EXPECT_EQ(w->ecGraph1->DataSet(1)->name(), "Spectrum P T = 600 [s]");
    EXPECT_EQ(y->range().upper, 2000);
    const QByteArray file = ReadBytes(s.temp.dir.filePath("AERO/Sp_05_03_26__14_07_09.TXT"));
    // The file starts with the time, then one line per channel of left tab right: channel 0 is 0
    // and 0, channel 1 is 1 and 2, channel 2 is 1000 and 1500.
    EXPECT_TRUE(file.startsWith(" 600 \r\n 0 \t 0 \r\n 1 \t 2 \r\n 1000 \t 1500 \r\n")) << file.left(60).toStdString();
}

// "&Zavřít" stores the three settings in AERO.CFG and leaves the cycle as it was.
TEST_F(AerosolWindowTest, CloseWritesTheSettingsFile) {
    frm_BYL02* w = OpenFromCommands();
    Click(w->Check3);
    Click(w->Check4);
    w->DTPicker1->setTime(QTime(6, 30, 5));
    // Changing the picker does not change the setting; only closing with this button stores it.
    EXPECT_EQ(st().settings.TapeShiftTime, QTime(0, 0, 0));  // only closing takes it
    Click(w->Command1);
    EXPECT_EQ(OpenCount(), 0);
    // The written file must match the reference file byte for byte.
    EXPECT_EQ(ReadBytes(s.temp.dir.filePath("AERO.CFG")), ReadBytes(ZOLT_TEST_DATA "/shell/AERO.CFG"));
    EXPECT_EQ(st().settings.TapeShiftTime, QTime(6, 30, 5));
    // The cycle stays paused, as the "Datový cyklus OFF" command left it when the window was
    // opened.
    EXPECT_TRUE(st().cycle.CyclePaused);
}

TEST_F(AerosolWindowTest, TheCloseBoxSavesNothingAndLeavesTheCycle) {
    frm_BYL02* w = OpenFromCommands();
    Click(w->Check1);
    w->DTPicker1->setTime(QTime(8, 0, 0));
    w->parentWidget()->close();
    EXPECT_EQ(OpenCount(), 0);
    // Closing through the frame writes no file and drops the picker's change; the form is also
    // unloaded.
    EXPECT_FALSE(QFile::exists(s.temp.dir.filePath("AERO.CFG")));
    EXPECT_EQ(st().settings.TapeShiftTime, QTime(0, 0, 0));
    EXPECT_TRUE(st().cycle.CyclePaused);
    EXPECT_FALSE(st().forms.IsFormLoaded("frm_BYL02"));
}

TEST_F(AerosolWindowTest, ASettingsFileThatCannotBeWrittenIsReportedByName) {
    frm_BYL02* w = OpenFromCommands();
    // A folder in the file's place makes the write fail.
    QDir(s.temp.dir.path()).mkdir("AERO.CFG");  // a folder in the file's place
    Click(w->Check3);
    Click(w->Command1);
    EXPECT_TRUE(st().status.WarningText().contains("AERO.CFG"));
    // The failure is reported, but the setting changed by the click stays in force.
    EXPECT_EQ(st().settings.AerosolIntegralMode, 1);
}

// Esc: the data cycle runs again, the information window goes too, nothing is saved.
TEST_F(AerosolWindowTest, EscapeResumesTheCycleAndSavesNothing) {
    st().displays.SelectedProbe = kBylSlot;
    window.Item("m2(0)")->trigger();
    // The service window command opens both the information window and this window, without the
    // cycle-off step.
    window.Item("m22d")->trigger();  // "Servisní okno" opens both windows
    ASSERT_TRUE(st().displays.Info.Open);
    frm_BYL02* w = Find();
    ASSERT_NE(w, nullptr);
    w->DTPicker1->setTime(QTime(7, 0, 0));
    // Esc in any box closes the window, resumes the cycle, closes the information window, and
    // saves nothing.
    QTest::keyClick(w->Text1[5], Qt::Key_Escape);
    EXPECT_FALSE(st().cycle.CyclePaused);
    EXPECT_FALSE(st().displays.Info.Open);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(QFile::exists(s.temp.dir.filePath("AERO.CFG")));
    EXPECT_EQ(st().settings.TapeShiftTime, QTime(0, 0, 0));
}

// A close during STOP's half-second wait waits for the command: the stop still goes out
// and the window goes after it.
TEST_F(AerosolWindowTest, ClosingDuringACommandWaitsForItsEnd) {
    frm_BYL02* w = OpenFromCommands();
    QPointer<frm_BYL02> alive(w);
    bodies.clear();
    // The timer fires 100 ms into STOP's wait, so Esc arrives while the command is still running.
    QTimer::singleShot(100, w, [w] { QTest::keyClick(w->Text1[3], Qt::Key_Escape); });
    Click(w->Command2[7]);
    EXPECT_EQ(bodies, (QList<QByteArray>{"x"}));
    EXPECT_FALSE(st().cycle.CyclePaused);
    // The window is destroyed only after its pending events have run. The QPointer becomes null
    // then, and the test waits for that.
    EXPECT_TRUE(RunEventsPatiently([&] { return alive.isNull(); }));  // the window goes once its events ran
    EXPECT_EQ(OpenCount(), 0);
}

// "Servisní okno" while measuring runs: the window opens afresh beside the information
// window and the cycle is not paused.
TEST_F(AerosolWindowTest, ServiceWindowOpensWhileMeasuringRuns) {
    st().displays.SelectedProbe = kBylSlot;
    window.Item("m22d")->trigger();
    frm_BYL02* first = Find();
    ASSERT_NE(first, nullptr);
    // Ticking an AUTO box in the first window marks state that a fresh window must not carry over.
    Click(first->Check1);
    window.Item("m22d")->trigger();
    EXPECT_EQ(OpenCount(), 1);
    frm_BYL02* second = Find();
    ASSERT_NE(second, nullptr);
    // The second window starts with its AUTO box unticked, so it was opened afresh, and only one
    // is shown.
    EXPECT_FALSE(second->Check1->isChecked());
    EXPECT_FALSE(st().cycle.CyclePaused);
    EXPECT_TRUE(st().cycle.InfoWindowRequest[kBylSlot]);
    // The information window's close button takes the service window with it.
    st().displays.CloseWindow(QStringLiteral("frm_BYL02"));
    EXPECT_EQ(OpenCount(), 0);
}

TEST_F(AerosolWindowTest, Screen) {
    for (int c = 0; c < 100; ++c) {
        // The synthetic spectrum has a falling background of 60 + 1500/(c + 3) with peaks at
        // channels 38 and 71. Channel 0 gives 60 + 500 = 560, and channel 38 gives about 60 + 36.6
        // + 900, which quint16 truncates to 996.
        const double peak = 900 * std::exp(-std::pow((c - 38) / 6.0, 2)) +
                            400 * std::exp(-std::pow((c - 71) / 4.0, 2));
        monitor->spectra[0][size_t(c)] = quint16(60 + 1500.0 / (c + 3) + peak);
    }
    monitor->spectrumTime = 1790;
    monitor->parameters = Bytes({5, 30, 60, 25, 55, 95, 6, 31, 62, 26, 56, 96, 100, 104});
    st().settings.TapeShiftEnabled = true;
    st().settings.TapeShiftTime = QTime(6, 30, 0);
    frm_BYL02* w = OpenFromCommands();
    Click(w->Command2[0]);
    Click(w->Command2[9]);
    Click(w->Command2[11]);
    Click(w->Check1);
    // Pending events are processed first, so the saved image shows the state after all the clicks.
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreen(w->parentWidget(), QStringLiteral("frm_BYL02")));
    screen::ExpectControlsShown(w->parentWidget());
}

}  // namespace
