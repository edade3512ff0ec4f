#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/ServingStationFolder.h"
#include "support/TestUsers.h"
#include "support/TwipsToPixels.h"
#include "support/x11/ShownChildren.h"
#include "support/x11/StationOnX.h"
#include <QElapsedTimer>
#include <QThread>
#include <iostream>
#include <gtest/gtest.h>

// The demonstration station as a new user meets it: the real program on an X display, as
// root and as an ordinary user, every item of its menus chosen once by keys, each window it
// shows pictured into build/screens/<window>-<user>.png for a person to look at (a window of
// its own alone, a child window with the whole screen).
namespace {

using e2e::ReadAll;

// How a menu item shows that it did something.
enum class Shows {
    Window,        // a top-level window whose whole title `text` matches, closed again with its close box
    WindowFilledByCycle,  // as Window, pictured once a cycle has written into it
    InMainWindow,  // a child window or a new arrangement: the main window's picture changes
    Menu,          // a menu drops down again (titled `text`), closed with Escape
    Question,      // a question, answered No by the prompt log: `text` is part of it
    Nothing,       // nothing to see ("Popis programu" without a help file sounds two tones)
};

struct MenuItemCase {
    const char* window;  // the picture's name
    MenuPlace place;
    Shows shows;
    const char* text = nullptr;
    const char* putAway = nullptr;  // a key that closes a child window again, when one must
};

// The menus are walked in three parts, each at a station of its own after "Log In", so that no
// test holds every window of the station: a busy machine slows each window's opening many
// times over. The "Data" pop-up comes first, while the bar graph lies where the start-up put
// it, each of its windows put away again so that nothing covers probe 1; the "&Příkazy" items
// come between "Datový cyklus OFF" and its undoing; "&Nastaveníí sítě" comes last (its window
// locks the menus), and the archive query opens from the menu bar at a station where none is
// open yet (one already open stays behind the others).
const MenuItemCase StationMenuItems[] = {
    {"frm_Info", menu::ProbeOneState, Shows::WindowFilledByCycle, "Stav : .*"},
    {"m22d-probe-service", menu::ProbeOneService, Shows::InMainWindow, nullptr, "Escape"},
    {"m23d-probe-archive", menu::ProbeOneArchive, Shows::InMainWindow, nullptr, "Escape"},
    {"frm_skupiny", menu::Groups, Shows::InMainWindow},
    {"frm_Kom", menu::Communication, Shows::InMainWindow},
    {"frm_LogMe", menu::UserAndPassword, Shows::Window, "Uživatel / Heslo"},
    {"frm_database", menu::SharedFolder, Shows::Window, "VASK SERVER"},
    {"m115-exit-question", menu::Exit, Shows::Question, "Přejete si ukončit program ZOLT ?"},
};
const MenuItemCase CommandMenuItems[] = {
    {"m2-0-cycle-off", menu::CycleOff, Shows::Menu, "zolt"},
    {"net_scan", menu::NetScan, Shows::InMainWindow},
    {"frm_Adresy", menu::BusScan, Shows::Window, "Identifikace zařízení na RS232/485"},
    {"frm_VASKSERVIS", menu::Vask, Shows::InMainWindow},
    {"frm_QN2000", menu::Qn2000, Shows::InMainWindow},
    {"frm_KOB2", menu::Kob2, Shows::Window, "Setup KOB2 / KOB3"},
    {"frm_BYL02", menu::Byl02, Shows::InMainWindow},
    {"frm_VENTRIK", menu::Ventrik, Shows::InMainWindow},
    {"frm_TEZA10", menu::Teza10, Shows::InMainWindow},
    {"frm_QNOJ1", menu::QnOj1, Shows::InMainWindow},
    {"m2-0-cycle-on", menu::CycleOff, Shows::Nothing},
};
const MenuItemCase WindowMenuItems[] = {
    {"frm_Main", menu::ArchiveQuery, Shows::InMainWindow},
    {"frm_Bargraf", menu::BarGraph, Shows::InMainWindow},
    {"frm_prubeh", menu::Trend, Shows::Window, "Aktuální data GRAF"},
    {"frm_Mapa-1", menu::Map1, Shows::InMainWindow},
    {"frm_Mapa-2", menu::Map2, Shows::InMainWindow},
    {"frm_DOLN", menu::SiteDisplay, Shows::Window, "VEX DOLN"},
    {"musp-side-by-side", menu::SideBySide, Shows::InMainWindow},
    {"musp1-one-above-another", menu::OneAboveAnother, Shows::InMainWindow},
    {"m61-help", menu::Help, Shows::Nothing},
    {"frm_About", menu::About, Shows::Window, "O programu ZOLT"},
    {"frm_SETUP", menu::NetworkSetup, Shows::InMainWindow},
};

// Limits of the time the test's processes rest (PatientWait): a busy machine never counts.
constexpr int ShowLimitMs = 30000;
// The smallest child window (QN_OJ1) changes some 1.6 % of the main window's picture.
constexpr double ChildWindowShare = 0.005;
// What "Popis programu" or a resumed cycle could show is given this long to appear; a menu
// this long to close.
constexpr int QuietSettleMs = 300;
// Without a shared folder the end waits for nothing but its own files.
constexpr int EndLimitMs = 10000;
// A cycle falls every 5 s at the demonstration station; it writes into the information
// window in its probe's turn.
constexpr int CycleLimitMs = 12000;
// The information text box ("Text1" at 120, 360 twips, 4455 x 3615), inside its frame and
// left of its scroll bar. The opening "Info" inks some 0.3 % of it, a cycle's lines several
// per cent; the same lines written again change nothing, so the window is judged by what it
// holds, never by a change that may have come before its first picture.
const QRect InfoTextArea{testtwips::Px(120) + 4, testtwips::Px(360) + 4, testtwips::Px(4455) - 28,
                         testtwips::Px(3615) - 8};
constexpr double FilledInk = 0.02;
// The browser is a program of its own with a web engine to start, slow on a busy machine.
constexpr int BrowserLimitMs = 20000;
// "Xport" in the set-up window, which the walk leaves maximised in the main window.
constexpr QPoint SetupXport{57, 446};

class DemoStationOnX : public StationOnX {
protected:
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
    }
    // What the screen held, for a failure's message.
    std::string Screen() const { return station->Desktop().ShownTitles().join(QStringLiteral(" | ")).toStdString(); }
    template <size_t N>
    void WalkMenus(const MenuItemCase (&items)[N]);

};

// Chooses the item and checks that it showed itself; pictures what it showed.
// whileShown: what the test looks at in a window that a cycle filled, before it is closed.
void ChooseAndLook(DisplayedStation& station, const MenuItemCase& item, const QString& picture,
                   const std::function<void()>& whileShown = nullptr) {
    const XDesktop& desktop = station.Desktop();
    const XWindow main = station.MainWindow();
    const QImage before = desktop.Capture(main), screenBefore = desktop.CaptureScreen();
    const qsizetype promptsBefore = station.Prompts().size();
    ASSERT_NE(station.Choose(item.place), 0u);
    switch (item.shows) {
    case Shows::Window:
    case Shows::WindowFilledByCycle:
    case Shows::Menu: {
        const QRegularExpression title(QString::fromUtf8(item.text));
        // A menu that drops down again is the same window as the one the keys went through:
        // it is looked at once the item had time to close it.
        if (item.shows == Shows::Menu) PassOwnTime(QuietSettleMs);
        const XWindow shown = desktop.WaitForWindow(title, ShowLimitMs);
        ASSERT_NE(shown, 0u) << "no window " << item.text;
        QImage drawn = desktop.WaitUntilDrawn(shown, screenBefore, ShowLimitMs);
        EXPECT_FALSE(drawn.isNull()) << item.text << " is not drawn";
        if (item.shows == Shows::WindowFilledByCycle && !drawn.isNull()) {
            const auto filled = [](const QImage& now) { return InkShare(now, InfoTextArea) >= FilledInk; };
            const QImage opening = drawn;
            drawn = desktop.WaitUntilShows(shown, filled, CycleLimitMs);
            EXPECT_FALSE(drawn.isNull()) << "no cycle wrote into " << item.text << "; its text box is inked "
                                         << InkShare(desktop.Capture(shown), InfoTextArea) << " against "
                                         << InkShare(opening, InfoTextArea) << " when first drawn";
            if (whileShown) whileShown();
        }
        // A dropped-down menu is seen where it drops, over the main window.
        EXPECT_TRUE(item.shows == Shows::Menu ? desktop.SaveScreen(picture) : XDesktop::SavePicture(drawn, picture));
        if (item.shows == Shows::Menu)
            EXPECT_TRUE(desktop.Keys(shown, {QStringLiteral("Escape")}));
        else
            EXPECT_TRUE(desktop.RequestClose(shown));
        EXPECT_TRUE(desktop.WaitUntilGone(shown, ShowLimitMs)) << item.text << " stays open";
        break;
    }
    case Shows::InMainWindow:
        EXPECT_FALSE(desktop.WaitForChange(main, before, ChildWindowShare, ShowLimitMs).isNull())
            << "the main window shows nothing new";
        EXPECT_TRUE(desktop.SaveScreen(picture));
        if (item.putAway) EXPECT_TRUE(desktop.Keys(main, {QString::fromLatin1(item.putAway)}));
        break;
    case Shows::Question:
        EXPECT_TRUE(station.WaitForPrompt(item.text, promptsBefore, ShowLimitMs)) << station.Prompts().toStdString();
        EXPECT_TRUE(desktop.SaveScreen(picture));
        break;
    case Shows::Nothing:
        PassOwnTime(QuietSettleMs);
        EXPECT_TRUE(desktop.SaveScreen(picture));
        break;
    }
}

// The title of a top-level window shown that `before` did not list, once there is one; empty
// when the test's processes rested timeoutMs without it.
QString WaitForNewTitle(const XDesktop& desktop, const QStringList& before, int timeoutMs) {
    QString shown;
    WaitPatiently(
        [&] {
            for (const QString& title : desktop.ShownTitles())
                if (!before.contains(title)) shown = title;
            return !shown.isEmpty();
        },
        timeoutMs, {}, 100);
    return shown;
}

// Logs in, then chooses each item in turn; each window's opening is told as it is seen, so
// that a walk slowed by a busy machine shows how far it came.
template <size_t N>
void DemoStationOnX::WalkMenus(const MenuItemCase (&items)[N]) {
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString() << Screen();
    QElapsedTimer walk;
    walk.start();
    for (const MenuItemCase& item : items) {
        SCOPED_TRACE(item.window);
        ChooseAndLook(*station, item, PictureName(item.window));
        std::cout << "[walk] " << item.window << " seen after " << walk.elapsed() << " ms" << std::endl;
        ASSERT_TRUE(station->Process().Running()) << "the station ended; " << station->Process().Errors().toStdString();
    }
}

// The station's end from the menu's "Stop": it ends cleanly and its last word is OFF.
void StopEndsWithOff(DisplayedStation& station) {
    EXPECT_EQ(station.Process().Stop(), 0) << station.Process().Errors().toStdString();
    EXPECT_TRUE(ReadAll(station.File(QStringLiteral("DIDU.AKT"))).endsWith("\r\nOFF\r\n"));
}

TEST_P(DemoStationOnX, EveryStationAndDataMenuItemOpensWithoutEndingTheStation) {
    EXPECT_TRUE(station->Desktop().SaveScreen(PictureName("MDI_hlavni")));
    WalkMenus(StationMenuItems);
    if (HasFatalFailure()) return;
    StopEndsWithOff(*station);
}

TEST_P(DemoStationOnX, EveryCommandMenuItemOpensWithoutEndingTheStation) {
    WalkMenus(CommandMenuItems);
    if (HasFatalFailure()) return;
    StopEndsWithOff(*station);
}

TEST_P(DemoStationOnX, EveryWindowMenuItemOpensWithoutEndingTheStationWhichThenEndsWithOff) {
    const XDesktop& desktop = station->Desktop();
    WalkMenus(WindowMenuItems);
    if (HasFatalFailure()) return;
    // "Xport" opens the browser beside the running station; the station's end takes it along.
    const QStringList titles = desktop.ShownTitles();
    const QImage screenBefore = desktop.CaptureScreen();
    EXPECT_TRUE(desktop.Click(station->MainWindow(), SetupXport));
    const QString browserTitle = WaitForNewTitle(desktop, titles, BrowserLimitMs);
    ASSERT_FALSE(browserTitle.isEmpty()) << "no browser; " << Screen();
    // Its picture once drawn; the screen as it is when it is not, for a person to look at.
    const QImage drawn = desktop.WaitUntilDrawn(browserTitle, screenBefore, ShowLimitMs);
    EXPECT_FALSE(drawn.isNull()) << "the browser is not drawn";
    EXPECT_TRUE(drawn.isNull() ? desktop.SaveScreen(PictureName("frm_Browser"))
                               : XDesktop::SavePicture(drawn, PictureName("frm_Browser")));
    ASSERT_TRUE(station->Process().Running()) << "the station ended; " << station->Process().Errors().toStdString();

    StopEndsWithOff(*station);
    EXPECT_TRUE(WaitPatiently([&] { return desktop.Windows(browserTitle).isEmpty(); }, EndLimitMs))
        << "the browser outlives the station";
}

TEST_P(DemoStationOnX, StopWhileLogInIsOpenEndsTheStationWithOff) {
    ASSERT_NE(station->Choose(menu::LogIn, QStringLiteral("Zadej heslo")), 0u) << Screen();
    // The end waits for nothing: it is over before the station rested the limit, however long
    // a busy machine makes its work.
    station->Process().Terminate();
    EXPECT_TRUE(WaitPatiently([&] { return !station->Process().Running(); }, EndLimitMs)) << "the end waited";
    EXPECT_EQ(station->Process().Finish(), 0) << station->Process().Errors().toStdString();
    EXPECT_TRUE(ReadAll(station->File(QStringLiteral("DIDU.AKT"))).endsWith("\r\nOFF\r\n"));
}

// --- the network scan's own port and the set-up grid's corner, as a new user meets them

// "&Scan LAN" in "NET scan" as it opens at 100, 100 twips in the main window's area.
constexpr QPoint NetScanScanButton{69, 293};
// The scan asks its bus addresses for this long before the walk looks at what it said.
constexpr int ScanLookMs = 3000;

// "Datový cyklus OFF" (its menu drops down again and is put away), then "Identifikace NET dle
// IP": the scan window with its boxes as they open.
void OpenNetScan(DisplayedStation& station) {
    const XDesktop& desktop = station.Desktop();
    const XWindow main = station.MainWindow();
    ASSERT_NE(station.Choose(menu::CycleOff), 0u);
    PassOwnTime(QuietSettleMs);
    EXPECT_TRUE(desktop.Keys(main, {QStringLiteral("Escape")}));
    PassOwnTime(QuietSettleMs);
    const QImage before = desktop.Capture(main);
    ASSERT_NE(station.Choose(menu::NetScan), 0u);
    ASSERT_FALSE(desktop.WaitForChange(main, before, ChildWindowShare, ShowLimitMs).isNull()) << "no NET scan";
}

// "&Scan LAN" pressed with the port box at its design text: the scan runs (the monitor comes
// up in place of the bar graph) and no message speaks of the port.
void ScanAsTheWindowOpens(DisplayedStation& station, const QString& picture) {
    const XDesktop& desktop = station.Desktop();
    const XWindow main = station.MainWindow();
    const QImage before = desktop.Capture(main);
    const qsizetype promptsBefore = station.Prompts().size();
    EXPECT_TRUE(desktop.Click(main, NetScanScanButton));
    EXPECT_FALSE(desktop.WaitForChange(main, before, ChildWindowShare, ShowLimitMs).isNull())
        << "the scan showed nothing";
    PassOwnTime(ScanLookMs);
    EXPECT_TRUE(desktop.SaveScreen(picture));
    const QByteArray said = station.Prompts().mid(promptsBefore);
    EXPECT_FALSE(said.contains("Port")) << said.toStdString();
    EXPECT_FALSE(said.contains("Text")) << said.toStdString();
}

// "&Nastaveníí sítě": the set-up grid, its corner cell over the slot numbers, pictured.
void PictureSetupGrid(DisplayedStation& station, const QString& picture) {
    const XDesktop& desktop = station.Desktop();
    const XWindow main = station.MainWindow();
    const QImage before = desktop.Capture(main);
    ASSERT_NE(station.Choose(menu::NetworkSetup), 0u);
    EXPECT_FALSE(desktop.WaitForChange(main, before, ChildWindowShare, ShowLimitMs).isNull())
        << "no set-up window";
    EXPECT_TRUE(desktop.SaveScreen(picture));
}

TEST_P(DemoStationOnX, ScanLanAsTheWindowOpensAndTheSetupGridsCorner) {
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString() << Screen();
    OpenNetScan(*station);
    EXPECT_TRUE(station->Desktop().SaveScreen(PictureName("net_scan-as-opened")));
    ScanAsTheWindowOpens(*station, PictureName("net_scan-scanning"));
    ASSERT_TRUE(station->Process().Running()) << "the station ended; " << station->Process().Errors().toStdString();
    PictureSetupGrid(*station, PictureName("frm_SETUP-corner"));
    ASSERT_TRUE(station->Process().Running()) << "the station ended; " << station->Process().Errors().toStdString();
    StopEndsWithOff(*station);
}

INSTANTIATE_FOR_BOTH_USERS(DemoStationOnX);

// The demonstration station with probe 1 a radon probe that another station measures, in a
// folder the station's user can read.
class ServedProbeStationOnX : public StationOnX {
protected:
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        ASSERT_TRUE(station->Prepare()) << station->Problem().toStdString();
        const QString serving = station->UserFolder() + QStringLiteral("/stanice2");
        server = std::make_unique<LiveServingStation>(serving, QMap<int, double>{{ServedSlot, ServedValue}});
        const QString config = station->File(QStringLiteral("DIDU.CFG"));
        e2e::WriteAll(config, WithServedProbe(ReadAll(config), 1, "KORVIN", "Bq/m3", serving, ServedSlot));
        ReportChildWindows(*station);
        ReportTexts(*station, {QStringLiteral("frm_Info")});
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
    }
    static constexpr int ServedSlot = 3;
    static constexpr double ServedValue = 500;
    std::unique_ptr<LiveServingStation> server;
};

// "Zobraz stav sondy" over the served probe: a cycle fills its information window with what
// the other station's file gave, its value line read from the window's text box as the station
// shows it, and pictured for a person to read.
TEST_P(ServedProbeStationOnX, ItsInformationWindowIsFilledByTheCycle) {
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    const MenuItemCase served{"frm_Info-served", menu::ProbeOneState, Shows::WindowFilledByCycle, "Stav : .*"};
    const QString valueLine = QStringLiteral("av [Bq/m3] = %1").arg(ServedValue);
    const QString box = QStringLiteral("frm_Info/Text1");
    ChooseAndLook(*station, served, PictureName(QLatin1String(served.window)), [&] {
        const auto shown = WaitForChildren(
            *station, [&](const ShownChildren& now) { return now.texts.value(box).split(u'\n').contains(valueLine); },
            CycleLimitMs);
        EXPECT_TRUE(shown) << "the information window does not show \"" << valueLine.toStdString()
                           << "\"; it shows:\n" << ReadShownChildren(*station).texts.value(box).toStdString();
    });
    EXPECT_EQ(station->Process().Stop(), 0) << station->Process().Errors().toStdString();
}

INSTANTIATE_FOR_BOTH_USERS(ServedProbeStationOnX);

}  // namespace
