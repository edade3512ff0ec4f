#include "support/PatientWait.h"
#include "support/TestUsers.h"
#include "support/x11/ShownChildren.h"
#include "support/x11/StationOnX.h"
#include <QThread>
#include <gtest/gtest.h>

// The child windows of the demonstration station on an X display, as root and as an ordinary
// user, put away the ways an operator puts them away: Ctrl+F4 and Ctrl+W typed on the keyboard
// and a click on the close box of the title bar; and the set-up window restored from its
// maximised state by its restore box. The keys are the X server's own, not a platform that
// stands in for the screen.
namespace childwindows {

// The set-up window's form as it is drawn: 18195 x 9435 twips.
constexpr QSize SetupForm{1213, 629};

enum class Way { CtrlF4, CtrlW, CloseBox };
const char* Name(Way way) {
    switch (way) {
    case Way::CtrlF4: return "Ctrl+F4";
    case Way::CtrlW: return "Ctrl+W";
    case Way::CloseBox: return "the close box";
    }
    return "";
}

struct ChildCase {
    const char* window;  // its form's objectName
    MenuPlace place;
    bool whilePaused;  // chosen while "Datový cyklus OFF" is ticked (every item of "&Příkazy")
};

const ChildCase Children[] = {
    {"frm_skupiny", menu::Groups, false},    {"frm_Kom", menu::Communication, false},
    {"frm_Main", menu::ArchiveQuery, false}, {"frm_Bargraf", menu::BarGraph, false},
    // A closed map returns with the next cycle: its close is watched with the cycle off.
    {"frm_Mapa_1", menu::Map1, true},        {"frm_Mapa_2", menu::Map2, true},
    {"net_scan", menu::NetScan, true},       {"frm_QN2000", menu::Qn2000, true},
    {"frm_BYL02", menu::Byl02, true},        {"frm_VENTRIK", menu::Ventrik, true},
    {"frm_TEZA10", menu::Teza10, true},      {"frm_QNOJ1", menu::QnOj1, true},
};

class ChildWindowsOnX : public StationOnX {
protected:
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        StartWatchedAndLogIn();
        if (HasFatalFailure()) return;
    }

    void PutAway(const ShownChild& child, Way way) {
        const XDesktop& desktop = station->Desktop();
        switch (way) {
        case Way::CtrlF4: EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("ctrl+F4")})); break;
        case Way::CtrlW: EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("ctrl+w")})); break;
        case Way::CloseBox:
            ASSERT_TRUE(child.HasCloseBox()) << "no close box on the title bar";
            EXPECT_TRUE(desktop.Click(station->MainWindow(), child.closeBox));
            break;
        }
    }
};

TEST_P(ChildWindowsOnX, EachChildWindowClosesByCtrlF4CtrlWAndItsCloseBox) {
    bool paused = false;
    for (const ChildCase& c : Children) {
        SCOPED_TRACE(c.window);
        if (c.whilePaused != paused) {
            ToggleCycle();
            paused = c.whilePaused;
        }
        for (Way way : {Way::CtrlF4, Way::CtrlW, Way::CloseBox}) {
            SCOPED_TRACE(Name(way));
            ASSERT_NE(station->Choose(c.place), 0u);
            const auto child = WaitShown(QLatin1String(c.window));
            ASSERT_TRUE(child.has_value()) << "the menu item showed no " << c.window;
            PutAway(*child, way);
            if (!WaitGone(QLatin1String(c.window))) {
                ADD_FAILURE() << Name(way) << " left " << c.window << " open";
                station->Desktop().SaveScreen(PictureName(QStringLiteral("%1-left-open").arg(QLatin1String(c.window))));
            }
            ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
        }
    }
    if (paused) ToggleCycle();
}

// The set-up window, shown maximised by the menu, restored by its restore box: it stands at its
// form's size with the grid and "&Měření" inside, the first time and after "&Měření" put it
// away; Ctrl+F4 is refused with the window's own message, as its close box is.
TEST_P(ChildWindowsOnX, TheSetupWindowRestoredStandsAtItsFormsSizeEveryTime) {
    const XDesktop& desktop = station->Desktop();
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_NE(station->Choose(menu::NetworkSetup), 0u);
        ASSERT_TRUE(WaitShown(QStringLiteral("frm_SETUP"), QStringLiteral("maximised")).has_value());
        const auto maximised = WaitForChildren(*station, [](const ShownChildren& now) { return now.restoreBox.has_value(); });
        ASSERT_TRUE(maximised.has_value()) << "no restore box on the menu bar";
        EXPECT_TRUE(desktop.Click(station->MainWindow(), *maximised->restoreBox));
        const auto restored = WaitShown(QStringLiteral("frm_SETUP"), QStringLiteral("normal"));
        ASSERT_TRUE(restored.has_value()) << "the restore box did not restore the window";
        // Give the window a moment to be drawn in its new size before it is pictured.
        PassOwnTime(DrawSettleMs);
        desktop.SaveScreen(PictureName(QStringLiteral("frm_SETUP-restored-%1").arg(opening)));
        EXPECT_NEAR(restored->form.width(), SetupForm.width(), 1);
        EXPECT_NEAR(restored->form.height(), SetupForm.height(), 1);
        EXPECT_GE(restored->place.x(), 0);
        EXPECT_GE(restored->place.y(), 0);

        const qsizetype before = station->Prompts().size();
        EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("ctrl+F4")}));
        EXPECT_TRUE(station->WaitForPrompt("Toto okno lze zavřít pouze pomocí tlačítka", before, CloseLimitMs))
            << "Ctrl+F4 on the set-up window: " << station->Prompts().mid(before).toStdString();
        EXPECT_TRUE(ReadShownChildren(*station).Find(QStringLiteral("frm_SETUP")).has_value());

        // "&Měření" puts it away again.
        EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("alt+m")}));
        EXPECT_TRUE(WaitGone(QStringLiteral("frm_SETUP"))) << "\"&Měření\" left the set-up window open";
    }
}

INSTANTIATE_FOR_BOTH_USERS(ChildWindowsOnX);

// The smallest screen an operator's station has.
constexpr QSize SmallScreen{1024, 768};

class ChildWindowsOnSmallScreen : public StationOnX {
protected:
    ChildWindowsOnSmallScreen() : StationOnX(SmallScreen) {}
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        StartWatchedAndLogIn();
    }
    void CtrlF4() const { EXPECT_TRUE(station->Desktop().Keys(station->MainWindow(), {QStringLiteral("ctrl+F4")})); }
};

// Child windows opened one after another, the bar graph last, in front. Ctrl+F4 puts the bar
// graph away, and the next Ctrl+F4 closes the window opened before it. The window then in front
// minimised by its box (the communication window, which is then hidden), the next Ctrl+F4 closes
// the one opened before that. No other child window is closed, and the set-up window, loaded
// hidden, is never asked to close.
TEST_P(ChildWindowsOnSmallScreen, CtrlF4GoesOnAfterTheBarGraphAndAfterAMinimisedChild) {
    const XDesktop& desktop = station->Desktop();
    ToggleCycle();  // the aerosol monitor's window is chosen while the cycle is paused
    const struct {
        MenuPlace place;
        const char* window;
    } opened[] = {{menu::Byl02, "frm_BYL02"},
                  {menu::Communication, "frm_Kom"},
                  {menu::ArchiveQuery, "frm_Main"},
                  {menu::BarGraph, "frm_Bargraf"}};
    QStringList others;  // shown before them (the maps)
    for (const ShownChild& child : ReadShownChildren(*station).children) others << child.name;
    for (const auto& o : opened) {
        others.removeAll(QLatin1String(o.window));
        ASSERT_NE(station->Choose(o.place), 0u);
        ASSERT_TRUE(WaitShown(QLatin1String(o.window)).has_value()) << "the menu item showed no " << o.window;
    }
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("ctrl-f4-before"))));
    const qsizetype promptsBefore = station->Prompts().size();

    CtrlF4();
    ASSERT_TRUE(WaitGone(QStringLiteral("frm_Bargraf"))) << "Ctrl+F4 left the bar graph in front";
    CtrlF4();
    EXPECT_TRUE(WaitGone(QStringLiteral("frm_Main"))) << "the Ctrl+F4 after the bar graph's left the archive query open";
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("ctrl-f4-after-the-bar-graph"))));

    const ShownChildren now = ReadShownChildren(*station);
    ASSERT_TRUE(now.Find(QStringLiteral("frm_BYL02")).has_value()) << "the keys closed the aerosol monitor's window too";
    const auto monitor = now.Find(QStringLiteral("frm_Kom"));
    ASSERT_TRUE(monitor.has_value()) << "the keys closed the communication window too";
    ASSERT_TRUE(monitor->HasMinimiseBox()) << "no minimise box on the communication window";
    EXPECT_TRUE(desktop.Click(station->MainWindow(), monitor->minimiseBox));
    ASSERT_TRUE(WaitGone(QStringLiteral("frm_Kom"))) << "the minimise box left the communication window shown";
    CtrlF4();
    EXPECT_TRUE(WaitGone(QStringLiteral("frm_BYL02")))
        << "the Ctrl+F4 after the communication window was minimised left the aerosol monitor's window open";
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("ctrl-f4-after-a-minimised-one"))));

    const ShownChildren after = ReadShownChildren(*station);
    for (const QString& name : others) EXPECT_TRUE(after.Find(name).has_value()) << name.toStdString() << " was closed";
    EXPECT_EQ(station->Prompts().mid(promptsBefore), QByteArray()) << "a window was asked that the keys should not reach";
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

INSTANTIATE_FOR_BOTH_USERS(ChildWindowsOnSmallScreen);

}  // namespace childwindows
