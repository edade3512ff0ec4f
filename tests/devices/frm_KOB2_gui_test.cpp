/*
 * Drives the KOB2 setup window inside the real main window against a simulated probe on the UDP
 * line. It checks how the window opens from the command menu and how it lays out its controls. It
 * also checks writing and reading back the parameters, refusing a value that does not fit, and
 * running, stopping, saving and drawing a scan. Each test opens the window through the fixture,
 * which pauses the data cycle first, because the menu item opens nothing while the cycle runs.
 */
#include "app/ui/WindowCommands.h"
#include "archive/ui/ChartComponent.h"
#include "comm/FamilyHarness.h"
#include "devices/ui/frm_KOB2.h"
#include "shell/ui/MDI_hlavni.h"
#include "sim/SpectroProbeSim.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QTest>

using namespace familytest;

namespace {

// The probe answers at this address; slot 2 is set to it and box Text1(6) shows it as "9".
constexpr int kProbeAddress = 9;

// Integer division at 15 twips per pixel, e.g. 15405 twips → 1027 px and 5760 → 384 px.
int Px(int twips) { return twips / 15; }

// The real main window over a station whose slot 2 is a KOB2 on the simulated UDP line; the
// window opens from "&Příkazy" as the program opens it.
class SpectroWindow : public ::testing::Test {
protected:
    // The probe's values are set before the window opens, so the window's first read shows 110,
    // 20, 25, 60, 1250 and 40.
    SpectroWindow() {
        probe = static_cast<sim::SpectroProbe*>(
            s.line->addDevice(std::make_unique<sim::SpectroProbe>(kProbeAddress, true, "KOB2")));
        probe->peak = sim::SpectroProbe::Peak{};
        probe->windows = {20, 25, 60};
        probe->vn = 110;
        probe->kf = 1250;
        probe->background = 40;
        ProbeRecord& slot = s.station->probes[2];
        slot.Type = QStringLiteral("KOB2_A");
        slot.Address = kProbeAddress;
        slot.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        RegisterWindowCommands(main, *s.station);
        // "Datový cyklus OFF" enables the service items (before the window is shown, so its
        // menu does not drop down).
        s.station->AccessLevel = 1;
        main.ApplyAccessRights();
        main.Item(QStringLiteral("m2(0)"))->trigger();
        main.show();
    }
    // Deferred deletes are flushed here so the closed window is destroyed while main and the
    // station still exist.
    ~SpectroWindow() override {
        if (Window()) Window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frm_KOB2* Window() const {
        // Only a direct child of main is found, so this is null once the window is closed and
        // deleted.
        return main.findChild<frm_KOB2*>(QStringLiteral("frm_KOB2"), Qt::FindDirectChildrenOnly);
    }
    frm_KOB2* OpenFromMenu() {
        main.Item(QStringLiteral("m2(6)"))->trigger();
        frm_KOB2* w = Window();
        // A fast scan pace keeps a full scan short; the stop test slows it to 0.05 so Stop lands
        // mid-scan.
        if (w) w->SetScanPace(0.002);
        return w;
    }
    template <class T = QWidget>
    T* Find(const QString& name) {
        T* found = Window()->findChild<T*>(name);
        // A missing control is reported by name, and null is still returned.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void Click(const QString& name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    void Type(const QString& box, const QString& text) {
        auto* edit = Find<QLineEdit>(box);
        edit->setFocus();
        // Selecting all first makes the typed keys replace the box's text.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    bool WaitForScanEnd() {
        // Waits up to 30000 ms for the window's setup to leave scanning.
        return RunEventsPatiently([this] { return !Window()->Setup().Scanning(); }, 30000);
    }

    // Declared before main, which takes *s.station, so the station exists when main is built.
    FamilyStation s;
    MDI_hlavni main{*s.station, [](int) {}};
    sim::SpectroProbe* probe = nullptr;
};

TEST_F(SpectroWindow, OpensCentredFromTheCommandMenuWithTheProbesParameters) {
    frm_KOB2* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Setup KOB2 / KOB3");
    // At its form's size where the screen has room for it (the test screen is narrower: the
    // window is as wide as the screen's free area then, its frame included).
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() -
                       (w->frameGeometry().size() - w->size());
    // The expected size is the form's size, shrunk to the screen's free area less the frame.
    EXPECT_EQ(w->size(), QSize(Px(15405), Px(5760)).boundedTo(room));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    const char* labels[] = {"VN [1..255] : ", "D1 [1..255] : ", "D2 [1..255] : ", "D3 [1..255] : ",
                            "KF :", "POZADÍ :", "ADRESA :"};
    const char* values[] = {"110", "20", "25", "60", "1250", "40", "9"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1(%1)").arg(i))->text(), QString::fromUtf8(labels[i]));
        auto* box = Find<QLineEdit>(QStringLiteral("Text1(%1)").arg(i));
        EXPECT_EQ(box->text(), QString::fromUtf8(values[i]));
        // VN and D1 to D3 (range 1..255) take 3 characters; KF, background and address take 5.
        EXPECT_EQ(box->maxLength(), i < 4 ? 3 : 5);
        // Box i sits 480 twips below the previous one, e.g. i = 2 → 1200 twips → 80 px.
        EXPECT_EQ(box->pos(), QPoint(Px(2040), Px(240 + 480 * i)));
    }
    EXPECT_EQ(Find<QLineEdit>("Text1(6)")->palette().color(QPalette::Base), QColor(255, 192, 192));
    const struct { const char* name; const char* text; int top; } buttons[] = {
        {"Command1(0)", "Zapsat", 240},  {"Command2", "Načíst ", 720},
        {"Command3(0)", "Start SP", 1200}, {"Command3(1)", "Stop SP", 1680},
        {"Command3(2)", "Ulož SP", 2160},  {"Command1(1)", "&Zavřít", 5160}};
    for (const auto& b : buttons) {
        auto* button = Find<QPushButton>(QString::fromLatin1(b.name));
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(button->pos(), QPoint(Px(3360), Px(b.top)));
    }
    EXPECT_EQ(Find<ChartComponent>("ecGraph1")->pos(), QPoint(Px(4800), Px(240)));

    // A second click on the menu item brings the open window forward.
    main.Item(QStringLiteral("m2(6)"))->trigger();
    EXPECT_EQ(main.findChildren<frm_KOB2*>().size(), 1);
}

TEST_F(SpectroWindow, TheMenuItemOpensNothingWhileTheCycleRuns) {
    // A second trigger of m2(0) turns the cycle back on, as the assertion confirms.
    main.Item(QStringLiteral("m2(0)"))->trigger();
    ASSERT_FALSE(s.station->cycle.CyclePaused);
    main.Item(QStringLiteral("m2(6)"))->trigger();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(SpectroWindow, TypedParametersAreWrittenAndAValueThatDoesNotFitIsRefused) {
    OpenFromMenu();
    Type("Text1(0)", "150");
    // "55,4" reaches the probe as a background of 55.
    Type("Text1(5)", "55,4");
    Click("Command1(0)");
    EXPECT_EQ(probe->vn, 150);
    EXPECT_EQ(probe->background, 55);

    const QByteArray written = probe->lastWrite;
    Type("Text1(4)", "40000");
    Click("Command1(0)");
    // A KF of 40000 is refused, so no new write is sent and the prompt names "KF".
    EXPECT_EQ(probe->lastWrite, written);
    ASSERT_FALSE(s.temp.prompt.asked.isEmpty());
    EXPECT_TRUE(s.temp.prompt.asked.last().contains("\"KF\""));

    probe->vn = 90;
    // Command2 reads the probe again, so the changed VN shows as "90".
    Click("Command2");
    EXPECT_EQ(Find<QLineEdit>("Text1(0)")->text(), "90");
    EXPECT_EQ(Find<QLineEdit>("Text1(4)")->text(), "1250");
}

TEST_F(SpectroWindow, AScanDrawsThePeakAndIsSavedAndShown) {
    OpenFromMenu();
    Click("Command3(0)");
    EXPECT_FALSE(Find<QPushButton>("Command1(0)")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("Command3(0)")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Command3(1)")->isEnabled());
    ASSERT_TRUE(WaitForScanEnd());
    EXPECT_TRUE(Find<QPushButton>("Command3(0)")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("Text1(1)")->text(), "250");
    EXPECT_EQ(Find<QLineEdit>("Text1(2)")->text(), "255");

    auto* chart = Find<ChartComponent>("ecGraph1");
    ASSERT_EQ(chart->DataSetCount(), 1);
    QCPGraph* scan = chart->DataSet(1);
    // 147 points are 49 steps of three reads each, matching the division by 3 in the stop test.
    EXPECT_EQ(scan->dataCount(), 147);
    EXPECT_EQ(scan->name(), "Spektrum_KOB2 / KOB3");
    EXPECT_EQ(chart->xAxis->range(), QCPRange(1, 255));
    EXPECT_EQ(chart->yAxis->label(), "[Imp]");
    EXPECT_GT(chart->yAxis->range().upper, 10000);  // three reads of the peak's five channels

    Click("Command3(2)");
    QFile file(s.station->folder.File("Sp_KOB2.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved spectrum holds 255 CRLF-ended lines, one per channel of the 1..255 axis.
    EXPECT_EQ(file.readAll().count("\r\n"), 255);
    EXPECT_TRUE(SaveScreen(Window(), QStringLiteral("frm_KOB2")));
    screen::ExpectControlsShown(Window());
}

TEST_F(SpectroWindow, StopEndsTheScanAndClosingDuringAScanStopsItFirst) {
    OpenFromMenu();
    Window()->SetScanPace(0.05);
    Click("Command3(0)");
    // Stopped once the scan is under way: its first step drawn.
    ASSERT_TRUE(RunEventsPatiently([&] { return Find<ChartComponent>("ecGraph1")->DataSet(1)->dataCount() > 0; }));
    Click("Command3(1)");
    ASSERT_TRUE(WaitForScanEnd());
    const int steps = int(Find<ChartComponent>("ecGraph1")->DataSet(1)->dataCount()) / 3;
    // Fewer than 49 steps shows the scan ended early.
    EXPECT_LT(steps, 49);

    Click("Command3(0)");
    // A new Start clears the previous scan's points.
    EXPECT_EQ(Find<ChartComponent>("ecGraph1")->DataSet(1)->dataCount(), 0);
    PassOwnTimeRunningEvents(200);
    int requests = 0;
    // Requests are counted only from here, so any later request would come from a scan left
    // running after the close.
    QObject::connect(s.line, &sim::SimLine::requestArrived, [&requests] { ++requests; });
    Click("Command1(1)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window(), nullptr);
    PassOwnTimeRunningEvents(300);
    EXPECT_EQ(requests, 0);
}

// A close that comes while a request of the window waits for its answer takes effect once
// the request has returned; Escape closes like the close box.
TEST_F(SpectroWindow, AClosingDuringARequestWaitsForItAndEscapeCloses) {
    OpenFromMenu();
    // Reads ("R") are answered 150 ms late, so the close at 50 ms falls inside the wait.
    s.line->addFault(kProbeAddress, "R", sim::SimFault::late(150));
    QPointer<frm_KOB2> w = Window();
    bool closedDuringTheWait = false;
    QTimer::singleShot(50, w, [&] {
        w->close();
        // Records whether the window is still shown right after close() returns.
        closedDuringTheWait = w && w->isVisible();
    });
    Click("Command2");
    EXPECT_TRUE(closedDuringTheWait);  // still there while the read waited
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());

    // Faults are cleared so the reopened window's read is answered at once.
    s.line->clearFaults();
    OpenFromMenu();
    ASSERT_NE(Window(), nullptr);
    QTest::keyClick(Window(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window(), nullptr);
}

}  // namespace
