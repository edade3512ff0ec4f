#include "common/StationError.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/Screens.h"
#include "support/HangingShare.h"
#include "support/TempStation.h"
#include "support/ShownWindows.h"
#include "app/ui/WindowCommands.h"
#include "support/QStringPrinter.h"
#include "support/WindowWaits.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <system_error>
#include <QToolBar>
#include <gtest/gtest.h>
#include <thread>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace {

struct WindowFixture : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    int cycles = 0;
    int ends = 0;
    MDI_hlavni window{st, [this](int) { ++cycles; }};
    WindowFixture() {
        window.SetEndProgram([this] { ++ends; });
        ts.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27, 5)));
    }
    QAction* Item(const char* name) {
        QAction* a = window.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    bool Enabled(const char* name) { return Item(name)->isEnabled(); }
    void Tick() { window.LongTimer1().FireTimer(); }
};

TEST_F(WindowFixture, EveryMenuItemHasItsNameCaptionAndShortcut) {
    struct Expect {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"m1", "&Systém", ""},
        {"m110", "Log In", "Ctrl+L"},
        {"m111", "&Nastaveníí sítě", "Ctrl+N"},
        {"m118", "&Definice skupin", ""},
        {"m112", "&Komunikace ", "Ctrl+K"},
        {"m113", "&Uživatel a heslo", "Ctrl+U"},
        {"m117", "&Cesta k ukládání dat", ""},
        {"m115", "Konec &programu", "Ctrl+X"},
        {"pri", "&Příkazy", ""},
        {"m2(0)", "Datový cyklus OFF", ""},
        {"m2(1)", "Identifikace NET dle IP", ""},
        {"m2(2)", "Identifikace  RS-485 /  RS-232", ""},
        {"m2(3)", "VASK komunikace", ""},
        {"m2(4)", "Transport dat z QN2000", ""},
        {"m2(6)", "Sonda KOB2 /KOB3", ""},
        {"m2(8)", "Aerosoly BLY_02", ""},
        {"m2(9)", "VENTRIK průtok", ""},
        {"m2(10)", "TEZA-10", ""},
        {"m2(11)", "QN_OJ1", ""},
        {"arch", "Archiv záznamů", ""},
        {"march", "Zobrazení záznamů dat", "Ctrl+Z"},
        {"makt", "Zobrazení dat", ""},
        {"mdata", "Aktuální data BAR", "Ctrl+D"},
        {"mdatag", "Aktuální data GRAF", "Ctrl+G"},
        {"mmapa", "Skupiny sond", ""},
        {"sku(1)", "", "Ctrl+Shift+F1"},
        {"sku(2)", "", "Ctrl+Shift+F2"},
        {"mDOLN", "DOLN", "F5"},
        {"musp", "Okna zobrazení VEDLE", "Shift+F4"},
        {"musp1", "Okna zobrazení NAD", "Shift+F5"},
        {"m6", "?", ""},
        {"m61", "Popis programu", "F1"},
        {"m63", "O programu", ""},
        {"m2d", "Data", ""},
        {"m21d", "Zobraz &stav sondy", ""},
        {"m22d", "Servisní okno", ""},
        {"m23d", "Archiv záznamů", ""},
    };
    for (const Expect& e : items) {
        SCOPED_TRACE(e.name);
        QAction* a = window.Item(QString::fromLatin1(e.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
    }
    for (const char* separator : {"m114", "m116", "m62"}) EXPECT_TRUE(Item(separator)->isSeparator());
    EXPECT_TRUE(Item("m2(0)")->isCheckable());

    // The menu bar holds the five menus in order; "Data" is only a pop-up.
    QStringList bar;
    for (QAction* a : window.menuBar()->actions()) bar << a->objectName();
    EXPECT_EQ(bar, QStringList({"m1", "pri", "arch", "makt", "m6"}));
    EXPECT_EQ(window.windowTitle(), "ZOLT");
    EXPECT_NE(window.findChild<QMdiArea*>(), nullptr);
}

TEST_F(WindowFixture, ToolbarButtonsStatusPanelsAndBannerCarryTheirTexts) {
    const std::pair<const char*, const char*> buttons[] = {
        {"setup", "Nastavení sítě"},       {"kom", "Komunikace se sondami"},
        {"arch", "Zobrazení archivu záznamů"}, {"mapa", "Situační mapa systému"},
        {"akt", "Aktuální data sond"},     {"prub", "aktuální data v grafu"},
        {"help", "Zobrazení nápovědy k programu"}};
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    ASSERT_NE(toolbar, nullptr);
    QStringList order;
    for (QAction* a : toolbar->actions()) order << a->objectName();
    QStringList expected;
    for (const auto& [key, tip] : buttons) {
        expected << QStringLiteral("Toolbar1_") + key;
        EXPECT_EQ(window.Item(QStringLiteral("Toolbar1_") + key)->toolTip(), QString::fromUtf8(tip));
    }
    EXPECT_EQ(order, expected);

    const std::pair<int, const char*> panels[] = {
        {5, "Data úspěšně kopírována do Archivu ."},
        {6, "Nastala chyba při pokusu kopírovat data do NET archivu !"},
        {7, "posílání dat do QN-HUR20"}};
    for (int p = 1; p <= 7; ++p) ASSERT_NE(window.findChild<QLabel*>(QStringLiteral("StatusBar1_%1").arg(p)), nullptr);
    for (const auto& [p, tip] : panels)
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusBar1_%1").arg(p))->toolTip(), QString::fromUtf8(tip));
    EXPECT_EQ(window.findChild<QLabel*>("StatusBar1_5")->text(), "NET ON");
    EXPECT_EQ(window.findChild<QLabel*>("StatusBar1_6")->text(), "NET OFF");

    window.show();
    auto* varovani = window.findChild<QWidget*>("Varovani");
    auto* varo = window.findChild<QLabel*>("Varo");
    ASSERT_TRUE(varovani && varo);
    EXPECT_FALSE(varovani->isVisible());
    EXPECT_TRUE(varo->font().bold());
    st.status.ShowWarning("Soubor PANEL.CFG nelze číst", 3);
    EXPECT_TRUE(varovani->isVisible());
    EXPECT_EQ(varo->text(), "Soubor PANEL.CFG nelze číst");
    st.status.HideWarning();
    EXPECT_FALSE(varovani->isVisible());
}

TEST_F(WindowFixture, EachTickShowsTheClockAndReappliesTheRightsOfTheLevel) {
    struct Level {
        int level;
        std::vector<const char*> on, off;
    } levels[] = {
        {1, {"m111", "m112", "m113", "m115", "m117", "m118", "pri", "m21d", "m22d", "m23d",
             "Toolbar1_setup", "Toolbar1_arch"}, {}},
        {2, {"m111", "m112", "m115", "m118", "m21d", "m23d", "Toolbar1_setup", "Toolbar1_arch"},
         {"m113", "m117", "pri", "m22d"}},
        {3, {"m115", "m23d", "m110"},
         {"m111", "m112", "m113", "m117", "m118", "pri", "m21d", "m22d", "Toolbar1_setup",
          "Toolbar1_arch"}},
    };
    st.cycle.DataPeriod = 0;
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        st.AccessLevel = l.level;
        // Another window changed a state in between: the tick puts it right again.
        Item("m113")->setEnabled(l.level != 1);
        Tick();
        for (const char* n : l.on) EXPECT_TRUE(Enabled(n)) << n;
        for (const char* n : l.off) EXPECT_FALSE(Enabled(n)) << n;
    }
    EXPECT_EQ(window.findChild<QLabel*>("StatusBar1_2")->text(), "14:03:27");
}

TEST_F(WindowFixture, TheMainTimerRunsTheCycleOnlyAfterTheStartUpEnablesIt) {
    EXPECT_FALSE(window.LongTimer1().Enabled());
    EXPECT_EQ(window.LongTimer1().Interval(), 1000);
    window.EnableMainTimer();
    EXPECT_TRUE(window.LongTimer1().Running());
    st.cycle.DataPeriod = 1;
    Tick();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(st.cycle.CycleTime, ts.clock.Now());
}

TEST_F(WindowFixture, LockingTheMenusLeavesTheExitAndHelpAlone) {
    st.AccessLevel = 1;
    window.ApplyAccessRights();
    window.LockMainMenus(-1);
    for (const char* n : {"m110", "m111", "m112", "m113", "m118", "m117", "arch", "makt", "pri"})
        EXPECT_FALSE(Enabled(n)) << n;
    EXPECT_FALSE(window.findChild<QToolBar*>("Toolbar1")->isEnabled());
    EXPECT_TRUE(Enabled("m115"));
    EXPECT_TRUE(Enabled("m6"));
    window.LockMainMenus(1);  // neither lock nor unlock
    EXPECT_FALSE(Enabled("makt"));
    // The rights re-applied every second do not undo the lock: a second setup command
    // would otherwise reach the open grid.
    Tick();
    for (const char* n : {"m110", "m111", "m112", "m113", "m118", "m117", "makt", "pri"})
        EXPECT_FALSE(Enabled(n)) << n;
    window.LockMainMenus(0);
    EXPECT_TRUE(Enabled("m110"));
    EXPECT_TRUE(Enabled("m111"));
    EXPECT_TRUE(Enabled("makt"));
    EXPECT_TRUE(window.findChild<QToolBar*>("Toolbar1")->isEnabled());
}

TEST_F(WindowFixture, PausingTheCycleUnlocksTheCommandItemsAndResumingKeepsTheCount) {
    const char* commands[] = {"m2(1)", "m2(2)", "m2(3)", "m2(4)", "m2(6)", "m2(8)",
                              "m2(9)", "m2(10)", "m2(11)"};
    for (const char* n : commands) EXPECT_FALSE(Enabled(n)) << n;
    st.AccessLevel = 1;
    window.ApplyAccessRights();
    Item("m2(0)")->trigger();
    EXPECT_TRUE(st.cycle.CyclePaused);
    EXPECT_TRUE(Item("m2(0)")->isChecked());
    for (const char* n : commands) EXPECT_TRUE(Enabled(n)) << n;
    st.cycle.ElapsedPeriods = 7;
    Item("m2(0)")->trigger();
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 7);
    for (const char* n : commands) EXPECT_FALSE(Enabled(n)) << n;
}

// Other windows pause the cycle and let it go on (a service window's Escape, the set-up
// window's "&Měření"): the tick and the device items show the pause whoever set it. A device
// item that cannot act (the level lowered while it stood usable) says why.
TEST_F(WindowFixture, TheTickAndTheDeviceItemsFollowThePauseWhoeverSetsIt) {
    st.AccessLevel = 1;
    window.ApplyAccessRights();
    Item("m2(0)")->trigger();
    ASSERT_TRUE(Item("m2(0)")->isChecked());
    st.cycle.CyclePaused = false;  // as the aerosol window's Escape does
    EXPECT_FALSE(Item("m2(0)")->isChecked()) << "the tick stays while the cycle runs";
    for (const char* n : {"m2(1)", "m2(6)", "m2(9)", "m2(10)", "m2(11)"}) EXPECT_FALSE(Enabled(n)) << n;
    st.cycle.CyclePaused = true;  // as the set-up window does
    EXPECT_TRUE(Item("m2(0)")->isChecked());
    EXPECT_TRUE(Enabled("m2(9)"));
    // Unticking lets the cycle go on once more.
    Item("m2(0)")->trigger();
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_FALSE(Item("m2(0)")->isChecked());

    Item("m2(0)")->trigger();
    st.AccessLevel = 3;  // before the rights are applied again
    Item("m2(9)")->trigger();
    ASSERT_EQ(ts.prompt.told.size(), 1u);
    EXPECT_EQ(ts.prompt.told[0].text, "K tomuto příkazu nemáte oprávnění");
}

TEST_F(WindowFixture, TheSetupCommandPausesAndLocksOnlyWithTheRight) {
    RegisterWindowCommands(window, st);
    window.show();
    const auto setupShown = [this] {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (w->objectName() == QLatin1String("frm_SETUP") && w->isVisible()) return true;
        return false;
    };
    st.AccessLevel = 3;
    Item("m111")->trigger();  // a shortcut reaching a greyed item must not get through
    QCoreApplication::processEvents();
    EXPECT_FALSE(setupShown());
    EXPECT_FALSE(st.cycle.CyclePaused);
    st.AccessLevel = 2;
    Item("m111")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(setupShown());
    EXPECT_TRUE(st.cycle.CyclePaused);
    EXPECT_FALSE(Enabled("makt"));
}

TEST_F(WindowFixture, TheCloseBoxAsksAndStaysOpenOnNo) {
    window.show();
    window.EnableMainTimer();
    ts.prompt.answers = {false};
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window.LongTimer1().Running());
    EXPECT_EQ(ts.prompt.asked, QStringList({"Dotaz|Přejete si ukončit program ZOLT-PC ?"}));
    EXPECT_TRUE(QFileInfo::exists(ts.File("ZOLT_PC.CFG")));

    ts.prompt.answers = {true};
    window.close();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window.LongTimer1().Running());
    EXPECT_TRUE(QFileInfo::exists(ts.File("ZOLT.INI")));
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "14:03:27 11.12.2026\r\nOFF\r\n");
}

TEST_F(WindowFixture, TheMenuExitAsksItsOwnQuestion) {
    ts.prompt.answers = {true};
    Item("m115")->trigger();
    EXPECT_EQ(ts.prompt.asked, QStringList({"Dotaz|Přejete si ukončit program ZOLT ?"}));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(QFileInfo::exists(ts.File("ZOLT.INI")));
}

TEST_F(WindowFixture, AnUnattendedUnloadEndsWithoutAQuestionAndWithoutTheLayout) {
    window.Unload(false);
    EXPECT_TRUE(ts.prompt.asked.isEmpty());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(QFileInfo::exists(ts.File("ZOLT.INI")));
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "14:03:27 11.12.2026\r\nOFF\r\n");
}

// Stopped again while the end waits for its "OFF" copy (a repeated signal, the menu, the
// close box): no event runs while the end waits, so none of them takes part; the end ends the
// program once, when its copy is made, and nobody is asked anything.
TEST_F(WindowFixture, AStopWhileTheEndWaitsForItsOffCopyStartsNoSecondEnd) {
    QTemporaryDir share;
    st.archive.SharePath = st.archive.SharePathCopy = share.path();
    st.archive.ShareEnabled[0] = 1;
    HangingShare hung;
    st.shareCopier.UseWriter(hung.Writer());
    // The share answers again after a while, on a thread of its own: the window's events do not
    // run until the end is over.
    std::thread answersAgain([&] {
        if (hung.WaitHanging()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hung.Release();
    });
    int stopsWhileHung = 0;
    QTimer stopAgain;
    QObject::connect(&stopAgain, &QTimer::timeout, [&] {
        if (hung.Hanging() == 0) return;
        ++stopsWhileHung;
        window.Unload(false);
        Item("m115")->trigger();
        window.close();
    });
    stopAgain.start(1);
    window.Unload(false);
    stopAgain.stop();
    answersAgain.join();
    EXPECT_EQ(stopsWhileHung, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(ts.prompt.asked.isEmpty()) << ts.prompt.asked.join("; ").toStdString();
    EXPECT_EQ(st.archive.ExitCopyResult, 1);
    EXPECT_TRUE(QFileInfo(share.filePath("didu.akt")).isFile());
}

// A layout whose file gave only some of the main window's four values moves or sizes the
// window by those, and leaves the other coordinates as the window has them.
TEST_F(WindowFixture, EachPlacementValueOfTheLayoutIsAppliedOnItsOwn) {
    const QRect before(40, 60, 700, 500);
    struct Case {
        const char* given;
        std::optional<float> WindowLayout::*value;
        float twips;
        QRect expected;
    } cases[] = {
        {"left", &WindowLayout::MainLeft, 1500, QRect(100, 60, 700, 500)},
        {"top", &WindowLayout::MainTop, 3000, QRect(40, 200, 700, 500)},
        {"width", &WindowLayout::MainWidth, 12000, QRect(40, 60, 800, 500)},
        {"height", &WindowLayout::MainHeight, 9000, QRect(40, 60, 700, 600)},
    };
    window.show();
    for (const Case& c : cases) {
        window.setGeometry(before);
        WindowLayout layout;
        layout.MainWindowState = 0;
        layout.*c.value = c.twips;
        window.ApplyWindowLayout(layout);
        EXPECT_EQ(window.geometry(), c.expected) << c.given;
    }

    // Maximised, the window keeps its place and size whatever the file gives.
    window.setGeometry(before);
    WindowLayout maximised;
    maximised.MainWindowState = 2;
    maximised.MainLeft = 1500;
    maximised.MainWidth = 12000;
    window.ApplyWindowLayout(maximised);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.normalGeometry(), before);
}

TEST_F(WindowFixture, ArrangingPutsTheChildWindowsSideBySideOrOneAboveTheOther) {
    window.resize(800, 600);
    window.show();
    for (int i = 0; i < 2; ++i) window.MdiArea()->addSubWindow(new QWidget)->show();
    Item("musp")->trigger();
    EXPECT_EQ(st.settings.WindowArrangement, 2);
    auto subs = window.MdiArea()->subWindowList();
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    EXPECT_LT(subs[0]->x(), subs[1]->x());
    Item("musp1")->trigger();
    EXPECT_EQ(st.settings.WindowArrangement, 1);
    EXPECT_EQ(subs[0]->x(), subs[1]->x());
    EXPECT_LT(subs[0]->y(), subs[1]->y());
}

// A window of fixed size (a service window) or of a least size (the archive query) cannot take
// the share of the area an arrangement gives it: it stays wholly inside the area, its title
// bar and close box within reach, wherever its turn puts it.
TEST_F(WindowFixture, ArrangedWindowsThatCannotShrinkStayInsideTheArea) {
    window.resize(800, 600);
    window.show();
    for (int i = 0; i < 2; ++i) window.MdiArea()->addSubWindow(new QWidget)->show();
    QMdiSubWindow* fixed = window.MdiArea()->addSubWindow(new QWidget);
    fixed->setFixedSize(500, 400);
    fixed->show();
    for (const char* item : {"musp", "musp1"}) {
        SCOPED_TRACE(item);
        Item(item)->trigger();
        const QRect area = window.MdiArea()->viewport()->rect();
        for (QMdiSubWindow* sub : window.MdiArea()->subWindowList())
            EXPECT_TRUE(area.contains(sub->geometry()))
                << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height()
                << " in " << area.width() << "x" << area.height();
    }
}

TEST_F(WindowFixture, AResizeRemovesAWarningAndKeepsTheArrangement) {
    window.resize(800, 600);
    window.show();
    for (int i = 0; i < 2; ++i) window.MdiArea()->addSubWindow(new QWidget)->show();
    Item("musp")->trigger();
    window.EnableMainTimer();  // start-up done: its own warnings are no longer protected
    st.status.ShowWarning("Soubor PANEL.CFG nelze číst", 3);
    window.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_FALSE(st.status.WarningVisible());
    auto subs = window.MdiArea()->subWindowList();
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    EXPECT_LT(subs[0]->x(), subs[1]->x());
    EXPECT_EQ(subs[0]->width() + subs[1]->width(), window.MdiArea()->viewport()->width());
}

// However long a text of the banner or of the messages panel, and however large a child
// window, the main window keeps its size on a small screen: the banner wraps its text (two
// long folder names, no blank in either) and grows to show it, and the area scrolls to the
// child window's far corner, where its close box is.
TEST_F(WindowFixture, NoTextNorChildWindowWidensTheMainWindow) {
    constexpr QSize Screen{1024, 700};
    window.resize(Screen);
    window.show();
    ASSERT_TRUE(ExposedPatiently(window));
    const QString folder = QStringLiteral("/mnt/sdilena-slozka-vzdalene-meridlove-stanice-v-budove-laboratore-radiacni-"
                                          "kontroly-a-dozimetrie-na-okraji-arealu/aktualni-data-stanice-%1/DIDU.CFG");
    const QString text = QStringLiteral("Nastavení sond ze servru nelze převzít: ") + folder.arg(1) +
                         QStringLiteral(" nelze číst, ") + folder.arg(2) + QStringLiteral(" nelze číst");
    auto* large = new QWidget;
    large->setFixedSize(1300, 900);
    QMdiSubWindow* sub = window.MdiArea()->addSubWindow(large);
    sub->show();
    st.status.ShowWarning(text, 3);
    st.status.SetPanelText(1, text);
    QApplication::processEvents();

    EXPECT_EQ(window.size(), Screen);
    EXPECT_LE(window.minimumSize().width(), Screen.width());
    EXPECT_LE(window.minimumSizeHint().width(), Screen.width());
    auto* varo = window.findChild<QLabel*>("Varo");
    ASSERT_TRUE(varo && varo->isVisible());
    EXPECT_EQ(varo->text(), text);
    const QRect needed = varo->fontMetrics().boundingRect(QRect(0, 0, varo->width(), 10000),
                                                          Qt::TextWordWrap | Qt::AlignCenter, text);
    EXPECT_LE(needed.width(), varo->width()) << "the banner's text is cut at its sides";
    EXPECT_LE(needed.height(), varo->height()) << "the banner shows only part of its lines";

    QMdiArea* area = window.MdiArea();
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible()) << "no scroll bar reaches the window's right edge";
    ASSERT_TRUE(area->verticalScrollBar()->isVisible()) << "no scroll bar reaches the window's bottom edge";
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry().bottomRight()))
        << "scrolled to the end, the window still reaches " << sub->geometry().right() << ", "
        << sub->geometry().bottom() << " in an area of " << area->viewport()->width() << " x "
        << area->viewport()->height();
}

// The windows of other subsystems as the program registers them.
TEST_F(WindowFixture, CommandsPlaceTheWindowsTheyOpen) {
    RegisterWindowCommands(window, st);
    window.resize(1000, 700);
    window.show();
    const auto sub = [this](const char* name) -> QMdiSubWindow* {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (w->widget() && w->widget()->objectName() == QLatin1String(name)) return w;
        return nullptr;
    };
    st.AccessLevel = 1;
    window.ApplyAccessRights();

    // "&Komunikace " shows the monitor in normal size, also when it was maximised.
    Item("m112")->trigger();
    ASSERT_NE(sub("frm_Kom"), nullptr);
    EXPECT_TRUE(sub("frm_Kom")->isVisible());
    sub("frm_Kom")->showMaximized();
    Item("m112")->trigger();
    EXPECT_FALSE(sub("frm_Kom")->isMaximized());
    // Shown again from where it lay half beyond the area's right and bottom edges, it comes
    // back wholly inside, title bar and close box within reach.
    const QRect area(QPoint(0, 0), window.MdiArea()->viewport()->size());
    EXPECT_TRUE(area.contains(sub("frm_Kom")->geometry())) << "first shown";
    sub("frm_Kom")->move(area.width() - 100, area.height() - 50);
    sub("frm_Kom")->showMinimized();  // minimised, the monitor is hidden
    QApplication::processEvents();
    Item("m112")->trigger();
    EXPECT_TRUE(area.contains(sub("frm_Kom")->geometry())) << "shown again";

    // "DOLN" opens the site display, a top-level window of its own, shows it in normal
    // size, then maximises it.
    Item("mDOLN")->trigger();
    EXPECT_EQ(sub("frm_DOLN"), nullptr);
    QWidget* doln = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_DOLN")) doln = w;
    ASSERT_NE(doln, nullptr);
    EXPECT_TRUE(doln->isVisible());
    EXPECT_TRUE(doln->isMaximized());
    delete doln;

    // "VASK komunikace" puts the monitor beside the module's window: 100 twips from the
    // top, 200 twips right of its width.
    Item("m2(0)")->trigger();  // the command items need the paused cycle
    Item("m2(3)")->trigger();
    ASSERT_NE(sub("frm_VASKSERVIS"), nullptr);
    EXPECT_EQ(sub("frm_Kom")->pos(), QPoint(sub("frm_VASKSERVIS")->width() + 200 / 15, 100 / 15));
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

// A window nobody registered is a failure like any other, reported where the item's road
// says: the menus' banner, the message box of "&Příkazy"; the toolbar, which skips the
// failures of its steps, reports a missing window in the banner.
TEST_F(WindowFixture, AnUnregisteredWindowIsReportedWhereItsRoadSays) {
    st.AccessLevel = 1;
    window.ApplyAccessRights();

    Item("m63")->trigger();
    EXPECT_EQ(st.status.WarningText(), MDI_hlavni::UnregisteredCommandText("frm_About"));
    EXPECT_TRUE(ts.prompt.asked.isEmpty());

    Item("m2(0)")->trigger();
    Item("m2(6)")->trigger();  // "&Příkazy": a message box
    EXPECT_EQ(ts.prompt.asked,
              QStringList({"Varování|" + MDI_hlavni::UnregisteredCommandText("frm_KOB2")}));
    EXPECT_EQ(ts.prompt.IconOf(MDI_hlavni::UnregisteredCommandText("frm_KOB2")),
              Prompt::Icon::Critical);  // the stop sign

    st.status.HideWarning();
    Item("Toolbar1_kom")->trigger();
    EXPECT_EQ(st.status.WarningText(), MDI_hlavni::UnregisteredCommandText("frm_Kom"));
    EXPECT_TRUE(st.status.WarningVisible());

    st.status.HideWarning();
    EXPECT_FALSE(window.RunCommand(QStringLiteral("frm_panel")));
    EXPECT_EQ(st.status.WarningText(), MDI_hlavni::UnregisteredCommandText("frm_panel"));
}

// A failing window must not end the program: Qt aborts on an exception that leaves an
// event handler. The failing command has a name of its own, no window's.
TEST_F(WindowFixture, AFailingCommandIsReportedInTheBanner) {
    window.SetCommand(QStringLiteral("zkouska_selhani"), [] { throw StationError(QStringLiteral("zkouška selhala")); });
    EXPECT_TRUE(window.RunCommand(QStringLiteral("zkouska_selhani")));
    EXPECT_EQ(st.status.WarningText(), QString::fromUtf8("zkouška selhala"));
    // A thread the system refused: its English stays in the log.
    window.SetCommand(QStringLiteral("zkouska_vlakna"),
                      [] { throw std::system_error(EAGAIN, std::generic_category(), "Resource temporarily unavailable"); });
    EXPECT_TRUE(window.RunCommand(QStringLiteral("zkouska_vlakna")));
    EXPECT_EQ(st.status.WarningText(), QString::fromUtf8("prostředek je dočasně nedostupný"));
}

// Every command the program's windows run by name has a window behind it.
TEST_F(WindowFixture, EveryCommandTheWindowsRunIsRegistered) {
    RegisterWindowCommands(window, st);
    for (const char* name :
         {"frm_Login", "frm_SETUP", "LoadSetupForm", "frm_skupiny", "frm_Kom", "frm_LogMe", "frm_database",
          "net_scan", "frm_Adresy", "frm_VASKSERVIS", "frm_QN2000", "frm_KOB2", "frm_BYL02",
          "frm_VENTRIK", "frm_TEZA10", "frm_QNOJ1", "frm_Main", "frm_TAMBO", "frm_Bargraf",
          "frm_prubeh", "frm_Mapa_1", "frm_Mapa_2", "frm_DOLN", "frm_About", "m21d", "m22d", "m23d",
          "frm_Splash", "CloseSplash", "ImportRemoteProbeSettings", "frm_panel", "frm_panelS",
          "frm_mail", "frm_IPservr", "frm_TRV3D", "frm_radon"})
        EXPECT_TRUE(window.HasCommand(QLatin1String(name))) << name;
}

// The items the window's load gives a picture, and the toolbar button running the same
// command, whose picture they share.
TEST_F(WindowFixture, MenuItemsShowTheirPictures) {
    const std::pair<const char*, const char*> items[] = {
        {"m110", nullptr},   {"m115", nullptr},         {"m111", "Toolbar1_setup"},
        {"m112", "Toolbar1_kom"}, {"m113", nullptr},    {"m117", nullptr},
        {"march", "Toolbar1_arch"}, {"mdata", "Toolbar1_akt"}, {"mmapa", "Toolbar1_mapa"},
        {"musp", nullptr},   {"musp1", nullptr},        {"m61", "Toolbar1_help"},
        {"m63", nullptr},    {"mdatag", "Toolbar1_prub"}};
    auto picture = [](const QAction* a) { return a->icon().pixmap(16).toImage(); };
    window.show();
    for (const auto& [name, button] : items) {
        QAction* item = Item(name);
        ASSERT_NE(item, nullptr);
        const QImage image = picture(item);
        EXPECT_GT(screen::InkPixels(image, image.rect()), 16) << name;
        if (button) EXPECT_EQ(image, picture(Item(button))) << name;

        // The menu draws the picture left of the caption.
        QMenu* menu = nullptr;
        for (QObject* o : item->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && m->actions().contains(item)) menu = m;
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        const QImage shown = menu->grab().toImage();
        const QRect row = menu->actionGeometry(item);
        const QRect iconColumn(row.left(), row.top(), row.height(), row.height());
        EXPECT_GT(screen::InkPixels(shown, iconColumn), 16) << name;
        menu->hide();
    }
    // Items without a picture draw nothing there.
    QMenu* m1 = Item("m1")->menu();
    m1->popup(window.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    const QRect row = m1->actionGeometry(Item("m118"));
    EXPECT_EQ(screen::InkPixels(m1->grab().toImage(), QRect(row.left() + 2, row.top() + 2, row.height() - 4,
                                                             row.height() - 4)),
              0);
    m1->hide();
}

TEST_F(WindowFixture, GroupEntriesFollowTheGroups) {
    st.groups.MenuCaption[1] = "1 Areál";
    st.groups.MenuEnabled[1] = true;
    Tick();
    EXPECT_EQ(Item("sku(1)")->text(), "1 Areál");
    EXPECT_TRUE(Enabled("sku(1)"));
    EXPECT_FALSE(Enabled("sku(2)"));
}

TEST_F(WindowFixture, TheMainWindowIsKnownByName) {
    EXPECT_TRUE(st.forms.IsFormLoaded("MDI_hlavni"));
    EXPECT_FALSE(st.forms.IsFormLoaded("mdi_hlavni"));
}

}  // namespace
