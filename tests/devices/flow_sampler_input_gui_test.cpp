/*
 * Opens the flow transducer, air sampler and module input service windows through the main
 * window's menu items. It checks their placement and size derived from twips, their fixed frames,
 * their control texts, the request codes each button sends, the answers shown and how each window
 * closes. ServiceWindows pauses the cycle in SetUp, since no window opens while it runs, and
 * closes and deletes every MDI subwindow in TearDown. Controls are found by their object names,
 * and OpenByMenu returns the subwindow whose widget carries the form's name, or nullptr.
 */
#include "app/ui/WindowCommands.h"
// The flow transducer, air sampler and module input windows, opened from the main window's
// command menu with the cycle paused and driven by their control names against the
// simulated devices; screens in build/screens.
#include "devices/FlowSamplerInputStation.h"
#include "devices/ui/FlowSamplerInputWindows.h"
#include "devices/ui/frm_QNOJ1.h"
#include "devices/ui/frm_TEZA10.h"
#include "devices/ui/frm_VENTRIK.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include "support/TitleBar.h"
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace flowsamplerinputtest;

namespace {

// Converts twips at 15 per pixel with integer division: 5700 twips are 380 pixels.
QPoint TwipsPoint(int left, int top) { return QPoint(left / 15, top / 15); }
QSize TwipsSize(int width, int height) { return QSize(width / 15, height / 15); }

class ServiceWindows : public ::testing::Test, protected FlowSamplerInputStation {
protected:
    void SetUp() override {
        // A failed Open stops the test here and reports the server's last error.
        ASSERT_TRUE(Open(0.5)) << s.server.lastError().toStdString();
        RegisterWindowCommands(window, *s.station);
        // The level is set before ApplyAccessRights applies it to the menu.
        s.station->AccessLevel = 1;
        window.ApplyAccessRights();
        Item("m2(0)")->trigger();  // the cycle paused
        ASSERT_TRUE(s.station->cycle.CyclePaused);
    }
    void TearDown() override {
        // Closing alone leaves the windows scheduled for deletion; sending the posted
        // DeferredDelete events destroys them before the fixture goes away.
        for (QMdiSubWindow* sub : window.MdiArea()->subWindowList()) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAction* Item(const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }

    // Opens a window through its command item; nullptr when none opened.
    QMdiSubWindow* OpenByMenu(const char* item, const char* form) {
        Item(item)->trigger();
        return Sub(form);
    }
    QMdiSubWindow* Sub(const char* form) {
        // Returns the first subwindow whose widget carries the form name as its object name;
        // subwindows without a widget are skipped.
        for (QMdiSubWindow* sub : window.MdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(form)) return sub;
        return nullptr;
    }
    template <class T = QWidget>
    T* Control(QMdiSubWindow* sub, const char* name) {
        // findChild searches all descendants, so a control inside a frame is found too; a missing
        // one is reported as a non-fatal failure and nullptr is returned.
        T* control = sub->widget()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QString Text(QMdiSubWindow* sub, const char* name) {
        // The types are tried in this order, so a name shared by a box and a label yields the
        // box's text.
        if (auto* box = sub->widget()->findChild<QLineEdit*>(QString::fromLatin1(name))) return box->text();
        if (auto* label = sub->widget()->findChild<QLabel*>(QString::fromLatin1(name))) return label->text();
        if (auto* button = sub->widget()->findChild<QPushButton*>(QString::fromLatin1(name))) return button->text();
        if (auto* frame = sub->widget()->findChild<QGroupBox*>(QString::fromLatin1(name))) return frame->title();
        // A missing control yields this marker, so the failed comparison names the control instead
        // of matching an empty text.
        return QStringLiteral("<none: %1>").arg(QString::fromLatin1(name));
    }
    void Click(QMdiSubWindow* sub, const char* name) {
        QTest::mouseClick(Control<QPushButton>(sub, name), Qt::LeftButton);
    }
    void ExpectTexts(QMdiSubWindow* sub, const QList<std::pair<const char*, const char*>>& texts) {
        // Expected texts are UTF-8 so that Czech captions such as "&Načti" compare equal with the
        // QString texts.
        for (const auto& [name, text] : texts) EXPECT_EQ(Text(sub, name), QString::fromUtf8(text)) << name;
    }

    MDI_hlavni window{*s.station, [](int) {}};
};

TEST_F(ServiceWindows, TransducerWindowShowsItsDesignThenTheSevenAnswers) {
    QMdiSubWindow* sub = OpenByMenu("m2(9)", "frm_VENTRIK");
    ASSERT_NE(sub, nullptr);
    // 100 twips from each edge is (6, 6) pixels; the form's size applies to its widget, not to the
    // subwindow with its frame.
    EXPECT_EQ(sub->pos(), TwipsPoint(100, 100));
    EXPECT_EQ(sub->widget()->size(), TwipsSize(5700, 4830));
    EXPECT_EQ(sub->windowTitle(), "VENTRIK");
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes keep the subwindow at a fixed size.
    EXPECT_EQ(sub->minimumSize(), sub->maximumSize());
    ExpectTexts(sub, {{"Label1(5)", "GELMA Ver.:"},
                      {"Label2", "Value [m3/h]"},
                      {"Frame1", "Scale"},
                      {"Label1(0)", "Top [Pa] (-120.00 - 120.00)"},
                      {"Label1(1)", "Botton [Pa] (-120.00 - 120.00)"},
                      {"Label1(2)", "Vol.flow (max scale) [m3/h]"},
                      {"Label1(3)", "Mass flow (max. Scale) [kq/s]"},
                      {"Label1(4)", "Flow rate (max. Scale) [m/s]"},
                      {"Command2", "&Načti"},
                      {"Command1", "&Zavřít"}});
    // Until the first read, every value box shows "?".
    for (const char* box : {"Text1(0)", "Text1(1)", "Text1(2)", "Text1(3)", "Text1(4)", "Text1(5)", "Text2"})
        EXPECT_EQ(Text(sub, box), "?") << box;
    EXPECT_TRUE(Control<QLineEdit>(sub, "Text1(5)")->isReadOnly());
    EXPECT_TRUE(Control<QLineEdit>(sub, "Text2")->isReadOnly());
    EXPECT_TRUE(Control<QLineEdit>(sub, "Text2")->font().bold());

    Click(sub, "Command2");
    // One click sends all seven queries, in this order.
    EXPECT_EQ(Codes(), QList<QByteArray>({"?Rev", "?IP", "?ScalO", "?ScalU", "?ScalVS", "?ScalMF", "?ScalSG"}));
    // 100 Pa: (10 x 100 + 0.5 x 100) / 200 = 5.25 m/s through 2000 cm2.
    ExpectTexts(sub, {{"Text1(5)", "Rev GELMA-2.07"},
                      {"Text2", "3780.00000"},
                      {"Text1(0)", "500.00000"},
                      {"Text1(1)", "-20.00000"},
                      {"Text1(2)", "5400"},
                      {"Text1(3)", "2.25000"},
                      {"Text1(4)", "30.00000"}});
    SaveScreen(sub, QStringLiteral("frm_VENTRIK"));
    screen::ExpectControlsShown(sub);
    // NotShown returns the listed names that are not visible, so an empty list means both boxes
    // are shown.
    EXPECT_EQ(screen::NotShown(sub, {"Text1(0)", "Text1(4)"}), QStringList());

    // A scale box taking the focus selects its whole text.
    QLineEdit* top = Control<QLineEdit>(sub, "Text1(0)");
    // The main window must be shown and active for setFocus to give the box focus; the selection
    // arrives through events, hence the wait.
    window.show();
    QApplication::setActiveWindow(&window);
    top->setFocus(Qt::MouseFocusReason);
    RunEventsPatiently([&] { return !top->selectedText().isEmpty(); });
    EXPECT_EQ(top->selectedText(), QStringLiteral("500.00000"));

    // A second opening brings the same window forward.
    EXPECT_EQ(OpenByMenu("m2(9)", "frm_VENTRIK"), sub);
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    // The QPointer turns null once the subwindow is deleted, which the DeferredDelete flush brings
    // about.
    QPointer<QMdiSubWindow> closing = sub;
    Click(sub, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(ServiceWindows, SamplerWindowStartsAfterReadingTheAddressAndStornoClosesIt) {
    QMdiSubWindow* sub = OpenByMenu("m2(10)", "frm_TEZA10");
    ASSERT_NE(sub, nullptr);
    // The window sits at (0, 0) twips, and 4860 x 2100 twips are 324 x 140 pixels.
    EXPECT_EQ(sub->pos(), TwipsPoint(0, 0));
    EXPECT_EQ(sub->widget()->size(), TwipsSize(4860, 2100));
    EXPECT_EQ(sub->windowTitle(), "TEZA-10");
    ExpectTexts(sub, {{"Command1(0)", "Načti A"}, {"Command1(1)", "Nastav A"}, {"Command1(2)", "START"},
                      {"Command1(3)", "STOP"}, {"Command1(4)", "DATA"}, {"Command1(5)", "Storno"}});
    Click(sub, "Command1(2)");
    // START first reads the address with GA and only then sends MR.
    EXPECT_EQ(Codes(), QList<QByteArray>({"GA", "MR"}));
    EXPECT_TRUE(teza->running);
    Click(sub, "Command1(4)");
    // DATA also reads the address first and then asks GS; mid(2) skips the two codes from START.
    EXPECT_EQ(Codes().mid(2), QList<QByteArray>({"GA", "GS"}));
    SaveScreen(sub, QStringLiteral("frm_TEZA10"));
    screen::ExpectControlsShown(sub);

    // The requests are cleared so that any request sent by closing would show up below.
    s.server.clearRequests();
    QPointer<QMdiSubWindow> closing = sub;
    Click(sub, "Command1(5)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    // Waits for up to one request before checking that Storno sent nothing.
    s.server.waitForRequests(1, 100);
    EXPECT_TRUE(s.server.requests().isEmpty());
}

TEST_F(ServiceWindows, ModuleInputWindowSendsTheBoxParameter) {
    QMdiSubWindow* sub = OpenByMenu("m2(11)", "frm_QNOJ1");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), TwipsPoint(100, 100));
    // 3360 x 1860 twips are 224 x 124 pixels.
    EXPECT_EQ(sub->widget()->size(), TwipsSize(3360, 1860));
    EXPECT_EQ(sub->windowTitle(), "QN_OJ1");
    ExpectTexts(sub, {{"Label1", "Parametr :"}, {"Text1", "1"}, {"Command1", "Test D_"}});
    EXPECT_EQ(Control<QLineEdit>(sub, "Text1")->maxLength(), 1);
    SaveScreen(sub, QStringLiteral("frm_QNOJ1"));
    screen::ExpectControlsShown(sub);
    EXPECT_EQ(screen::NotShown(sub, {"Label1", "Text1"}), QStringList());
    const struct {
        const char* box;
        QByteArray payload;
    } cases[] = {{"1", "1"}, {"3", "3"}, {"0", "1"}, {"x", "1"}};
    // A zero or a non-digit in the box is sent as 1.
    for (const auto& c : cases) {
        Control<QLineEdit>(sub, "Text1")->setText(QString::fromLatin1(c.box));
        Click(sub, "Command1");
        EXPECT_EQ(input->lastPayload, c.payload) << c.box;
    }
    // Each of the four clicks sent exactly one request.
    EXPECT_EQ(s.server.requests().size(), 4);
}

// Without a device the operator is told which type is missing; a click while another
// transaction runs is refused in the banner. Nothing is sent either way.
// The warning has the station's warning title, not the window's caption.
TEST_F(ServiceWindows, AClickWithoutItsDeviceOrWhileTheLineIsBusySendsNothing) {
    // Each entry holds a window's slot, menu item and form, a button that sends, and the device
    // type the warning must name.
    const struct {
        int slot;
        const char* item;
        const char* form;
        const char* button;
        const char* type;
    } windows[] = {
        {kGelmaSlot, "m2(9)", "frm_VENTRIK", "Command2", "GELMA"},
        {kTezaSlot, "m2(10)", "frm_TEZA10", "Command1(0)", "TEZA_10"},
        {kInputSlot, "m2(11)", "frm_QNOJ1", "Command1", "QN_OJ1"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.form);
        const QString connection = s.station->probes[w.slot].Connection;
        // The slot's connection is switched to "RS485" for the click and restored after it, so the
        // later windows see the original.
        s.station->probes[w.slot].Connection = QStringLiteral("RS485");
        // prompt.asked collects the prompts shown; clearing it makes the check count only this
        // window's warning.
        s.temp.prompt.asked.clear();
        QMdiSubWindow* sub = OpenByMenu(w.item, w.form);
        ASSERT_NE(sub, nullptr);
        Click(sub, w.button);
        ASSERT_EQ(s.temp.prompt.asked.size(), 1);
        // The recorded prompt begins with its title and a bar, and the type follows "typu " in its
        // text.
        EXPECT_TRUE(s.temp.prompt.asked[0].startsWith(QString::fromUtf8("Varování|"))) << s.temp.prompt.asked[0].toStdString();
        EXPECT_TRUE(s.temp.prompt.asked[0].contains(QStringLiteral("typu ") + QLatin1String(w.type)))
            << s.temp.prompt.asked[0].toStdString();
        s.station->probes[w.slot].Connection = connection;
    }

    QMdiSubWindow* sampler = OpenByMenu("m2(10)", "frm_TEZA10");
    // InProgress marks another transaction as running; it is reset right after the click so that
    // the fixture's later calls are not refused.
    s.comm().InProgress = true;
    Click(sampler, "Command1(0)");
    s.comm().InProgress = false;
    EXPECT_TRUE(s.station->status.WarningText().contains(QString::fromUtf8("probíhá jiná komunikace")));
    s.server.waitForRequests(1, 100);
    EXPECT_TRUE(s.server.requests().isEmpty());
}

// A close asked for while a request waits for its answer comes when the command ends.
TEST_F(ServiceWindows, ClosingDuringACommandWaitsForItsEnd) {
    QPointer<QMdiSubWindow> sub = OpenByMenu("m2(10)", "frm_TEZA10");
    // Only the first GA answer is delayed, so the close comes while the command waits, and the MR
    // that follows is answered at once.
    pty->addFault(kTezaAddress, "GA", sim::SimFault::late(200).oneShot());
    bool openWhileWaiting = false;
    // The close is asked for from inside the wait, when the GA request reaches the line; the
    // subwindow must still exist and be visible right after.
    QObject::connect(pty, &sim::SimLine::requestArrived, pty, [&](const sim::SimRequest& r) {
        if (r.code != "GA") return;
        sub->close();
        openWhileWaiting = !sub.isNull() && !sub->isHidden();
    });
    Click(sub, "Command1(2)");
    EXPECT_TRUE(openWhileWaiting);
    // The close did not cut the command short: MR still went out after GA.
    EXPECT_EQ(Codes(), QList<QByteArray>({"GA", "MR"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window is removed only by the DeferredDelete flush after the command ends.
    EXPECT_TRUE(sub.isNull());
}

// Each window has the close box of its title bar, and Ctrl+F4 closes it as the box does: the
// module input window has no button of its own to close it.
TEST_F(ServiceWindows, TheCloseBoxAndCtrlF4CloseEachWindow) {
    // The main window is shown and made active so that Ctrl+F4 reaches a focus widget.
    window.show();
    QApplication::setActiveWindow(&window);
    for (const auto& [item, form] : {std::pair{"m2(9)", "frm_VENTRIK"}, {"m2(10)", "frm_TEZA10"}, {"m2(11)", "frm_QNOJ1"}}) {
        SCOPED_TRACE(form);
        QPointer<QMdiSubWindow> sub = OpenByMenu(item, form);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        SaveScreen(sub, QStringLiteral("%1_frame").arg(QLatin1String(form)));
        const QRect box = CloseBox(sub);
        EXPECT_FALSE(box.isEmpty()) << "no close box in the title bar";
        // The box is drawn: its place holds ink on the title bar's ground.
        EXPECT_GE(screen::InkPixels(sub->grab().toImage(), box), 8);
        // Ctrl+F4 goes to the focus widget when there is one, and otherwise to the form itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sub->widget(), Qt::Key_F4,
                        Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sub.isNull()) << "Ctrl+F4 left the window open";
        // A window left open is closed here, so the next opening starts without it.
        if (sub) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        sub = OpenByMenu(item, form);
        ASSERT_NE(sub, nullptr);
        // The click is tried only where a close box was found; otherwise the check below reports
        // the window that stayed open.
        if (!box.isEmpty()) {
            // The pointer comes over the box first: the title bar presses what it hovers.
            QTest::mouseMove(sub, CloseBox(sub).center());
            QTest::mouseClick(sub, Qt::LeftButton, {}, CloseBox(sub).center());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(sub.isNull()) << "the close box left the window open";
        if (sub) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ServiceWindows, NoWindowOpensWhileTheCycleRuns) {
    // The same item toggles the pause off again.
    Item("m2(0)")->trigger();
    ASSERT_FALSE(s.station->cycle.CyclePaused);
    // While the cycle runs, each item opens nothing, so OpenByMenu finds no subwindow.
    for (const auto& [item, form] : {std::pair{"m2(9)", "frm_VENTRIK"}, {"m2(10)", "frm_TEZA10"}, {"m2(11)", "frm_QNOJ1"}})
        EXPECT_EQ(OpenByMenu(item, form), nullptr) << form;
}

}  // namespace
