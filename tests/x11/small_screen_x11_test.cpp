#include "support/E2eFiles.h"
#include "support/LongFolder.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/TestUsers.h"
#include "support/x11/ShownChildren.h"
#include "support/x11/StationOnX.h"
#include <algorithm>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

// The demonstration station on a 1024 x 768 screen with no window manager, as root and as an
// ordinary user, with a warning of two long folder names in its banner: the main window stays
// on the screen, and the boxes and buttons of child windows larger than the main window's
// area are reached by scrolling the area with the mouse, then clicked; "NET" into a share of a
// long path shows its whole copy window on the screen; Ctrl+F4 closes child windows in turn.
// Pictures go to build/screens/small-<what>-<user>.png for a person to look at.
namespace smallscreen {

constexpr QSize SmallScreen{1024, 768};
// A click on a scroll bar moves the area by a page; a window some screens wide takes a few.
constexpr int MostScrollClicks = 12;
// How long the main window is watched for growing once the banner shows.
constexpr int GrowthWatchMs = 2000;
// A title bar's box is reached when this much around its middle is seen.
constexpr int BoxReach = 4;
// The share's path as typed into the shared-folder window.
constexpr int ShareFolderLength = 165;
// Each create, open, write and rename in the share waits this long while the copy is looked
// at: the archive's files then take seconds, and its window stays up meanwhile.
constexpr int SlowShareOperationMs = 150;
// How many times, and how far apart, the copy's window is looked at while it copies.
constexpr int CopyLooks = 5;
constexpr int CopyLookApartMs = 500;
// "NET" copies the archive into a share gone fast again within this (generous: a busy machine).
constexpr int CopyEndLimitMs = 120000;
// Tab presses enough to reach any control of the shared-folder window.
constexpr int MostTabs = 8;
constexpr int TypeAttempts = 3;
// A check box ticked changes this much of the shared-folder window's picture (its mark).
constexpr double TickShare = 0.0005;

// Two folders of other stations with long names, missing: the start-up's import of their probe
// settings fails naming both in the banner, and every cycle then names them again.
QString LongFolder(const QString& base, int station) {
    return base + QStringLiteral("/sdilena-slozka-vzdalene-meridlove-stanice-cislo-%1-v-budove-laboratore-"
                                 "radiacni-kontroly-a-dozimetrie-na-okraji-arealu/aktualni-data-stanice")
                      .arg(station);
}

// The demonstration's five probes stay; slots 6 and 7 would read the two missing folders, and
// are switched off: their cycles' own warnings would take the banner over at once.
QByteArray WithTwoServedProbes(const QByteArray& config, const QString& base) {
    QList<QByteArray> lines = config.split('\n');
    for (int slot : {6, 7}) {
        const e2e::Row row{.type = "TRV3D", .address = QByteArray::number(slot), .name = "Vzdalena",
                           .connection = "FILE:" + LongFolder(base, slot).toUtf8(), .active = "NE"};
        const QList<QByteArray> block = row.Lines().split('\n');
        for (int i = 0; i < 17; ++i) lines[(slot - 1) * 17 + i] = block[i];
    }
    return lines.join('\n');
}

// What is sought in the report: a place in the main window's pixels, empty when not shown.
using Sought = std::function<QRect(const ShownChildren&)>;

Sought Button(const QString& window, const QString& button) {
    return [=](const ShownChildren& now) {
        const auto child = now.Find(window);
        return child ? child->buttons.value(button) : QRect();
    };
}

QRect AroundBox(QPoint middle) {
    return middle.x() < 0 ? QRect() : QRect(middle, QSize(1, 1)).adjusted(-BoxReach, -BoxReach, BoxReach, BoxReach);
}

Sought CloseBox(const QString& window) {
    return [=](const ShownChildren& now) {
        const auto child = now.Find(window);
        return child ? AroundBox(child->closeBox) : QRect();
    };
}

Sought MaximiseBox(const QString& window) {
    return [=](const ShownChildren& now) {
        const auto child = now.Find(window);
        return child ? AroundBox(child->maximiseBox) : QRect();
    };
}

// Where a click on a scroll bar moves the area a page toward `target`: the bar's groove next
// to its arrow at that end. None when no shown bar leads there.
std::optional<QPoint> PageToward(const ShownChildren& now, const QRect& target, const QRect& seen) {
    if (now.hscroll) {
        const QRect bar = *now.hscroll;
        const int arrow = bar.height();
        if (target.right() > seen.right()) return QPoint(bar.right() - arrow - 3, bar.center().y());
        if (target.left() < seen.left()) return QPoint(bar.left() + arrow + 3, bar.center().y());
    }
    if (now.vscroll) {
        const QRect bar = *now.vscroll;
        const int arrow = bar.width();
        if (target.bottom() > seen.bottom()) return QPoint(bar.center().x(), bar.bottom() - arrow - 3);
        if (target.top() < seen.top()) return QPoint(bar.center().x(), bar.top() + arrow + 3);
    }
    return std::nullopt;
}

class SmallScreenOnX : public StationOnX {
protected:
    SmallScreenOnX() : StationOnX(SmallScreen) {}

    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        ReportChildWindows(*station);
        ASSERT_TRUE(station->Prepare()) << station->Problem().toStdString();
        const QString config = station->File(QStringLiteral("DIDU.CFG"));
        e2e::WriteAll(config, WithTwoServedProbes(e2e::ReadAll(config), station->UserFolder()));
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
        // The start-up is past its import once the banner has named both folders: shown for
        // seconds, it may be over when a test on a busy machine looks.
        const auto namesBoth = [&](const QString& text) {
            return text.contains(LongFolder(station->UserFolder(), 6)) &&
                   text.contains(LongFolder(station->UserFolder(), 7));
        };
        const auto banner = WaitForChildren(*station, [&](const ShownChildren& now) {
            return std::any_of(now.bannersSeen.begin(), now.bannersSeen.end(), namesBoth);
        }, ShowLimitMs);
        ASSERT_TRUE(banner.has_value()) << "no banner of the missing folders; it showed "
                                        << ReadShownChildren(*station).bannersSeen.join(" | ").toStdString();
        station->Desktop().SaveScreen(PictureName(QStringLiteral("small-banner")));
    }

    // The part of the main window the operator sees: all of it that lies on the screen.
    QRect OnScreen() const {
        const QRect main = station->Desktop().Place(station->MainWindow());
        return QRect(QPoint(0, 0), SmallScreen).translated(-main.topLeft());
    }

    // Clicks the area's scroll bars, a page at a time, until what is sought lies wholly in the
    // part of the area seen on the screen; the report then, or nothing when it cannot be.
    std::optional<ShownChildren> ScrollTo(const Sought& sought) {
        for (int clicks = 0; clicks <= MostScrollClicks; ++clicks) {
            const ShownChildren now = ReadShownChildren(*station);
            const QRect target = sought(now);
            if (target.isEmpty() || !now.area) return std::nullopt;
            const QRect seen = now.area->intersected(OnScreen());
            if (seen.contains(target)) return now;
            const auto at = PageToward(now, target, seen);
            if (!at || !station->Desktop().Click(station->MainWindow(), *at)) return std::nullopt;
            WaitForChildren(*station, [&](const ShownChildren& next) { return sought(next) != target; }, ShowLimitMs);
        }
        return std::nullopt;
    }
    // Scrolls to it and clicks its middle.
    bool ScrollToAndClick(const Sought& sought, const QString& picture) {
        const auto shown = ScrollTo(sought);
        if (!shown) return false;
        station->Desktop().SaveScreen(PictureName(picture));
        return station->Desktop().Click(station->MainWindow(), sought(*shown).center());
    }

    // Tab pressed in the window until the control of that name has the keyboard; each press
    // waits until the keyboard has moved, so that a busy program is never tabbed past it.
    bool TabTo(XWindow window, const QString& name) {
        const auto hasFocus = [](const ShownChildren& now) { return now.focus.has_value(); };
        for (int tabs = 0; tabs <= MostTabs; ++tabs) {
            const auto now = WaitForChildren(*station, hasFocus, ShowLimitMs);
            if (!now) return false;
            if (now->focus->name == name) return true;
            const QString from = now->focus->name;
            if (!station->Desktop().Keys(window, {QStringLiteral("Tab")})) return false;
            const auto moved = [&](const ShownChildren& next) { return next.focus && next.focus->name != from; };
            if (!WaitForChildren(*station, moved, ShowLimitMs)) return false;
        }
        return false;
    }
    // The text typed into the box of that name, typed again over what the box holds when keys
    // were lost on a busy machine.
    bool TypeInto(XWindow window, const QString& box, const QString& text) {
        const auto holds = [&](const ShownChildren& now) {
            return now.focus && now.focus->name == box && now.focus->text == text;
        };
        for (int attempt = 0; attempt < TypeAttempts; ++attempt) {
            if (!TabTo(window, box) || !station->Desktop().Keys(window, {QStringLiteral("ctrl+a")}) ||
                !station->Desktop().Type(window, text))
                return false;
            if (WaitForChildren(*station, holds, ShowLimitMs / TypeAttempts)) return true;
        }
        return false;
    }
};

// With the banner of two long folder names shown, the main window stays within the screen (a
// window nobody manages takes whatever width its contents ask).
TEST_P(SmallScreenOnX, TheMainWindowStaysOnTheScreenWithALongBanner) {
    const XDesktop& desktop = station->Desktop();
    // Looked at while the station has had GrowthWatchMs of its own time to grow the window.
    std::optional<QRect> off;
    PassOwnTime(GrowthWatchMs, [&](int ms) {
        const QRect place = desktop.Place(station->MainWindow());
        if (!off && !QRect(QPoint(0, 0), SmallScreen).contains(place)) off = place;
        QThread::msleep(ms);
    });
    EXPECT_FALSE(off.has_value()) << "the main window lay at " << off->x() << ", " << off->y() << ", "
                                  << off->width() << " x " << off->height() << " on a screen of "
                                  << SmallScreen.width() << " x " << SmallScreen.height();
}

// The set-up window restored is wider than the area: its maximise box is scrolled to and
// maximises it; restored again, its close box is scrolled to and answers with the window's
// own refusal.
TEST_P(SmallScreenOnX, TheRestoredSetupWindowsBoxesAreScrolledToAndClicked) {
    const QString setup = QStringLiteral("frm_SETUP");
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    ASSERT_NE(station->Choose(menu::NetworkSetup), 0u);
    ASSERT_TRUE(WaitShown(setup, QStringLiteral("maximised")).has_value());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto maximised =
            WaitForChildren(*station, [](const ShownChildren& now) { return now.restoreBox.has_value(); });
        ASSERT_TRUE(maximised.has_value()) << "no restore box on the menu bar";
        EXPECT_TRUE(station->Desktop().Click(station->MainWindow(), *maximised->restoreBox));
        const auto restored = WaitShown(setup, QStringLiteral("normal"));
        ASSERT_TRUE(restored.has_value()) << "the restore box did not restore the window";
        if (round == 1) {
            ASSERT_TRUE(ScrollToAndClick(MaximiseBox(setup), QStringLiteral("small-frm_SETUP-maximise-box")))
                << "the restored set-up window's maximise box cannot be scrolled to";
            EXPECT_TRUE(WaitShown(setup, QStringLiteral("maximised")).has_value()) << "its maximise box did nothing";
            continue;
        }
        const qsizetype before = station->Prompts().size();
        ASSERT_TRUE(ScrollToAndClick(CloseBox(setup), QStringLiteral("small-frm_SETUP-close-box")))
            << "the restored set-up window's close box cannot be scrolled to";
        EXPECT_TRUE(station->WaitForPrompt("Toto okno lze zavřít pouze pomocí tlačítka", before, CloseLimitMs))
            << "its close box did nothing: " << station->Prompts().mid(before).toStdString();
    }
    EXPECT_TRUE(station->Desktop().Keys(station->MainWindow(), {QStringLiteral("alt+m")}));
    EXPECT_TRUE(WaitGone(setup)) << "\"&Měření\" left the set-up window open";
}

// BYL-02's window is wider than the area: each of its buttons and its close box is scrolled to
// in turn, and "&Zavřít" then closes it.
TEST_P(SmallScreenOnX, EveryButtonOfTheAerosolWindowIsScrolledToAndZavritClosesIt) {
    const QString byl02 = QStringLiteral("frm_BYL02");
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    ToggleCycle();
    ASSERT_NE(station->Choose(menu::Byl02), 0u);
    const auto shown = WaitShown(byl02);
    ASSERT_TRUE(shown.has_value()) << "no BYL-02 window";
    ASSERT_TRUE(shown->buttons.contains(QStringLiteral("Command1(1)"))) << "no \"&Zavřít\" reported";
    for (const QString& button : shown->buttons.keys())
        EXPECT_TRUE(ScrollTo(Button(byl02, button)).has_value()) << button.toStdString() << " cannot be scrolled to";
    EXPECT_TRUE(ScrollTo(CloseBox(byl02)).has_value()) << "its close box cannot be scrolled to";
    ASSERT_TRUE(ScrollToAndClick(Button(byl02, QStringLiteral("Command1(1)")),
                                 QStringLiteral("small-frm_BYL02-zavrit")))
        << "\"&Zavřít\" cannot be scrolled to";
    EXPECT_TRUE(WaitGone(byl02)) << "\"&Zavřít\" left the window open";
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

// "NET" into a share of a long path (165 characters), typed into the shared-folder window with
// publishing ticked: the window of the archive copy lies wholly on the screen for the whole
// copy, its count below the folder (pictured for a person to look at), and the share is taken.
TEST_P(SmallScreenOnX, NetIntoALongFolderShowsTheWholeCopyWindowOnTheScreen) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(0, SlowShare::Reach::EveryUser);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    const QString folder = LongFolderUnder(share.Path(), ShareFolderLength);
    ASSERT_EQ(folder.size(), ShareFolderLength);
    const XDesktop& desktop = station->Desktop();
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    const QImage screenBefore = desktop.CaptureScreen();
    const XWindow window = station->Choose(menu::SharedFolder, QStringLiteral("VASK SERVER"));
    ASSERT_NE(window, 0u) << "no shared-folder window";
    desktop.WaitUntilDrawn(window, screenBefore, ShowLimitMs);
    ASSERT_TRUE(TypeInto(window, QStringLiteral("Text1"), folder))
        << "the folder box holds " << ReadShownChildren(*station).focus.value_or(ShownFocus{}).text.toStdString();
    // Publishing is off in the demonstration station: a space ticks it.
    ASSERT_TRUE(TabTo(window, QStringLiteral("Check1"))) << "the check box cannot be reached";
    const QImage unticked = desktop.Capture(window);
    EXPECT_TRUE(desktop.Keys(window, {QStringLiteral("space")}));
    ASSERT_FALSE(desktop.WaitForChange(window, unticked, TickShare, ShowLimitMs).isNull()) << "the space ticked nothing";
    ASSERT_TRUE(TabTo(window, QStringLiteral("Command1(1)"))) << "\"NET\" cannot be reached";
    share.SetDelayMs(SlowShareOperationMs);
    EXPECT_TRUE(desktop.Keys(window, {QStringLiteral("space")}));

    const XWindow copy = desktop.WaitForWindow(QStringLiteral("Varování"), ShowLimitMs);
    ASSERT_NE(copy, 0u) << "no window of the archive copy; shown: " << desktop.ShownTitles().join(u'|').toStdString();
    const QRect screen(QPoint(0, 0), SmallScreen);
    for (int look = 0; look < CopyLooks; ++look) {
        const QRect place = desktop.Place(copy);
        if (place.isEmpty()) break;  // the copy is over
        EXPECT_TRUE(screen.contains(place)) << "the copy's window lies at " << place.x() << ", " << place.y() << ", "
                                            << place.width() << " x " << place.height();
        // The last picture, the furthest into the copy, stays.
        EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("small-net-long-folder"))));
        PassOwnTime(CopyLookApartMs);
    }
    share.SetDelayMs(0);
    EXPECT_TRUE(desktop.WaitUntilGone(copy, CopyEndLimitMs)) << "the archive copy did not end";
    EXPECT_TRUE(desktop.WaitUntilGone(window, CloseLimitMs)) << "the shared-folder window stays";
    EXPECT_EQ(e2e::ReadAll(station->File(QStringLiteral("CESTY.CFG"))), QFile::encodeName(folder) + "\r\n 1 \r\n");
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

// Two child windows opened, then Ctrl+F4 typed twice: the first closes the one in front, the
// second the one opened before it; every other child window stays, and the set-up window,
// loaded hidden, is never asked to close.
TEST_P(SmallScreenOnX, CtrlF4ClosesTwoChildWindowsInTurn) {
    const XDesktop& desktop = station->Desktop();
    ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    ASSERT_NE(station->Choose(menu::Communication), 0u);
    ASSERT_TRUE(WaitShown(QStringLiteral("frm_Kom")).has_value()) << "no communication window";
    ASSERT_NE(station->Choose(menu::ArchiveQuery), 0u);
    ASSERT_TRUE(WaitShown(QStringLiteral("frm_Main")).has_value()) << "no archive query window";
    QStringList others;  // shown besides the two
    for (const ShownChild& child : ReadShownChildren(*station).children)
        if (child.name != QLatin1String("frm_Kom") && child.name != QLatin1String("frm_Main")) others << child.name;
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("small-ctrl-f4-before"))));
    const qsizetype promptsBefore = station->Prompts().size();

    EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("ctrl+F4")}));
    EXPECT_TRUE(WaitGone(QStringLiteral("frm_Main"))) << "the first Ctrl+F4 left the archive query open";
    EXPECT_TRUE(ReadShownChildren(*station).Find(QStringLiteral("frm_Kom")).has_value()) << "it closed the other too";
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("small-ctrl-f4-first"))));
    EXPECT_TRUE(desktop.Keys(station->MainWindow(), {QStringLiteral("ctrl+F4")}));
    EXPECT_TRUE(WaitGone(QStringLiteral("frm_Kom"))) << "the second Ctrl+F4 left the communication window open";
    EXPECT_TRUE(desktop.SaveScreen(PictureName(QStringLiteral("small-ctrl-f4-second"))));

    const ShownChildren after = ReadShownChildren(*station);
    for (const QString& name : others) EXPECT_TRUE(after.Find(name).has_value()) << name.toStdString() << " was closed";
    EXPECT_EQ(station->Prompts().mid(promptsBefore), QByteArray()) << "a window was asked that the keys should not reach";
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

INSTANTIATE_FOR_BOTH_USERS(SmallScreenOnX);

}  // namespace smallscreen
