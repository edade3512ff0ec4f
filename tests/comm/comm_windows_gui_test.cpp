#include "comm/CommStation.h"
#include "comm/ui/frm_IPservr.h"
#include "comm/ui/frm_Kom.h"
#include "comm/ui/frm_database.h"
#include "support/PatientWait.h"
#include "support/ScreenContent.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int TwipsPerPixel = 15;

// build/screens/<name>.png, for a look at the window as it opens.
void SaveScreen(QWidget& widget, const char* name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
}

void FillTraffic(CommMonitor& monitor) {
    monitor.AppendRequest("A: 5  64 5 0 1 68 69  IP: 127.0.0.2 : 40000\r\n");
    monitor.AppendAnswer("A: 5 D_TRV3D 1.2340E-01 uSv/h\r\n");
    monitor.AppendRequest("Dotaz na data ze souboru .../mnt/server/DIDU.AKT\r\n");
    monitor.AppendAnswer("13.12.2026 00:05:10MM0000|1.2340E-01|2.0000E-02\r\n");
    monitor.AppendRequest("COM3 Open \r\n");
    monitor.AppendAnswer("COM3 Open Error: Error (2): CommOpen - Zařízení nenalezeno\r\n");
    monitor.AppendAnswer("\r\nChybná odpověď !");
}

// The monitor opened in a main window's area, as the toolbar opens it.
class CommMonitorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(900, 600);
        area.show();
        sub = frm_Kom::Open(*s.station, &area);
    }
    frm_Kom* Shown() {
        sub->showNormal();
        return qobject_cast<frm_Kom*>(sub->widget());
    }
    CommStation s;
    QMdiArea area;
    QMdiSubWindow* sub = nullptr;
};

}  // namespace

TEST_F(CommMonitorWindow, PanesFollowTheMonitorAndTheBoxSwitchesTheLog) {
    EXPECT_FALSE(sub->isVisible());  // starts minimised, which hides it
    EXPECT_EQ(frm_Kom::Open(*s.station, &area), sub);
    frm_Kom* kom = Shown();
    ASSERT_NE(kom, nullptr);
    EXPECT_EQ(kom->size(), QSize(8580 / TwipsPerPixel, 5445 / TwipsPerPixel));
    EXPECT_EQ(kom->windowTitle(), QStringLiteral("Zobrazení komunikace"));

    // Colours and font of the two panes.
    QPlainTextEdit* requests = kom->findChild<QPlainTextEdit*>("txtTerm(0)");
    QPlainTextEdit* answers = kom->findChild<QPlainTextEdit*>("txtTerm(1)");
    ASSERT_TRUE(requests && answers);
    EXPECT_EQ(requests->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(requests->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(answers->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(requests->font().family(), "Arial");
    EXPECT_DOUBLE_EQ(requests->font().pointSizeF(), 9.75);
    EXPECT_TRUE(requests->isReadOnly());
    EXPECT_EQ(requests->height(), answers->height());

    FillTraffic(s.comm().monitor);
    EXPECT_TRUE(requests->toPlainText().startsWith("A: 5  64 5 0 1 68 69  IP: 127.0.0.2 : 40000\n"));
    EXPECT_TRUE(answers->toPlainText().endsWith("\nChybná odpověď !"));
    EXPECT_TRUE(answers->textCursor().atEnd());  // the newest line is in view
    SaveScreen(*sub, "frm_Kom");
    for (QPlainTextEdit* pane : {requests, answers})
        EXPECT_TRUE(screen::ShowsText(sub->grab().toImage(), &*sub, pane)) << pane->objectName().toStdString();
    s.comm().monitor.ClearPanes();
    EXPECT_TRUE(requests->toPlainText().isEmpty());

    // The log box mirrors the switch, off at start.
    QCheckBox* check = kom->findChild<QCheckBox*>("Check1");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "LOG komunikace");
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_EQ(s.comm().CommLogEnabled, 1);
    check->click();
    EXPECT_EQ(s.comm().CommLogEnabled, 0);

    sub->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sub->isVisible());
    sub->showNormal();
    EXPECT_TRUE(sub->isVisible());
}

TEST(StationAddressWindow, ShowsTheAddressAndOkStoresIt) {
    CommStation s;
    s.comm().LocalAddress = "192.168.1.100";
    s.comm().LocalPort = 40001;
    frm_IPservr dialog(*s.station);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "IP adresa PC");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.Text1(i)->text(), QString("192,168,1,100").split(',')[i]);
    EXPECT_EQ(dialog.Text2()->text(), "40001");
    SaveScreen(dialog, "frm_IPservr");
    screen::ExpectControlsShown(&dialog);

    dialog.Text1(2)->setText("300");
    dialog.Command1()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(s.temp.prompt.asked.last().startsWith(QStringLiteral("Varování|IP adresa: 3. část")))
        << s.temp.prompt.asked.last().toStdString();
    EXPECT_EQ(s.comm().LocalAddress, "192.168.1.100");

    dialog.Text1(0)->setText("127");
    dialog.Text1(1)->setText("0");
    dialog.Text1(2)->setText("0");
    dialog.Text1(3)->setText("1");
    dialog.Text2()->setText("45000");
    dialog.Command1()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.1\r\n 45000 \r\n");
}

// The port 0 read from IP_adresa_S.ini is shown and stored again as it is: the operator
// changes the address alone.
TEST(StationAddressWindow, OkKeepsThePort0ReadFromTheFile) {
    CommStation s;  // its IP_adresa_S.ini holds 127.0.0.1 and port 0
    frm_IPservr dialog(*s.station);
    dialog.show();
    EXPECT_EQ(dialog.Text2()->text(), "0");
    dialog.Text1(3)->setText("2");
    dialog.Command1()->click();
    EXPECT_TRUE(s.temp.prompt.asked.isEmpty()) << s.temp.prompt.asked.join(" / ").toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(s.comm().LocalAddress, "127.0.0.2");
    EXPECT_EQ(s.comm().LocalPort, 0);
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.2\r\n 0 \r\n");
}

// "&Ok" pressed while a cycle waits for a device (window events run meanwhile): the new
// address closes the UDP socket the cycle's transaction may wait on, so nothing changes until
// that cycle is over; then the address is stored and the dialog closes.
TEST(StationAddressWindow, OkPressedWhileACycleWaitsStoresOnceTheCycleIsOver) {
    CommStation s;  // its IP_adresa_S.ini holds 127.0.0.1 and port 0
    const QByteArray before = s.temp.ReadFile("IP_adresa_S.ini");
    frm_IPservr dialog(*s.station);
    dialog.show();
    dialog.Text1(3)->setText("7");
    s.station->cycle.CycleRunning = true;
    dialog.Command1()->click();
    PassOwnTimeRunningEvents(200);  // the cycle goes on waiting meanwhile
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(s.comm().LocalAddress, "127.0.0.1");
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), before);

    s.station->cycle.CycleRunning = false;
    EXPECT_TRUE(RunEventsPatiently([&] { return !dialog.isVisible(); }, 30000));
    EXPECT_EQ(s.comm().LocalAddress, "127.0.0.7");
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.7\r\n 0 \r\n");
}

TEST(ShareWindow, ShowsTheStoredShareAndNetStoresIt) {
    CommStation s;
    QTemporaryDir share;
    s.temp.WriteFile("CESTY.CFG", "/mnt/Server/Sdilena\r\n 0 \r\n");
    frm_database dialog(*s.station);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "VASK SERVER");
    EXPECT_EQ(dialog.size(), QSize(frm_database::WidthTwips / TwipsPerPixel,
                                   frm_database::HeightTwips / TwipsPerPixel));
    EXPECT_EQ(dialog.Text1()->text(), "/mnt/Server/Sdilena");
    EXPECT_FALSE(dialog.Check1()->isChecked());
    EXPECT_EQ(dialog.Command1(1)->text(), "NET");
    EXPECT_EQ(dialog.Command1(0)->text(), "&Zavřít");
    SaveScreen(dialog, "frm_database");
    screen::ExpectControlsShown(&dialog);

    // A double click chooses the folder; a cancel keeps the box.
    s.temp.prompt.files.push_back(std::nullopt);
    QTest::mouseDClick(dialog.Text1(), Qt::LeftButton);
    EXPECT_EQ(dialog.Text1()->text(), "/mnt/Server/Sdilena");
    s.temp.prompt.files.push_back(share.path());
    QTest::mouseDClick(dialog.Text1(), Qt::LeftButton);
    EXPECT_EQ(dialog.Text1()->text(), share.path());

    dialog.Command1(1)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(s.temp.ReadFile("CESTY.CFG"), share.path().toUtf8() + "\r\n 0 \r\n");
}

// The panes show what the monitor keeps: once it drops its oldest lines, so do they, and
// the newest line stays in view.
TEST_F(CommMonitorWindow, PanesDropTheLinesTheMonitorDrops) {
    frm_Kom* kom = Shown();
    ASSERT_NE(kom, nullptr);
    CommMonitor& monitor = s.comm().monitor;
    const int lines = CommMonitor::PaneLineLimit + 1;
    for (int i = 0; i < lines; ++i) {
        monitor.AppendRequest(QStringLiteral("A: 5  64 5 0 2 83 76  IP: 127.0.0.2 : 40000 #%1\r\n").arg(i));
        monitor.AppendAnswer(QStringLiteral("A: 5 S_BLY02L #%1\r\n").arg(i));
    }
    monitor.AppendAnswer("\r\nChybná odpověď !");
    for (int pane : {0, 1}) {
        SCOPED_TRACE(pane);
        const QString& kept = pane == 0 ? monitor.Requests() : monitor.Answers();
        ASSERT_LT(kept.count(u'\n'), lines);
        QPlainTextEdit* box = kom->txtTerm(pane);
        EXPECT_TRUE(box->toPlainText() == QString(kept).replace("\r\n", "\n"));
        EXPECT_LE(box->blockCount(), CommMonitor::PaneLineLimit + 1);
        EXPECT_TRUE(box->textCursor().atEnd());
    }
    EXPECT_TRUE(kom->txtTerm(1)->toPlainText().endsWith(QStringLiteral("#%1\n\nChybná odpověď !").arg(lines - 1)));
    // A monitor window opened later shows the same lines.
    frm_Kom later(*s.station);
    EXPECT_TRUE(later.txtTerm(0)->toPlainText() == kom->txtTerm(0)->toPlainText());
}
