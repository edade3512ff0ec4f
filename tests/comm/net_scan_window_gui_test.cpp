/*
 * Drives the net_scan MDI window inside a QMdiArea, with a fake echo sender that records every
 * pinged address and a simulated UDP server that answers for bus devices. The fixture sets a short
 * answer time-out and a local address before any window opens. Its Hooks() callbacks count how
 * often the station address window is opened and how often a room is made. Each test opens the
 * window through net_scan::Open and types into its boxes or clicks its buttons. It then checks the
 * pinged addresses, the monitor's answers, the server's requests, any prompts and the rewritten
 * IPadresy.ini.
 */
#include "comm/CommStation.h"
#include "comm/LanEcho.h"
#include "comm/ui/NetScanWindow.h"
#include "sim/SimServer.h"
#include "sim/SimUdpLine.h"
#include "support/WindowWaits.h"
#include "support/Screens.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Records each address handed to Send and answers it with a default reply whose Status is
// `status`, so a test chooses a successful echo or a time-out before the scan starts.
class TestEcho final : public LAN::EchoSender {
public:
    QStringList pinged;
    qint32 status = LAN::EchoOk;
    bool Available() override { return true; }
    void Send(const QString& address, LAN::EchoReply& reply) override {
        pinged << address;
        reply = LAN::EchoReply{};
        reply.Status = status;
    }
};

// The fixture's station, echo and area outlive each window the test opens, because the window is
// created against them.
struct NetScanWindowTest : ::testing::Test {
    void SetUp() override {
        s.comm().AnswerTimeout = 100.0f;
        s.comm().LocalAddress = QStringLiteral("127.0.0.1");
        area.resize(1000, 700);
        area.show();
    }
    // Finds the scan window by casting each sub-window's widget, and gives null when none is open,
    // so tests assert on it before use.
    net_scan* Window() const {
        for (QMdiSubWindow* w : area.subWindowList())
            if (auto* scan = qobject_cast<net_scan*>(w->widget())) return scan;
        return nullptr;
    }
    // Goes through real key events so the box's key filter and length limit judge every character,
    // which setText would bypass; the old text is selected and erased first.
    void Type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    CommStation s;
    TestEcho echo;
    QMdiArea area;
    int stationAddressOpened = 0;
    int roomMade = 0;
    // The first hook gets a `closed` callback and calls it at once, after changing LocalAddress,
    // as if the station address window were closed straight away; the label is then expected to
    // show 127.0.0.9.
    net_scan::Hooks Hooks() {
        return {[this](const std::function<void()>& closed) {
                    ++stationAddressOpened;
                    s.comm().LocalAddress = QStringLiteral("127.0.0.9");
                    closed();
                },
                [this] { ++roomMade; }};
    }
};
}  // namespace

TEST_F(NetScanWindowTest, OpensWithItsBoxesAndScansTheTypedRange) {
    s.temp.WriteFile("IPadresy.ini", "127\r\n0\r\n0\r\n2\r\n127\r\n0\r\n0\r\n3\r\n");
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* line = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(line, nullptr);
    line->addDevice(QStringLiteral("trv4t"), 2);

    QMdiSubWindow* sub = net_scan::Open(*s.station, &area, echo, Hooks());
    net_scan* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("NET scan"));
    EXPECT_EQ(sub->pos(), QPoint(7, 7));  // 100 twips
    const char* octets[8] = {"127", "0", "0", "2", "127", "0", "0", "3"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w->Text1(i)->text(), QLatin1String(octets[i])) << i;
    EXPECT_EQ(w->Text2(0)->text(), "1");
    EXPECT_EQ(w->Text2(1)->text(), "32");
    EXPECT_EQ(w->Text2(2)->text(), "1000?");
    EXPECT_EQ(w->Label2()->text(), "127.0.0.1");
    EXPECT_EQ(w->Command1(0)->text(), "&Scan LAN");
    EXPECT_EQ(w->Command1(1)->text(), QStringLiteral("&Zavřít"));
    EXPECT_EQ(w->Command1(2)->text(), "S&top scan LAN");
    // A second Open returns the sub-window already shown instead of making another.
    EXPECT_EQ(net_scan::Open(*s.station, &area, echo, Hooks()), sub);  // one window

    // The key filter drops letters other than "p"; the box's length holds three characters.
    Type(w->Text2(1), QStringLiteral("3x"));
    EXPECT_EQ(w->Text2(1)->text(), "3");
    // Points the scan at the simulated line's port.
    Type(w->Text2(2), QString::number(line->port()));
    Type(w->Text1(7), QStringLiteral("2a"));
    EXPECT_EQ(w->Text1(7)->text(), "2");
    SaveScreen(sub, QStringLiteral("net_scan"));
    screen::ExpectControlsShown(sub);

    // The click runs the whole scan before returning, so every check below sees its finished
    // effects.
    w->Command1(0)->click();
    EXPECT_EQ(roomMade, 1);
    EXPECT_EQ(echo.pinged, QStringList({"127.0.0.2"}));
    EXPECT_TRUE(s.comm().monitor.Answers().contains("A: 2 TRV4T")) << s.comm().monitor.Answers().toStdString();
    EXPECT_EQ(server.requests().size(), 3);
    // The typed range is written back in the same one-octet-per-line CRLF form.
    EXPECT_EQ(s.temp.ReadFile("IPadresy.ini"),
              QByteArray("127\r\n0\r\n0\r\n2\r\n127\r\n0\r\n0\r\n2\r\n"));

    // The station address window opens from the address; the label then shows the new one.
    QTest::mouseDClick(w->Label2(), Qt::LeftButton);
    EXPECT_EQ(stationAddressOpened, 1);
    EXPECT_EQ(w->Label2()->text(), "127.0.0.9");
}

// "&Scan LAN" with the window as it opens: its port box's design text is a port, so the
// scan runs with no word about it.
TEST_F(NetScanWindowTest, ScanWithTheWindowAsItOpensSaysNothingOfItsPort) {
    // Start and end are the same address, so exactly one ping is expected.
    s.temp.WriteFile("IPadresy.ini", "127\r\n0\r\n0\r\n2\r\n127\r\n0\r\n0\r\n2\r\n");
    echo.status = LAN::EchoTimedOut;  // no bus addresses to ask
    net_scan::Open(*s.station, &area, echo, Hooks());
    net_scan* w = Window();
    ASSERT_NE(w, nullptr);
    w->Command1(0)->click();
    EXPECT_EQ(s.temp.prompt.asked, QStringList{});
    EXPECT_EQ(echo.pinged, QStringList({"127.0.0.2"}));
}

TEST_F(NetScanWindowTest, AnOctetOutOfRangeIsRefusedNamingItsBox) {
    net_scan::Open(*s.station, &area, echo, Hooks());
    net_scan* w = Window();
    // setText skips the key filter, so the value 300 reaches the scan's own range check, which
    // refuses it before any ping and prompts once.
    w->Text1(0)->setText(QStringLiteral("300"));
    w->Command1(0)->click();
    EXPECT_TRUE(echo.pinged.isEmpty());
    ASSERT_EQ(s.temp.prompt.asked.size(), 1);
    EXPECT_TRUE(s.temp.prompt.asked[0].contains(QStringLiteral("IP start: 1. část")))
        << s.temp.prompt.asked[0].toStdString();
}

// Closing during the bus loop ends the scan after its transaction, like the stop button, and
// the window goes only once the scan has returned.
TEST_F(NetScanWindowTest, ClosingDuringAScanStopsItAndThenCloses) {
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* line = server.addUdpLine(QStringLiteral("127.0.0.2"));  // nobody answers
    ASSERT_NE(line, nullptr);
    QPointer<QMdiSubWindow> sub = net_scan::Open(*s.station, &area, echo, Hooks());
    net_scan* w = Window();
    // For i%4 == 0 the octet is 127, for i%4 == 3 it is 2, and otherwise 0, so both addresses are
    // 127.0.0.2.
    for (int i = 0; i < 8; ++i) w->Text1(i)->setText(i % 4 == 3 ? "2" : i % 4 == 0 ? "127" : "0");
    w->Text2(2)->setText(QString::number(line->port()));
    // The timer fires while the click is still inside the scan, so the scan must be processing
    // events; the sub-window survives close() because its deletion waits until the scan returns.
    QTimer::singleShot(250, [&] {
        EXPECT_TRUE(w->Scanning());
        sub->close();
        EXPECT_FALSE(sub.isNull());
    });
    w->Command1(0)->click();
    EXPECT_FALSE(s.comm().QuietScan);
    EXPECT_FALSE(s.comm().ScanRunning);
    // An unanswered line gets few requests because the scan stopped after the transaction in
    // progress.
    EXPECT_LE(server.requests().size(), 4);
    // Deleting happens through deferred-delete events, and flushing them proves the window was
    // scheduled for deletion once the click returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
}

// The keys that move and delete work in every box with the characters an X display gives
// them (Tab "\t", Delete DEL, Backspace BS): only what would be typed is judged.
TEST_F(NetScanWindowTest, EveryBoxTakesTheKeysThatMoveAndDelete) {
    net_scan::Open(*s.station, &area, echo, Hooks());
    net_scan* w = Window();
    ASSERT_NE(w, nullptr);
    // The area's window must be active for setFocus and QApplication::focusWidget to track the
    // boxes.
    ASSERT_TRUE(ActivatePatiently(area));
    const auto press = [](QWidget* to, Qt::Key key, const char* text) {
        QTest::sendKeyEvent(QTest::Click, to, key, QString::fromLatin1(text), Qt::NoModifier);
    };
    QList<QLineEdit*> boxes;
    for (int i = 0; i < 8; ++i) boxes << w->Text1(i);
    for (int i = 0; i < 3; ++i) boxes << w->Text2(i);
    for (QLineEdit* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        box->setText(QStringLiteral("12"));
        box->setCursorPosition(2);
        // Starting from "12" with the cursor at 2: Left moves it to 1, Delete leaves "1",
        // Backspace leaves "", 1 and 2 retype "12", Home moves to 0, Right to 1, and the letter x
        // is dropped.
        const struct {
            Qt::Key key;
            const char* text;
            const char* left;  // the box's text afterwards
            int cursor;
        } edits[] = {
            {Qt::Key_Left, "", "12", 1},   {Qt::Key_Delete, "\x7f", "1", 1}, {Qt::Key_Backspace, "\b", "", 0},
            {Qt::Key_1, "1", "1", 1},      {Qt::Key_2, "2", "12", 2},        {Qt::Key_Home, "", "12", 0},
            {Qt::Key_Right, "", "12", 1},  {Qt::Key_X, "x", "12", 1},
        };
        for (const auto& e : edits) {
            press(box, e.key, e.text);
            EXPECT_EQ(box->text(), QLatin1String(e.left)) << "after key " << e.key;
            EXPECT_EQ(box->cursorPosition(), e.cursor) << "after key " << e.key;
        }
        // Tab must leave the box and Backtab from the next widget must return to it, so no box
        // swallows focus keys.
        press(box, Qt::Key_Tab, "\t");
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, box) << "Tab left the focus in the box";
        ASSERT_NE(next, nullptr);
        press(next, Qt::Key_Backtab, "");
        EXPECT_EQ(QApplication::focusWidget(), box) << "Shift+Tab did not come back";
    }
}
