#include "support/PatientWait.h"
#include "support/TestUsers.h"
#include "support/x11/ShownChildren.h"
#include "support/x11/StationOnX.h"
#include <gtest/gtest.h>

// What a new operator meets on a 1024 x 768 screen, on a bare X server and under openbox, as
// root and as an ordinary user: the tick of "Datový cyklus OFF" and the device items follow the
// pause that a service window's Escape ended; the keys work at once after the start and after
// the log-in box, and a window shown by its menu item or shortcut takes them, also one put away
// before; the station's windows of their own lie on the screen, and the log-in box asks for no
// minimise or maximise, nor takes the station with it when a window manager minimises it anyway.
// Pictures go to build/screens/newuser-<what>-<manager>-<user>.png for a person to look at.
namespace newuser {

constexpr QSize SmallScreen{1024, 768};
const QString TrendTitle = QStringLiteral("Aktuální data GRAF");
const QString Kob2Title = QStringLiteral("Setup KOB2 / KOB3");
const QString LoginTitle = QStringLiteral("Zadej heslo");
// _MOTIF_WM_HINTS: which of its fields hold, and the bits of minimise and maximise in them.
constexpr long MwmFunctions = 1, MwmDecorations = 2;
constexpr long MwmMinimiseFunction = 8, MwmMaximiseFunction = 16, MwmMinimiseBox = 32, MwmMaximiseBox = 64;

class NewUserOnX : public StationOnX {
protected:
    NewUserOnX(XDisplay::Manager manager, const char* managerName)
        : StationOnX(SmallScreen, manager), managerName_(managerName) {}

    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        ReportChildWindows(*station);
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
    }
    void LogIn() { ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString(); }
    QString Picture(const QString& what) const {
        return PictureName(QStringLiteral("newuser-") + what + u'-' + QLatin1String(managerName_));
    }
    bool Keys(const QStringList& keys) const { return station->Desktop().Keys(station->MainWindow(), keys); }
    // "&Systém" opened by Alt+S where the keyboard is, as the operator types it, then closed.
    void SystemMenuOpensByKeys(const char* when) {
        ASSERT_TRUE(station->Desktop().KeysWhereTheKeyboardIs({QStringLiteral("alt+s")}));
        const auto open = WaitForChildren(
            *station, [](const ShownChildren& now) { return now.menus.contains(QStringLiteral("m1")); }, KeyLimitMs);
        EXPECT_TRUE(open.has_value()) << "Alt+S opened no menu " << when << "; the keyboard is at X window "
                                      << station->Desktop().Focused() << ", the main window is "
                                      << station->MainWindow();
        if (!open) return;
        EXPECT_TRUE(station->Desktop().KeysWhereTheKeyboardIs({QStringLiteral("Escape")}));
        EXPECT_TRUE(WaitForChildren(*station, [](const ShownChildren& now) { return now.menus.isEmpty(); }, KeyLimitMs))
            << "Escape left the menu open " << when;
    }
    // A window of the station's own chosen from the menu, once shown and drawn; 0 when none shows.
    XWindow ChooseOwnWindow(const MenuPlace& place, const QString& title) {
        const QImage screenBefore = station->Desktop().CaptureScreen();
        const XWindow window = station->Choose(place, title);
        if (window) station->Desktop().WaitUntilDrawn(window, screenBefore, ShowLimitMs);
        return window;
    }
    // The window and its frame come to lie wholly on the screen: a window manager frames and
    // places a window after it is drawn, and the station fits it to the screen once it knows
    // the frame, which on a busy machine comes a while after the window was drawn.
    void LiesOnTheScreen(XWindow window, const QString& what) {
        QRect frame;
        const bool lies = WaitPatiently(
            [&] {
                frame = station->Desktop().Frame(window);
                return QRect(QPoint(0, 0), SmallScreen).contains(frame);
            },
            KeyLimitMs);
        EXPECT_TRUE(lies)
            << what.toStdString() << " lies at " << frame.x() << ", " << frame.y() << ", " << frame.width() << " x "
            << frame.height() << " with its frame, on a screen of " << SmallScreen.width() << " x "
            << SmallScreen.height();
    }

    void TheTickAndTheDeviceItemsFollowThePauseThatEscapeEnded();
    void TheKeysWorkAfterTheStartAndAfterTheLogInBox();
    void AWindowShownByItsKeysTakesThem();
    void TheStationsOwnWindowsLieOnTheScreen();
    void TheLogInBoxCannotBeMinimisedNorHideTheStation();

    // A key has this long of the test's processes' rest to act.
    static constexpr int KeyLimitMs = 10000;
    const char* managerName_;
};

// The aerosol window's Escape lets the cycle go on: the tick goes, the device items grey; the
// cycle paused again, "VENTRIK průtok" opens its window.
void NewUserOnX::TheTickAndTheDeviceItemsFollowThePauseThatEscapeEnded() {
    LogIn();
    ToggleCycle();
    const QString pause = QString::fromLatin1(menu::CycleOff.name), ventrik = QString::fromLatin1(menu::Ventrik.name);
    ASSERT_TRUE(ReadShownChildren(*station).ticked.contains(pause)) << "pausing ticked nothing";
    ASSERT_NE(station->Choose(menu::Byl02), 0u);
    ASSERT_TRUE(WaitShown(QStringLiteral("frm_BYL02")).has_value()) << "no aerosol window";
    EXPECT_TRUE(Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitGone(QStringLiteral("frm_BYL02"))) << "Escape did not reach the aerosol window";
    const auto runs = WaitForChildren(*station, [&](const ShownChildren& now) {
        return !now.ticked.contains(pause) && now.items.contains(ventrik) && !now.items.value(ventrik);
    });
    const ShownChildren now = ReadShownChildren(*station);
    EXPECT_TRUE(runs.has_value()) << "after Escape the cycle runs, yet \"Datový cyklus OFF\" is "
                                  << (now.ticked.contains(pause) ? "ticked" : "not ticked") << " and \"VENTRIK průtok\" "
                                  << (now.items.value(ventrik) ? "can" : "cannot") << " be chosen";
    EXPECT_TRUE(station->Desktop().SaveScreen(Picture(QStringLiteral("after-escape"))));
    ASSERT_TRUE(runs.has_value());
    ToggleCycle();
    ASSERT_NE(station->Choose(menu::Ventrik), 0u);
    EXPECT_TRUE(WaitShown(QStringLiteral("frm_VENTRIK")).has_value()) << "\"VENTRIK průtok\" showed no window";
    EXPECT_EQ(station->Prompts(), QByteArray());
}

// No click is given: the keys go where the X server has them.
void NewUserOnX::TheKeysWorkAfterTheStartAndAfterTheLogInBox() {
    SystemMenuOpensByKeys("after the start");
    LogIn();
    SystemMenuOpensByKeys("after the log-in box");
}

// The bar graph put away by Escape and brought back by Ctrl+D takes Escape again; the live
// trend shown by Ctrl+G has the keyboard, and gives it back to the main window once closed.
void NewUserOnX::AWindowShownByItsKeysTakesThem() {
    LogIn();
    const QString bar = QStringLiteral("frm_Bargraf");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Keys({QStringLiteral("ctrl+d")}));
        ASSERT_TRUE(WaitShown(bar).has_value()) << "Ctrl+D showed no bar graph";
        EXPECT_TRUE(Keys({QStringLiteral("Escape")}));
        if (!WaitGone(bar)) {
            ADD_FAILURE() << "Escape did not put the bar graph away; the keyboard is at \""
                          << ReadShownChildren(*station).focus.value_or(ShownFocus{}).name.toStdString() << '"';
            break;
        }
    }
    EXPECT_TRUE(Keys({QStringLiteral("ctrl+g")}));
    const XWindow trend = station->Desktop().WaitForWindow(TrendTitle, ShowLimitMs);
    ASSERT_NE(trend, 0u) << "Ctrl+G showed no trend";
    EXPECT_TRUE(WaitPatiently([&] { return station->Desktop().Focused() == trend; }, KeyLimitMs))
        << "the trend shown has no keyboard: it is at X window " << station->Desktop().Focused();
    // Closed, it gives the keyboard back to the main window: the next Ctrl+G shows it again.
    EXPECT_TRUE(station->Desktop().RequestClose(trend));
    ASSERT_TRUE(station->Desktop().WaitUntilGone(trend, CloseLimitMs));
    EXPECT_TRUE(WaitPatiently([&] { return station->Desktop().Focused() == station->MainWindow(); }, KeyLimitMs))
        << "the trend closed left the keyboard at X window " << station->Desktop().Focused();
    EXPECT_TRUE(Keys({QStringLiteral("ctrl+g")}));
    const XWindow again = station->Desktop().WaitForWindow(TrendTitle, ShowLimitMs);
    EXPECT_NE(again, 0u) << "Ctrl+G after the trend was closed showed nothing";
    if (again) EXPECT_TRUE(station->Desktop().RequestClose(again));
}

// The live trend (wider than the screen as designed) and KOB2's window lie on it, pictured.
void NewUserOnX::TheStationsOwnWindowsLieOnTheScreen() {
    LogIn();
    const XDesktop& desktop = station->Desktop();
    const XWindow trend = ChooseOwnWindow(menu::Trend, TrendTitle);
    ASSERT_NE(trend, 0u) << "no trend window";
    LiesOnTheScreen(trend, QStringLiteral("the trend"));
    EXPECT_TRUE(desktop.SaveScreen(Picture(QStringLiteral("trend"))));
    EXPECT_TRUE(desktop.RequestClose(trend));
    EXPECT_TRUE(desktop.WaitUntilGone(trend, CloseLimitMs));

    ToggleCycle();
    const XWindow kob2 = ChooseOwnWindow(menu::Kob2, Kob2Title);
    ASSERT_NE(kob2, 0u) << "no KOB2 window";
    LiesOnTheScreen(kob2, QStringLiteral("KOB2's window"));
    EXPECT_TRUE(desktop.SaveScreen(Picture(QStringLiteral("kob2"))));
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

// The box asks a window manager for no minimise or maximise; minimised anyway (openbox offers
// it for every dialog), the box and the main window come back.
void NewUserOnX::TheLogInBoxCannotBeMinimisedNorHideTheStation() {
    const XDesktop& desktop = station->Desktop();
    const XWindow login = ChooseOwnWindow(menu::LogIn, LoginTitle);
    ASSERT_NE(login, 0u) << "no log-in box";
    // Asked of the window manager: a title, a border and a close box, no minimise or maximise.
    const QList<long> hints = desktop.MotifHints(login);
    ASSERT_GE(hints.size(), 3) << "the log-in box asks the window manager for nothing";
    EXPECT_EQ(hints[0] & (MwmFunctions | MwmDecorations), MwmFunctions | MwmDecorations);
    EXPECT_EQ(hints[1] & (MwmMinimiseFunction | MwmMaximiseFunction), 0) << "it asks for minimise or maximise";
    EXPECT_EQ(hints[2] & (MwmMinimiseBox | MwmMaximiseBox), 0) << "it asks for their boxes";
    // openbox takes a window's boxes all or none, and offers minimise for every dialog; it
    // offers no maximise for a window of fixed size.
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(desktop.AllowedActions(login).contains(action))
            << "the log-in box offers " << action << " among " << desktop.AllowedActions(login).join(' ').toStdString();
    EXPECT_TRUE(desktop.SaveScreen(Picture(QStringLiteral("login"))));
    if (desktop.HasWindowManager()) {
        EXPECT_TRUE(desktop.Minimise(login));
        const auto minimised = [](const ShownChildren& now) { return now.minimisedSeen.contains(QStringLiteral("frm_Login")); };
        ASSERT_TRUE(WaitForChildren(*station, minimised, KeyLimitMs).has_value()) << "the window manager minimised nothing";
        const auto bothShown = [&] {
            return !desktop.Place(login).isEmpty() && !desktop.Place(station->MainWindow()).isEmpty();
        };
        EXPECT_TRUE(WaitPatiently(bothShown, KeyLimitMs))
            << "minimised, the log-in box " << (desktop.Place(login).isEmpty() ? "stays hidden" : "came back")
            << " and the main window " << (desktop.Place(station->MainWindow()).isEmpty() ? "stays hidden" : "is shown");
    }
    EXPECT_TRUE(desktop.SaveScreen(Picture(QStringLiteral("login-minimised"))));
    EXPECT_TRUE(desktop.Keys(login, {QStringLiteral("Escape")}));
    EXPECT_TRUE(desktop.WaitUntilGone(login, CloseLimitMs)) << "Escape left the log-in box open";
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

class NewUserOnBareX : public NewUserOnX {
protected:
    NewUserOnBareX() : NewUserOnX(XDisplay::Manager::None, "bare") {}
};

class NewUserUnderOpenbox : public NewUserOnX {
protected:
    NewUserUnderOpenbox() : NewUserOnX(XDisplay::Manager::Openbox, "openbox") {}
};

#define NEW_USER_TEST(suite, name) \
    TEST_P(suite, name) { name(); }
#define NEW_USER_TESTS(suite)                                                 \
    NEW_USER_TEST(suite, TheTickAndTheDeviceItemsFollowThePauseThatEscapeEnded) \
    NEW_USER_TEST(suite, TheKeysWorkAfterTheStartAndAfterTheLogInBox)          \
    NEW_USER_TEST(suite, AWindowShownByItsKeysTakesThem)                       \
    NEW_USER_TEST(suite, TheStationsOwnWindowsLieOnTheScreen)                  \
    NEW_USER_TEST(suite, TheLogInBoxCannotBeMinimisedNorHideTheStation)        \
    INSTANTIATE_FOR_BOTH_USERS(suite);

NEW_USER_TESTS(NewUserOnBareX)
NEW_USER_TESTS(NewUserUnderOpenbox)

}  // namespace newuser
