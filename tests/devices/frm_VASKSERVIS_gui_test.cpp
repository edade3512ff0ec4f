/*
 * Drives the module service menu and its command dialog through the real main window, against a
 * simulator that serves one data collection module on a pseudo-terminal line and one over UDP.
 * Each test opens the menu with OpenMenu, clicks one of its eleven buttons, fills the dialog that
 * menu->Dialog() returns and presses its Ok or close button. The requests are already recorded
 * when the click returns, so the tests check the server's log, the scripted prompts and the
 * simulated modules straight after it. BodiesOn splits that one shared log by line, which tells
 * serial traffic from UDP traffic.
 */
#include "app/ui/WindowCommands.h"
#include "comm/CommStation.h"
#include "comm/ui/frm_Kom.h"
#include "devices/PanelScreens.h"
#include "devices/ui/frm_VASK.h"
#include "devices/ui/frm_VASKSERVIS.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "sim/DataCollectionModuleSim.h"
#include "support/ScreenContent.h"
#include "support/ByteList.h"
#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The serial tests leave the dialog's address box at its design value 1, which is this module's
// address, so they never type it.
constexpr int kSerialModule = 1;  // behind "COM3"
// This address differs from the design value 1, so the UDP tests type it into box 1.
constexpr int kUdpModule = 3;     // on 127.0.0.2

using testbytes::Bytes;

// The real station and main window, the menu and the monitor registered as the program
// registers them, and two simulated modules: one on a serial line, one over UDP.
class ModuleServiceWindow : public ::testing::Test {
protected:
    // The access level is set before ApplyAccessRights runs, so the window applies level 1 and not
    // the station's starting level.
    ModuleServiceWindow() {
        RegisterWindowCommands(window, *s.station);
        window.resize(1000, 700);
        window.show();
        s.station->AccessLevel = 1;
        window.ApplyAccessRights();

        // Line number 3 is what the port text "RS485:3" reaches in the serial tests.
        com3 = server.addPtyLine(s.Folder(), 3);
        serialModule = static_cast<sim::DataCollectionModule*>(
            com3->addDevice(std::make_unique<sim::DataCollectionModule>(kSerialModule)));
        udp = server.addUdpLine(QStringLiteral("127.0.0.2"));
        udpModule = static_cast<sim::DataCollectionModule*>(
            udp->addDevice(std::make_unique<sim::DataCollectionModule>(kUdpModule)));
    }

    // Matches on the object name of the contained widget, not on the title. It returns null once
    // that window has closed, which is how the tests check that it closed.
    QMdiSubWindow* Sub(const char* name) const {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (w->widget() && w->widget()->objectName() == QLatin1String(name)) return w;
        return nullptr;
    }
    // "&Příkazy": the cycle paused, then "VASK komunikace".
    frm_VASKSERVIS* OpenMenu() {
        // m2(0) is checkable. Triggering it only while it is unchecked keeps a second OpenMenu
        // from unchecking it again.
        if (!window.Item(QStringLiteral("m2(0)"))->isChecked()) window.Item(QStringLiteral("m2(0)"))->trigger();
        window.Item(QStringLiteral("m2(3)"))->trigger();
        QMdiSubWindow* sub = Sub("frm_VASKSERVIS");
        // Null when the command made no such window, so callers assert on the result before using
        // it.
        return sub ? qobject_cast<frm_VASKSERVIS*>(sub->widget()) : nullptr;
    }
    template <class T>
    T* Child(QWidget* parent, const QString& name) const {
        // EXPECT rather than ASSERT: a missing child is reported by name, but the helper still
        // returns null and the caller decides whether to stop.
        T* child = parent->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // The codes' bodies that reached a line.
    QList<QByteArray> BodiesOn(const sim::SimLine* line) const {
        QList<QByteArray> bodies;
        // server.requests() holds every line's traffic in arrival order. Filtering on the line
        // name keeps that order within one line.
        for (const sim::SimRequest& r : server.requests())
            if (r.line == line->name()) bodies << r.body;
        return bodies;
    }

    // Members are built in declaration order, and server and window both use s.station, so s has
    // to be declared first.
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    MDI_hlavni window{*s.station, [](int) {}};
    sim::SimPtyLine* com3 = nullptr;
    sim::SimUdpLine* udp = nullptr;
    sim::DataCollectionModule* serialModule = nullptr;
    sim::DataCollectionModule* udpModule = nullptr;
};

TEST_F(ModuleServiceWindow, OpensBesideTheMonitorWithItsButtons) {
    frm_VASKSERVIS* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QMdiSubWindow* sub = Sub("frm_VASKSERVIS");
    EXPECT_EQ(menu->windowTitle(), "VASK servis");
    // 3135 / 15 = 209 and 4965 / 15 = 331 pixels: the form's design sizes are in twips at 15 per
    // pixel, and the integer division drops the remainder.
    EXPECT_EQ(menu->size(), QSize(3135 / 15, 4965 / 15));
    EXPECT_EQ(sub->pos(), QPoint(7, 7));  // 100 twips
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_NE(Sub("frm_Kom"), nullptr);
    EXPECT_TRUE(Sub("frm_Kom")->isVisible());
    // The monitor sits beside the menu with a 200-twip gap and 100 twips down, which is 13 pixels
    // past the menu's width and 6 pixels down.
    EXPECT_EQ(Sub("frm_Kom")->pos(), QPoint(sub->width() + 200 / 15, 100 / 15));

    const char* captions[] = {"Kód VASK",          "Aktivace kanálu ANO/NE",  "Data ze sondy č.:",
                              "Inicializace času", "Nastavení reálného času", "Limit pro kanál č.:",
                              "Nastavení kanálu VASK", "Stav VASK",           "Čtení času z VASK",
                              "Záznamy v VASK",    "&Zavřít"};
    // The buttons are indexed Command1(0) to Command1(10), and each must lie wholly inside the
    // menu's rect.
    for (int i = 0; i < 11; ++i) {
        auto* button = Child<MyButton>(menu, QStringLiteral("Command1(%1)").arg(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(captions[i]));
        EXPECT_TRUE(menu->rect().contains(button->geometry())) << i;
    }
    EXPECT_TRUE(SaveScreen(*sub, QStringLiteral("frm_VASKSERVIS")));
    screen::ExpectControlsShown(&*sub);

    // A second "VASK komunikace" brings the same window forward.
    EXPECT_EQ(OpenMenu(), menu);
    // Command1(10) is the close button. processEvents runs the pending close before Sub looks for
    // the window.
    Child<MyButton>(menu, QStringLiteral("Command1(10)"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Sub("frm_VASKSERVIS"), nullptr);
}

// Command 2 over the serial line: the dialog opens for it from its design values, reads
// channels 1 to 4 of the module behind "COM3" and closes; the monitor shows the traffic.
TEST_F(ModuleServiceWindow, ChannelDataOverTheSerialLine) {
    ASSERT_NE(com3, nullptr) << server.lastError().toStdString();
    frm_VASKSERVIS* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Command1(2) is "Data ze sondy č.:", and the dialog it opens takes that caption into its
    // title.
    Child<MyButton>(menu, QStringLiteral("Command1(2)"))->click();
    frm_VASK* dialog = menu->Dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("VASK - Data ze sondy č.:"));
    EXPECT_EQ(dialog->size(), QSize(4560 / 15, 3960 / 15));

    // Each entry holds a box's label, its range label (empty where no Label2 exists), its design
    // value and whether command 2 enables it. Only Port, Adresa and Kanál č. are editable for this
    // command.
    const struct {
        const char* label;
        const char* range;
        const char* design;
        bool enabled;
    } boxes[] = {
        {"Port :", "", "RS232:1", true},     {"Adresa :", "( 1 - 32 )", "1", true},
        {"Kanál č.:", "( 1 - 16 )", "1", true}, {"Typ :", "( 1 - 9 )", "1", false},
        {"Adresa INT :", "( 1 - 32 )", "1", false}, {"Kanál INT :", "( 1 - 2 )", "1", false},
        {"Limit :", "", "100", false},       {"Aktivní :", "", "0000000000000000", false},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* box = Child<QLineEdit>(dialog, QStringLiteral("Text1(%1)").arg(i));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(boxes[i].design));
        EXPECT_EQ(box->isEnabled(), boxes[i].enabled);
        EXPECT_EQ(Child<QLabel>(dialog, QStringLiteral("Label1(%1)").arg(i))->text(),
                  QString::fromUtf8(boxes[i].label));
        // findChild is used here instead of Child because boxes without a range have no Label2,
        // and a missing label compares as an empty string.
        auto* range = dialog->findChild<QLabel*>(QStringLiteral("Label2(%1)").arg(i));
        EXPECT_EQ(range ? range->text() : QString(), QString::fromUtf8(boxes[i].range));
        EXPECT_TRUE(dialog->rect().contains(box->geometry()));
    }
    // The Aktivní box is limited to 16 characters, the length of its design value.
    EXPECT_EQ(dialog->Text1(7)->maxLength(), 16);
    EXPECT_EQ(dialog->Command1(0)->text(), "&Ok");
    EXPECT_EQ(dialog->Command1(1)->text(), "&Zavřít");

    // A box that gets the focus has its whole text selected, ready to be typed over.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Sending FocusIn directly does not depend on window activation. processEvents then runs
    // whatever the focus handler posted, before the selection is read.
    QCoreApplication::sendEvent(dialog->Text1(0), &focusIn);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->Text1(0)->selectedText(), "RS232:1");

    // Only the port and channel change. The address stays at its design value 1, the serial
    // module's address.
    dialog->Text1(0)->setText(QStringLiteral("RS485:3"));
    dialog->Text1(2)->setText(QStringLiteral("4"));
    EXPECT_TRUE(SaveScreen(*dialog, QStringLiteral("frm_VASK")));
    screen::ExpectControlsShown(&*dialog);
    dialog->Command1(0)->click();
    EXPECT_FALSE(dialog->isVisible());
    // Channel 4 in box 2 gives four requests, each a 'D' followed by a channel number, on the line
    // that "RS485:3" names.
    EXPECT_EQ(BodiesOn(com3), (QList<QByteArray>{Bytes({'D', 1}), Bytes({'D', 2}), Bytes({'D', 3}),
                                                  Bytes({'D', 4})}));
    // The port text is split at ':' into link RS485 and port 3, and both are kept in the station's
    // communication settings.
    EXPECT_EQ(s.comm().RequestLink, "RS485");
    EXPECT_EQ(s.comm().RequestPort, 3);
    auto* answers = Sub("frm_Kom")->widget()->findChild<QPlainTextEdit*>(QStringLiteral("txtTerm(1)"));
    ASSERT_NE(answers, nullptr);
    // The answer to the last request shows up in the monitor's second terminal pane.
    EXPECT_TRUE(answers->toPlainText().contains(QStringLiteral("Kanál:4 typ:1 limit:1000 data:1230")))
        << answers->toPlainText().toStdString();

    // The next opening starts from the design values again.
    Child<MyButton>(menu, QStringLiteral("Command1(0)"))->click();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("VASK - Kód VASK"));
    EXPECT_EQ(dialog->Text1(0)->text(), "RS232:1");
    EXPECT_EQ(dialog->Text1(2)->text(), "1");
    EXPECT_FALSE(dialog->Text1(2)->isEnabled());
    dialog->Command1(1)->click();
    EXPECT_FALSE(dialog->isVisible());
}

// The record read-out over the serial line: 2 records make 35 requests, then the question;
// No leaves the records in the module.
TEST_F(ModuleServiceWindow, RecordReadOutOverTheSerialLineAnsweredNo) {
    ASSERT_NE(com3, nullptr) << server.lastError().toStdString();
    // Two records an hour apart are put into the serial module before the read-out.
    for (int r = 0; r < 2; ++r) {
        sim::DataCollectionModule::Record record;
        record.time = QDateTime(QDate(2026, 12, 12), QTime(8 + r, 30));
        record.values[1] = 0.25f;
        serialModule->records << record;
    }
    frm_VASKSERVIS* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Child<MyButton>(menu, QStringLiteral("Command1(9)"))->click();
    frm_VASK* dialog = menu->Dialog();
    dialog->Text1(0)->setText(QStringLiteral("RS485:3"));
    // The scripted prompt answers No to the first question it gets.
    s.temp.prompt.answers = {false};
    dialog->Command1(0)->click();
    EXPECT_FALSE(dialog->isVisible());
    const QList<QByteArray> bodies = BodiesOn(com3);
    EXPECT_EQ(bodies.size(), 35);
    // After No, no request made of "R" alone is sent, and the module keeps both of its records.
    EXPECT_FALSE(bodies.contains("R"));
    // The question is recorded with its title before the '|', and its text names address 1.
    EXPECT_EQ(s.temp.prompt.askedYesDefault,
              QStringList{QStringLiteral("Dotaz|Přejete si záznamy z VASK (ADR=1) vymazat ?")});
    EXPECT_EQ(serialModule->records.size(), 2);
}

// Over UDP: a port without ":" keeps the dialog open and sends nothing; a channel the
// request cannot carry is refused naming its box; then the limit goes out.
TEST_F(ModuleServiceWindow, ChannelLimitOverUdpAfterTwoRefusals) {
    frm_VASKSERVIS* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Child<MyButton>(menu, QStringLiteral("Command1(5)"))->click();
    frm_VASK* dialog = menu->Dialog();
    EXPECT_TRUE(dialog->Text1(6)->isEnabled());
    // A space instead of ':' makes the port text unusable. Neither Ok nor the close button closes
    // the dialog, and no prompt appears.
    dialog->Text1(0)->setText(QStringLiteral("127.0.0.2 %1").arg(udp->port()));
    dialog->Text1(1)->setText(QString::number(kUdpModule));
    dialog->Text1(2)->setText(QStringLiteral("300"));
    dialog->Text1(6)->setText(QStringLiteral("999"));
    for (int button : {0, 1}) {
        dialog->Command1(button)->click();
        EXPECT_TRUE(dialog->isVisible()) << button;
    }
    EXPECT_TRUE(s.temp.prompt.asked.isEmpty());

    // With the colon the port is accepted, but channel 300 is refused by a prompt that quotes the
    // box's label, and nothing reaches the server.
    dialog->Text1(0)->setText(QStringLiteral("127.0.0.2:%1").arg(udp->port()));
    dialog->Command1(0)->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(s.temp.prompt.asked.size(), 1);
    EXPECT_TRUE(s.temp.prompt.asked[0].contains(QStringLiteral("\"Kanál č.\"")));
    EXPECT_TRUE(server.requests().isEmpty());

    dialog->Text1(2)->setText(QStringLiteral("5"));
    dialog->Command1(0)->click();
    EXPECT_FALSE(dialog->isVisible());
    // The limit 999 goes out as two bytes after the channel, 3 * 256 + 231 = 999. The channel is
    // then read back with 'D'.
    EXPECT_EQ(BodiesOn(udp), (QList<QByteArray>{Bytes({'L', 5, 3, 231}), Bytes({'D', 5})}));
    EXPECT_EQ(udpModule->channels[5].limit, 999);
}

}  // namespace

namespace {

// The monitor comes up in its normal size for every command; while the command waits for
// the module, Esc and the close box leave the dialog alone, and a second "&Ok" sends nothing.
TEST_F(ModuleServiceWindow, TheDialogStaysWhileItsCommandWaits) {
    frm_VASKSERVIS* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // Minimising the monitor first shows that starting a command brings it back to normal size.
    Sub("frm_Kom")->showMinimized();
    Child<MyButton>(menu, QStringLiteral("Command1(7)"))->click();
    EXPECT_FALSE(Sub("frm_Kom")->isMinimized());

    // The UDP module stays silent to 'S', so the dialog's wait for an answer never ends with a
    // reply.
    udp->addFault(kUdpModule, "S", sim::SimFault::silence());
    frm_VASK* dialog = menu->Dialog();
    dialog->Text1(0)->setText(QStringLiteral("127.0.0.2:%1").arg(udp->port()));
    dialog->Text1(1)->setText(QString::number(kUdpModule));
    // Once the module has the command the dialog waits for its answer, which never comes: the
    // keys and clicks come then, whatever the time.
    bool visibleDuringTheWait = false;
    // The single-shot slot fires when the request arrives, which is inside the dialog's wait. Esc,
    // close and a second Ok therefore all land while the command is outstanding.
    QObject::connect(
        &server, &sim::SimServer::requestArrived, dialog,
        [&] {
            QTest::keyClick(dialog, Qt::Key_Escape);
            dialog->close();
            dialog->Command1(0)->click();
            visibleDuringTheWait = dialog->isVisible();
        },
        Qt::SingleShotConnection);
    dialog->Command1(0)->click();
    // Visibility was captured inside the wait. Once the wait returns, the dialog is hidden.
    EXPECT_TRUE(visibleDuringTheWait);
    EXPECT_FALSE(dialog->isVisible());
    // There is only one "S": the second Ok during the wait sent nothing.
    EXPECT_EQ(BodiesOn(udp), QList<QByteArray>{"S"});
}

}  // namespace
