#include "comm/CommStation.h"
#include "comm/ui/BusScanWindow.h"
#include "shell/ui/MyButton.h"
#include "sim/SimServer.h"
#include "support/PatientWait.h"
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A station whose COM1 is a line of the simulator, its answer timeout short.
struct BusScanWindow : ::testing::Test {
    BusScanWindow() { s.comm().AnswerTimeout = 100.0f; }
    // A TRV4T at bus address 2 on COM1.
    void AnswerAt2OnCom1() {
        auto* com = server.addPtyLine(s.Folder(), 1);
        ASSERT_NE(com, nullptr) << server.lastError().toStdString();
        com->addDevice(QStringLiteral("trv4t"), 2);
    }
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
};
}  // namespace

TEST_F(BusScanWindow, ScansTheTypedRangeOnTheTypedPort) {
    ASSERT_NO_FATAL_FAILURE(AnswerAt2OnCom1());

    frm_Adresy window(*s.station);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Identifikace zařízení na RS232/485"));
    // The design values: COM1, addresses 1 to 64.
    EXPECT_EQ(window.Text1(2)->text(), "1");
    EXPECT_EQ(window.Text1(0)->text(), "1");
    EXPECT_EQ(window.Text1(1)->text(), "64");
    EXPECT_EQ(window.findChild<MyButton*>(QStringLiteral("MyButton1(0)"))->text(), "&Start");

    // Only digits reach the boxes.
    window.Text1(1)->clear();
    QTest::keyClicks(window.Text1(1), "x3,");
    EXPECT_EQ(window.Text1(1)->text(), "3");

    window.MyButton1(0)->click();
    EXPECT_TRUE(window.MyButton1(0)->isEnabled());
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(s.comm().monitor.Answers().contains(QStringLiteral("A: 2 TRV4T v 2.1")));
    EXPECT_EQ(s.comm().RequestLink, QStringLiteral("RS485"));

    window.MyButton1(1)->click();
    EXPECT_EQ(s.station->RunState, 6);
    EXPECT_FALSE(window.isVisible());
}

// The close button during a scan (opened as the menu opens it: modal, deleted on close) ends
// the scan after the running transaction and the window with it.
TEST_F(BusScanWindow, ClosingDuringAScanEndsTheScanAndTheWindow) {
    ASSERT_NE(server.addPtyLine(s.Folder(), 1), nullptr) << server.lastError().toStdString();
    QPointer<frm_Adresy> window;
    bool scanned = false;
    QTimer::singleShot(0, [&] {
        window = qobject_cast<frm_Adresy*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        QTimer::singleShot(250, [&] { window->MyButton1(1)->click(); });
        window->MyButton1(0)->click();  // scans 1..64 on COM1, nobody answers
        scanned = true;
    });
    frm_Adresy::Open(*s.station);  // returns at once: the scan runs in the window's events
    ASSERT_TRUE(RunEventsPatiently([&] { return scanned; }, 60000));
    const int asked = int(server.requests().size());
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 4);
    EXPECT_EQ(s.station->RunState, 6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// "&Start" pressed while a cycle, paused as it waited for a device, still waits (window
// events run meanwhile): the scan asks on the lines that cycle uses, so it starts once the
// cycle is over.
TEST_F(BusScanWindow, StartPressedWhileACycleWaitsScansOnceTheCycleIsOver) {
    ASSERT_NO_FATAL_FAILURE(AnswerAt2OnCom1());
    frm_Adresy window(*s.station);
    window.show();
    window.Text1(1)->setText("3");  // addresses 1 to 3
    s.station->cycle.CycleRunning = true;
    window.MyButton1(0)->click();
    PassOwnTimeRunningEvents(200);  // the cycle goes on waiting meanwhile
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(window.MyButton1(0)->isEnabled());

    s.station->cycle.CycleRunning = false;
    EXPECT_TRUE(RunEventsPatiently([&] { return window.MyButton1(0)->isEnabled(); }, 60000));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(s.comm().monitor.Answers().contains(QStringLiteral("A: 2 TRV4T v 2.1")));
}
