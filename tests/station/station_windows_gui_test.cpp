// The whole station as the operator meets it: the real main window with every registration
// the program makes, started by the real start-up on a station folder with groups, maps, a
// panel and a data panel, logged in at level 1. Every menu item, toolbar button, pop-up item
// and setup button that opens a window is used the operator's way, and the window it names
// must be there, visible, not minimised, inside the main window's area (or on the screen),
// at its form's size or in the state its form is shown in.
#include "DemoStation.h"
#include "app/ui/WindowCommands.h"
#include "common/StationError.h"
#include "cycle/DataCycle.h"
#include "devices/DataPanelFile.h"
#include "devices/PanelFile.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "common/AlarmSoundPlayer.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/CopyFileWithStatus.h"
#include "support/HangingShare.h"
#include "support/LongFolder.h"
#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include "support/QStringPrinter.h"
#include "support/Screens.h"
#include "support/ServingStationFolder.h"
#include "support/SlowShare.h"
#include "support/ScreenContent.h"
#include "support/TitleBar.h"
#include "support/TempStation.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <map>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr int TwipsPerPixel = 15;
int Px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

// What the window's form says about its size when it opens.
struct Shape {
    enum Kind { Sized, Maximised, Unstated };
    Kind kind = Unstated;
    int widthTwips = 0, heightTwips = 0;
};
Shape Sized(int w, int h) { return {Shape::Sized, w, h}; }
const Shape Maximised{Shape::Maximised};
const Shape Unstated{Shape::Unstated};

// A menu item or toolbar button, and the window it must show in the shape it must have.
struct ItemOpens {
    const char* item;
    const char* window;
    Shape shape;
};

// The groups of the demonstration station: five probes on map 1, two on map 2.
constexpr int Map1Markers = 5;
constexpr int Map2Markers = 2;

class StationWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CopyDemonstrationStation(ts);
        WritePanels();
        PrepareStation();
        main = std::make_unique<MDI_hlavni>(st, [this](int first) {
            ++cyclesRun;
            RunDataCycle(st, first);
        });
        RegisterWindowCommands(*main, st);
        StartupSequence startup(st, *main, [this](int first) {
            if (atFirstCycle) atFirstCycle();
            RunDataCycle(st, first);
        });
        startup.Run();
        // Cycles run when the test says so, not at the timer's whim.
        main->LongTimer1().SetEnabled(false);
        st.AccessLevel = 1;
        main->ApplyAccessRights();
        // The test's screen is smaller than an operator's: the main window gets the size of
        // one, so that the largest forms fit into its area.
        main->showNormal();
        main->setGeometry(0, 0, 1900, 1150);
        QApplication::setActiveWindow(main.get());
        Settle();
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QDialog* modal = qobject_cast<QDialog*>(w); modal && modal->isVisible()) modal->reject();
        CloseStationWindows(main);
    }

    // One display panel with two probes, not reached at start-up (no link), and a data panel
    // with three lines.
    void WritePanels() {
        PanelRecord& panel = st.panels.Panels[1];
        panel.Name = QStringLiteral("Vrátnice");
        panel.Address = 5;
        for (int k = 1; k <= 16; ++k) panel.Lines[size_t(k)] = QStringLiteral("?");
        panel.Lines[1] = QStringLiteral("01 : Dávkový příkon - vrátnice");
        panel.Lines[2] = QStringLiteral("02 : Dávkový příkon - sklad");
        for (int n = 2; n <= 4; ++n)
            for (int k = 1; k <= 16; ++k) st.panels.Panels[size_t(n)].Lines[size_t(k)] = QStringLiteral("?");
        ASSERT_EQ(SavePanelTable(st), "");
        st.panels.DataPanel.Name = QStringLiteral("Hala");
        st.panels.DataPanel.Address = 7;
        st.panels.DataPanelLineCount = 3;
        for (int k = 1; k <= 3; ++k)
            st.panels.DataPanel.Lines[size_t(k)] = QStringLiteral("0%1 : sonda").arg(k);
        ASSERT_EQ(SaveDataPanelTable(st), "");
        st.panels = {};
    }

    // What a fixture of another station changes in the demonstration station's files.
    virtual void PrepareStation() {}
    // Runs as the start-up is about to run the first cycle.
    std::function<void()> atFirstCycle;
    int cyclesRun = 0;  // by the main timer's due ticks

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QMdiSubWindow* Child(const QString& name) const {
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (w->objectName() == name || (w->widget() && w->widget()->objectName() == name)) return w;
        return nullptr;
    }
    static QWidget* TopLevel(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    template <class T = QWidget>
    T* Control(QWidget* window, const QString& name) const {
        return window ? window->findChild<T*>(name) : nullptr;
    }

    // The size check: the form's size is its client area, inside the window's title bar and
    // frame (a pixel either way for the rounding of its twips); a window of its own is no
    // larger than the screen's free area leaves room for (`room`).
    static void ExpectSize(const QString& name, QSize inner, const Shape& shape,
                           QSize room = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        if (shape.kind == Shape::Sized) {
            const QSize design = QSize(Px(shape.widthTwips), Px(shape.heightTwips)).boundedTo(room);
            EXPECT_NEAR(inner.width(), design.width(), 1) << name.toStdString();
            EXPECT_NEAR(inner.height(), design.height(), 1) << name.toStdString();
        } else {
            // More than a title bar: the form's controls can be seen.
            EXPECT_GE(inner.height(), 60) << name.toStdString();
            EXPECT_GE(inner.width(), 100) << name.toStdString();
        }
    }

    // Every button of the form (check boxes and option buttons too) lies inside the client
    // area of its window: nothing the form places within its size is cut off by the frame.
    static void ExpectButtonsInside(QWidget* window, QWidget* form, const QRect& client, const QString& name) {
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window)) continue;
            const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(client.contains(place))
                << name.toStdString() << " cuts off " << button->objectName().toStdString() << " \""
                << button->text().toStdString() << "\" at " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height() << ", its client area " << client.x() << ","
                << client.y() << " " << client.width() << "x" << client.height();
        }
    }

    // Every caption of the window shows the marks above its letters whole ("Č" of "Čas"):
    // the top of a label's text, as the label places it, lies inside the label, and a grid's
    // header is as high as its captions need.
    static void ExpectCaptionsWhole(QWidget* window, const QString& name) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (!label->isVisibleTo(window) || text.isEmpty() || label->wordWrap() || text.contains(QLatin1Char('\n')) ||
                label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                continue;
            const QFontMetrics fm(label->font());
            const QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            const Qt::Alignment v = label->alignment() & Qt::AlignVertical_Mask;
            const int textTop = v == Qt::AlignTop      ? r.top()
                                : v == Qt::AlignBottom ? r.bottom() + 1 - fm.height()
                                                       : r.top() + (r.height() - fm.height()) / 2;
            const int inkTop = textTop + fm.ascent() + fm.tightBoundingRect(text).top();
            EXPECT_GE(inkTop, 0) << name.toStdString() << ": " << label->objectName().toStdString() << " \""
                                 << text.toStdString() << "\" cut at the top by " << -inkTop << " px";
        }
        for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
            if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal) continue;
            EXPECT_GE(header->height(), header->sizeHint().height())
                << name.toStdString() << ": the header of " << header->parentWidget()->objectName().toStdString();
        }
    }

    void ExpectChild(QMdiSubWindow* sub, const QString& name, const Shape& shape) const {
        ASSERT_TRUE(sub->isVisible()) << name.toStdString();
        EXPECT_FALSE(sub->isMinimized()) << name.toStdString();
        ExpectCaptionsWhole(sub->widget(), name);
        if (shape.kind == Shape::Maximised) {
            EXPECT_TRUE(sub->isMaximized()) << name.toStdString();
            return;
        }
        const QRect area = main->MdiArea()->viewport()->rect();
        EXPECT_TRUE(area.contains(sub->geometry()))
            << name.toStdString() << " lies outside the area: " << sub->geometry().x() << ","
            << sub->geometry().y() << " " << sub->width() << "x" << sub->height() << " in "
            << area.width() << "x" << area.height();
        ExpectSize(name, sub->widget()->size(), shape);
        ExpectButtonsInside(sub, sub->widget(), sub->contentsRect(), name);
        SaveScreen(sub, QStringLiteral("station_") + name);
    }

    static QWidget* Operator() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("MDI_hlavni")) return w;
        return nullptr;
    }

    static void ExpectTopLevel(QWidget* w, const QString& name, const Shape& shape) {
        EXPECT_TRUE(w->isVisible()) << name.toStdString();
        EXPECT_FALSE(w->isMinimized()) << name.toStdString();
        ExpectCaptionsWhole(w, name);
        if (shape.kind == Shape::Maximised) {
            EXPECT_TRUE(w->isMaximized()) << name.toStdString();
            return;
        }
        // The test's screen is smaller than an operator's; the main window has the size of
        // one and stands for it.
        const QRect screen = w->screen()->availableGeometry().united(Operator()->frameGeometry());
        const QRect frame = w->frameGeometry();
        // A window centred on the test's small screen may stick out of it: its middle must
        // be on the screen.
        EXPECT_TRUE(screen.contains(frame.center())) << name.toStdString() << " lies off the screen";
        ExpectSize(name, w->size(), shape, w->screen()->availableGeometry().size() - (frame.size() - w->size()));
        ExpectButtonsInside(w, w, w->rect(), name);
        SaveScreen(w, QStringLiteral("station_") + name);
    }

    // The window that the step opened, wherever it went: a child of the main window or a
    // window of its own.
    void ExpectWindow(const QString& name, const Shape& shape) const {
        if (QMdiSubWindow* sub = Child(name)) return ExpectChild(sub, name, shape);
        if (QWidget* w = TopLevel(name)) return ExpectTopLevel(w, name, shape);
        ADD_FAILURE() << "no window " << name.toStdString() << " after the step"
                      << (st.status.WarningVisible() ? " (banner: " + st.status.WarningText().toStdString() + ")"
                                                     : std::string());
    }

    // A modal window: checked while it waits for the operator, then closed by its close box.
    void ExpectModal(const std::function<void()>& step, const QString& name, const Shape& shape) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != name) return;
            seen = true;
            ExpectTopLevel(modal, name, shape);
            modal->close();
        });
        step();
        Settle();
        EXPECT_TRUE(seen) << name.toStdString() << " did not open as a modal window"
                          << (st.status.WarningVisible() ? " (banner: " + st.status.WarningText().toStdString() + ")"
                                                         : std::string());
    }

    void Trigger(const char* item) {
        QAction* a = main->Item(QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        Settle();
    }

    // The bar graph's "Data" pop-up over probe 1's value, the item chosen by the keyboard.
    void ChooseOverProbeOne(const char* item) {
        QMdiSubWindow* bars = Child(QStringLiteral("frm_Bargraf"));
        ASSERT_NE(bars, nullptr);
        QWidget* value = Control(bars->widget(), QStringLiteral("hodnota(1)"));
        ASSERT_NE(value, nullptr);
        QTest::mouseClick(value, Qt::RightButton);
        QMenu* data = main->PopupMenu();
        ASSERT_TRUE(data->isVisible()) << "no pop-up over the bar";
        EXPECT_EQ(st.displays.SelectedProbe, 1);
        data->setActiveAction(main->Item(QLatin1String(item)));
        QTest::keyClick(data, Qt::Key_Return);
        Settle();
    }

    // Markers shown on a map: the squares of the markers, each visible.
    int VisibleMarkers(int map) const {
        QMdiSubWindow* sub = Child(QStringLiteral("frm_Mapa_%1").arg(map));
        if (!sub) return -1;
        int shown = 0;
        for (int k = 1; QWidget* so = Control(sub->widget(), QStringLiteral("so(%1)").arg(k)); ++k)
            if (so->isVisible() && so->width() > 0) ++shown;
        return shown;
    }

    void ExpectMaps(const char* when) {
        SCOPED_TRACE(when);
        ExpectWindow(QStringLiteral("frm_Mapa_1"), Sized(15855, 9825));
        ExpectWindow(QStringLiteral("frm_Mapa_2"), Sized(7050, 5115));
        EXPECT_EQ(VisibleMarkers(1), Map1Markers);
        EXPECT_EQ(VisibleMarkers(2), Map2Markers);
    }

    void RunCycle() {
        int first = 0;
        RunDataCycle(st, first);
        Settle();
    }

    // The shared-folder window the operator's way: the menu opens it, the folder box gets
    // the text given (or keeps what it shows), publishing is ticked and "NET" pressed.
    void PressNet(const std::optional<QString>& folder, bool publish = true) {
        bool pressed = false;
        // Pressed as soon as the window is there: its load may take a while.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (pressed || !modal || modal->objectName() != QLatin1String("frm_database")) return;
            pressed = true;
            if (folder) Control<QLineEdit>(modal, QStringLiteral("Text1"))->setText(*folder);
            Control<QCheckBox>(modal, QStringLiteral("Check1"))->setChecked(publish);
            Control<QAbstractButton>(modal, QStringLiteral("Command1(1)"))->click();
        });
        press.start(5);
        Trigger("m117");
        AwaitShareWindowClosed();
        ASSERT_TRUE(pressed) << "the shared-folder window did not open";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the shared-folder window stayed open";
    }

    // The shared-folder window opens without holding its caller: its "NET" goes on while the
    // events run, until the window closes (or the test's processes rested a generous limit).
    static void AwaitShareWindowClosed() {
        RunEventsPatiently([] { return !TopLevel(QStringLiteral("frm_database")); }, 300000);
        Settle();
    }

    // Due ticks of the main timer, one data period apart on the station's clock; after each
    // the check is called with the tick's number.
    void RunDueTicks(int count, const std::function<void(int)>& afterTick) {
        QDateTime now(QDate(2026, 12, 12), QTime(11, 0, 0));
        for (int tick = 1; tick <= count; ++tick) {
            ts.clock.Set(now);
            main->LongTimer1().FireTimer();
            Settle();
            ASSERT_EQ(st.cycle.CycleTime, now) << "tick " << tick << " ran no cycle";
            afterTick(tick);
            now = now.addSecs(qint64(st.cycle.DataPeriod));
        }
    }

    void Screen(const QString& step) { EXPECT_TRUE(SaveScreen(main.get(), QStringLiteral("station_") + step)); }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<MDI_hlavni> main;
};

TEST_F(StationWindows, StartupShowsBothMapsAtTheirSizeWithMarkersInStatusColours) {
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
    ExpectMaps("after the start-up");
    ExpectWindow(QStringLiteral("frm_Bargraf"), Sized(10605, 8175));
    RunCycle();
    ExpectMaps("after a cycle");
    // A measured probe's marker takes its status colour, not the white of a new marker.
    QWidget* marker = Control(Child(QStringLiteral("frm_Mapa_1"))->widget(), QStringLiteral("so(1)"));
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->palette().color(QPalette::Window), QColor(Qt::white));
    Screen(QStringLiteral("startup"));
}

TEST_F(StationWindows, GroupMenuItemShowsItsMapInNormalState) {
    Child(QStringLiteral("frm_Mapa_1"))->showMinimized();
    Child(QStringLiteral("frm_Mapa_2"))->showMaximized();
    Settle();
    Trigger("sku(1)");
    ExpectWindow(QStringLiteral("frm_Mapa_1"), Sized(15855, 9825));
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), Child(QStringLiteral("frm_Mapa_1")));
    Trigger("sku(2)");
    ExpectWindow(QStringLiteral("frm_Mapa_2"), Sized(7050, 5115));
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), Child(QStringLiteral("frm_Mapa_2")));
    EXPECT_EQ(VisibleMarkers(1), Map1Markers);
    EXPECT_EQ(VisibleMarkers(2), Map2Markers);
}

TEST_F(StationWindows, MenuItemsAndToolbarButtonsOpenTheirWindows) {
    const ItemOpens steps[] = {
        {"m111", "frm_SETUP", Maximised},
        {"m118", "frm_skupiny", Sized(9630, 6120)},
        {"m112", "frm_Kom", Sized(8580, 5445)},
        {"march", "frm_Main", Sized(8550, 6150)},
        {"mdata", "frm_Bargraf", Sized(10605, 8175)},
        {"mdatag", "frm_prubeh", Sized(16230, 8760)},
        {"mDOLN", "frm_DOLN", Maximised},
        {"m63", "frm_About", Sized(5730, 3750)},
        {"Toolbar1_kom", "frm_Kom", Sized(8580, 5445)},
        {"Toolbar1_arch", "frm_Main", Sized(8550, 6150)},
        {"Toolbar1_akt", "frm_Bargraf", Sized(10605, 8175)},
        {"Toolbar1_prub", "frm_prubeh", Sized(16230, 8760)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        Trigger(s.item);
        ExpectWindow(QLatin1String(s.window), s.shape);
        if (QLatin1String(s.item) == QLatin1String("m111")) {
            // The setup window locks the menus until it measures again.
            Screen(QStringLiteral("setup"));
            QAbstractButton* measure = Control<QAbstractButton>(Child("frm_SETUP")->widget(), "Command1(0)");
            ASSERT_NE(measure, nullptr);
            measure->click();
            Settle();
        }
    }
    Trigger("Toolbar1_mapa");
    ExpectMaps("after the map button");
    Screen(QStringLiteral("menus"));
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

TEST_F(StationWindows, ModalWindowsOfTheSystemMenu) {
    ExpectModal([this] { Trigger("m110"); }, QStringLiteral("frm_Login"), Sized(4335, 1110));
    ExpectModal([this] { Trigger("m113"); }, QStringLiteral("frm_LogMe"), Sized(5190, 2415));
    ExpectModal([this] { Trigger("m117"); }, QStringLiteral("frm_database"), Sized(5790, 1800));
}

TEST_F(StationWindows, CommandItemsOpenTheirServiceWindowsWhilePaused) {
    Trigger("m2(0)");
    ASSERT_TRUE(st.cycle.CyclePaused);
    const ItemOpens steps[] = {
        {"m2(1)", "net_scan", Unstated},
        {"m2(3)", "frm_VASKSERVIS", Sized(3135, 4965)},
        {"m2(4)", "frm_QN2000", Sized(8040, 6435)},
        {"m2(6)", "frm_KOB2", Sized(15405, 5760)},
        {"m2(8)", "frm_BYL02", Sized(18030, 6735)},
        {"m2(9)", "frm_VENTRIK", Sized(5700, 4830)},
        {"m2(10)", "frm_TEZA10", Sized(4860, 2100)},
        {"m2(11)", "frm_QNOJ1", Sized(3360, 1860)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        Trigger(s.item);
        ExpectWindow(QLatin1String(s.window), s.shape);
        if (QLatin1String(s.item) == QLatin1String("m2(3)"))
            ExpectWindow(QStringLiteral("frm_Kom"), Sized(8580, 5445));
    }
    Screen(QStringLiteral("service"));
    ExpectModal([this] { Trigger("m2(2)"); }, QStringLiteral("frm_Adresy"), Unstated);
    ExpectWindow(QStringLiteral("frm_Kom"), Sized(8580, 5445));
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

// The windows built from a size in twips that no menu item above opens: the archive window of
// a query, the data-logger import, the test archive generator, the radon probe's window and
// the splash, each at its design size with every button inside.
TEST_F(StationWindows, TheOtherTwipsSizedFormsOpenAtTheirDesignSizeWithTheirButtonsInside) {
    Trigger("march");
    QMdiSubWindow* query = Child(QStringLiteral("frm_Main"));
    ASSERT_NE(query, nullptr);
    auto* probes = Control<QListWidget>(query->widget(), QStringLiteral("seznam"));
    ASSERT_NE(probes, nullptr);
    probes->item(0)->setCheckState(Qt::Checked);
    Control<QAbstractButton>(query->widget(), QStringLiteral("Command1"))->click();
    Settle();
    ExpectWindow(QStringLiteral("frm_Archiv"), Sized(12690, 5130));

    Trigger("m2(0)");
    ASSERT_TRUE(st.cycle.CyclePaused);
    const ItemOpens steps[] = {  // each command named as its window
        {"frm_QN2000", "frm_QN2000", Sized(8040, 6435)},
        {"frm_TAMBO", "frm_TAMBO", Sized(4050, 2265)},
        {"frm_radon", "frm_radon", Sized(16200, 8700)},
        {"frm_Splash", "frm_Splash", Sized(7380, 4425)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        ASSERT_TRUE(main->RunCommand(QLatin1String(s.item)));
        Settle();
        ExpectWindow(QLatin1String(s.window), s.shape);
    }
}

TEST_F(StationWindows, DataPopupOverABarOpensTheProbeWindows) {
    Trigger("mdata");
    const struct {
        const char* item;
        const char* windows[2];
        Shape shapes[2];
    } steps[] = {
        {"m21d", {"frm_Info", nullptr}, {Sized(4755, 5565), Unstated}},
        // Probe 1 of the demonstration station is a spectrometric probe.
        {"m22d", {"frm_Info", "frm_TRV3D"}, {Sized(4755, 5565), Sized(9180, 3810)}},
        {"m23d", {"frm_Main", nullptr}, {Sized(8550, 6150), Unstated}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        ChooseOverProbeOne(s.item);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 2; ++i)
            if (s.windows[i]) ExpectWindow(QLatin1String(s.windows[i]), s.shapes[i]);
    }
    Screen(QStringLiteral("popup"));
}

TEST_F(StationWindows, SetupButtonsOpenThePanelAndMailWindows) {
    Trigger("Toolbar1_setup");
    QMdiSubWindow* setup = Child(QStringLiteral("frm_SETUP"));
    ASSERT_NE(setup, nullptr);
    ExpectWindow(QStringLiteral("frm_SETUP"), Maximised);
    auto button = [&](int index) {
        return Control<QAbstractButton>(setup->widget(), QStringLiteral("Command1(%1)").arg(index));
    };
    ExpectModal([&] { button(3)->click(); }, QStringLiteral("frm_panel"), Sized(11295, 6165));
    ExpectModal([&] { button(4)->click(); }, QStringLiteral("frm_panelS"), Sized(9390, 5535));
    button(6)->click();
    Settle();
    ExpectWindow(QStringLiteral("frm_mail"), Unstated);
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

TEST_F(StationWindows, PanelWindowShowsTheSavedPanel) {
    Trigger("m111");
    QAbstractButton* panels =
        Control<QAbstractButton>(Child(QStringLiteral("frm_SETUP"))->widget(), QStringLiteral("Command1(3)"));
    QString name;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = modal->findChild<QWidget*>(QStringLiteral("Text1(1)")))
                name = box->property("text").toString();
            modal->close();
        }
    });
    panels->click();
    Settle();
    EXPECT_EQ(name, QStringLiteral("Vrátnice"));
}

TEST_F(StationWindows, MeasuringBringsTheBarGraphBackAtItsSize) {
    Trigger("m111");
    QAbstractButton* measure =
        Control<QAbstractButton>(Child(QStringLiteral("frm_SETUP"))->widget(), QStringLiteral("Command1(0)"));
    ASSERT_NE(measure, nullptr);
    measure->click();
    Settle();
    ExpectWindow(QStringLiteral("frm_Bargraf"), Sized(10605, 8175));
    ExpectMaps("after measuring");
    Screen(QStringLiteral("measuring"));
}

// The maximised set-up window's restore box (showNormal, as the box calls it) leaves the
// window at its form's size inside the area, with the grid and "&Měření" in it: the first
// time, after "&Měření" put it away, from the menu and from the toolbar.
TEST_F(StationWindows, TheSetupWindowRestoredStandsAtItsFormsSizeWithItsGridAndMeasure) {
    for (const char* road : {"m111", "Toolbar1_setup", "m111"}) {
        SCOPED_TRACE(road);
        Trigger(road);
        QMdiSubWindow* setup = Child(QStringLiteral("frm_SETUP"));
        ASSERT_NE(setup, nullptr);
        EXPECT_TRUE(setup->isMaximized());
        setup->showNormal();
        Settle();
        ExpectWindow(QStringLiteral("frm_SETUP"), Sized(18195, 9435));
        QWidget* grid = Control(setup->widget(), QStringLiteral("Grid1"));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->isVisibleTo(setup));
        EXPECT_TRUE(setup->widget()->rect().contains(grid->geometry()));
        EXPECT_GE(grid->height(), setup->widget()->height() / 2);
        auto* measure = Control<QAbstractButton>(setup->widget(), QStringLiteral("Command1(0)"));
        ASSERT_NE(measure, nullptr);
        EXPECT_TRUE(measure->isVisibleTo(setup));
        measure->click();
        Settle();
        EXPECT_FALSE(setup->isVisible()) << "\"&Měření\" left the set-up window open";
    }
}

// Each child window has its close box, drawn on its title bar, and only the title-bar boxes
// its form gives it; Ctrl+F4, Ctrl+W and the close box each close it (the bar graph is put
// away). The keys go where the operator's keyboard is: the window's focus.
TEST_F(StationWindows, EveryChildWindowHasItsCloseBoxAndClosesByItAndByCtrlF4AndCtrlW) {
    enum Boxes { CloseOnly, AsDrawn };
    const struct {
        const char* command;  // a menu item, or else a command named as its window
        const char* window;
        Boxes boxes;
    } windows[] = {
        {"m118", "frm_skupiny", CloseOnly}, {"m112", "frm_Kom", AsDrawn},
        {"march", "frm_Main", CloseOnly},   {"mdata", "frm_Bargraf", AsDrawn},
        {"sku(1)", "frm_Mapa_1", AsDrawn},  {"sku(2)", "frm_Mapa_2", AsDrawn},
        {"m2(1)", "net_scan", CloseOnly},     {"m2(3)", "frm_VASKSERVIS", CloseOnly},
        {"m2(4)", "frm_QN2000", CloseOnly},   {"m2(8)", "frm_BYL02", AsDrawn},
        {"m2(9)", "frm_VENTRIK", CloseOnly}, {"m2(10)", "frm_TEZA10", CloseOnly},
        {"m2(11)", "frm_QNOJ1", CloseOnly}, {"frm_TRV3D", "frm_TRV3D", CloseOnly},
        {"frm_radon", "frm_radon", AsDrawn},
    };
    Trigger("m2(0)");
    ASSERT_TRUE(st.cycle.CyclePaused);
    // The "&Příkazy" menu the pause drops down again would take every key and click.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    const auto open = [this](const char* command, const char* window) -> QMdiSubWindow* {
        if (main->Item(QLatin1String(command))) Trigger(command);
        else EXPECT_TRUE(main->RunCommand(QLatin1String(command)));
        Settle();
        QMdiSubWindow* sub = Child(QLatin1String(window));
        // The operator works in the window the command showed: it is the active one.
        if (sub) main->MdiArea()->setActiveSubWindow(sub);
        Settle();
        return sub;
    };
    const auto closed = [this](const char* window) {
        Settle();
        QMdiSubWindow* sub = Child(QLatin1String(window));
        return !sub || !sub->isVisible();
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QMdiSubWindow* sub = open(w.command, w.window);
        ASSERT_NE(sub, nullptr);
        const QRect box = CloseBox(sub);
        EXPECT_FALSE(box.isEmpty()) << "no close box on the title bar";
        EXPECT_GE(screen::InkPixels(sub->grab().toImage(), box), 8) << "the close box is not drawn";
        if (w.boxes == CloseOnly)
            EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        for (const Qt::Key key : {Qt::Key_F4, Qt::Key_W}) {
            SCOPED_TRACE(key == Qt::Key_F4 ? "Ctrl+F4" : "Ctrl+W");
            sub = open(w.command, w.window);
            ASSERT_NE(sub, nullptr);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && sub->isAncestorOf(focus) ? focus : sub->widget(), key, Qt::ControlModifier);
            EXPECT_TRUE(closed(w.window)) << "the key left the window open";
            if (!closed(w.window)) Child(QLatin1String(w.window))->close();
        }
        sub = open(w.command, w.window);
        ASSERT_NE(sub, nullptr);
        if (const QRect at = CloseBox(sub); !at.isEmpty()) {
            // The pointer comes over the box first: the title bar presses what it hovers.
            QTest::mouseMove(sub, at.center());
            QTest::mouseClick(sub, Qt::LeftButton, {}, at.center());
            EXPECT_TRUE(closed(w.window)) << "the close box left the window open";
        }
        if (!closed(w.window)) Child(QLatin1String(w.window))->close();
        Settle();
    }
}

// Ctrl+F4 typed again and again closes the child windows one after another: each close hands
// the keyboard to the child worked in before it (the area's activation order), so the next
// Ctrl+F4 has a window to close, the one in front, down to the bar graph, which its close puts
// away. The set-up window, loaded hidden at start, is never the one the keys reach (it would
// answer with its refusal).
TEST_F(StationWindows, CtrlF4TypedAgainClosesTheChildWindowsOneAfterAnotherNeverAHiddenOne) {
    Trigger("m112");   // frm_Kom
    Trigger("march");  // frm_Main, in front
    QMdiArea* area = main->MdiArea();
    ASSERT_NE(Child(QStringLiteral("frm_SETUP")), nullptr);
    ASSERT_FALSE(Child(QStringLiteral("frm_SETUP"))->isVisible());
    const qsizetype toldBefore = qsizetype(ts.prompt.told.size());
    // The last opened first, then the bar graph, active at start.
    const QStringList inTurn{QStringLiteral("frm_Main"), QStringLiteral("frm_Kom"), QStringLiteral("frm_Bargraf")};
    QStringList closed;
    for (const QString& expected : inTurn) {
        QMdiSubWindow* active = area->activeSubWindow();
        ASSERT_NE(active, nullptr) << "no child window active after closing " << closed.join(u',').toStdString();
        const QString name = active->widget()->objectName();
        EXPECT_EQ(name, expected) << "after closing " << closed.join(u',').toStdString();
        EXPECT_TRUE(active->isVisible() && !active->isMinimized()) << name.toStdString() << " is active, not shown";
        QWidget* keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard ? keyboard : main.get(), Qt::Key_F4, Qt::ControlModifier);
        Settle();
        QMdiSubWindow* after = Child(name);
        ASSERT_TRUE(!after || !after->isVisible() || after->isMinimized())
            << "Ctrl+F4 left " << name.toStdString() << " open after closing " << closed.join(u',').toStdString();
        closed << name;
    }
    EXPECT_EQ(qsizetype(ts.prompt.told.size()), toldBefore) << "a hidden window was asked to close";
    ASSERT_NE(Child(QStringLiteral("frm_SETUP")), nullptr);
    EXPECT_FALSE(Child(QStringLiteral("frm_SETUP"))->isVisible());
}

// Names the child windows asked to close, in turn: what the keys reached.
class CloseRecorder final : public QObject {
public:
    explicit CloseRecorder(const QMdiArea* area) {
        for (QMdiSubWindow* sub : area->subWindowList()) sub->installEventFilter(this);
    }
    std::string Take() { return std::exchange(asked_, {}).join(u',').toStdString(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (const auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && event->type() == QEvent::Close)
            asked_ << (sub->widget() ? sub->widget()->objectName() : sub->objectName());
        return false;
    }

private:
    QStringList asked_;
};

// The bar graph put away by Ctrl+F4, or the child in front minimised, leaves the keys to the
// shown child worked in before it: the next Ctrl+F4 closes that one. A minimised child is not
// closed by the keys, nor the set-up window, loaded hidden.
TEST_F(StationWindows, CtrlF4GoesOnAfterTheBarGraphIsPutAwayAndAfterAChildIsMinimised) {
    Trigger("m118");   // frm_skupiny
    Trigger("m112");   // frm_Kom
    Trigger("march");  // frm_Main
    Trigger("mdata");  // the bar graph, in front
    const qsizetype toldBefore = qsizetype(ts.prompt.told.size());
    CloseRecorder asked(main->MdiArea());
    const auto ctrlF4 = [this] {
        QWidget* keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard ? keyboard : main.get(), Qt::Key_F4, Qt::ControlModifier);
        Settle();
    };
    const auto shown = [this](const char* name) {
        const QMdiSubWindow* sub = Child(QLatin1String(name));
        return sub && sub->isVisible() && !sub->isMinimized();
    };
    ASSERT_TRUE(shown("frm_Bargraf") && shown("frm_Main") && shown("frm_Kom") && shown("frm_skupiny"));

    ctrlF4();
    EXPECT_EQ(asked.Take(), "frm_Bargraf");
    ASSERT_FALSE(shown("frm_Bargraf")) << "Ctrl+F4 left the bar graph in front";
    ctrlF4();
    EXPECT_EQ(asked.Take(), "frm_Main") << "the Ctrl+F4 after the bar graph's";
    EXPECT_FALSE(shown("frm_Main")) << "the Ctrl+F4 after the bar graph's left the archive query open";

    Child(QStringLiteral("frm_Kom"))->showMinimized();
    Settle();
    ctrlF4();
    EXPECT_EQ(asked.Take(), "frm_skupiny") << "the Ctrl+F4 after the communication window was minimised";
    EXPECT_FALSE(shown("frm_skupiny")) << "it left the groups editor open";

    // Every child minimised: the keys find none to close.
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (sub->isVisible()) sub->showMinimized();
    Settle();
    ctrlF4();
    EXPECT_EQ(asked.Take(), "") << "the Ctrl+F4 with every child minimised";
    EXPECT_EQ(qsizetype(ts.prompt.told.size()), toldBefore) << "a hidden window was asked to close";
    ASSERT_NE(Child(QStringLiteral("frm_SETUP")), nullptr);
    EXPECT_FALSE(Child(QStringLiteral("frm_SETUP"))->isVisible());
}

// A window its menu item shows takes the keyboard also when it was the active one already, its
// keyboard gone elsewhere (to the menu bar the item was chosen from): the next Ctrl+F4 closes it.
TEST_F(StationWindows, AWindowItsMenuItemShowsTakesTheKeyboardAlsoWhenItWasActive) {
    const struct {
        const char* item;
        const char* window;
    } shows[] = {{"sku(1)", "frm_Mapa_1"}, {"m112", "frm_Kom"}, {"mdata", "frm_Bargraf"}};
    for (const auto& s : shows) {
        SCOPED_TRACE(s.window);
        Trigger(s.item);
        QMdiSubWindow* sub = Child(QLatin1String(s.window));
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(main->MdiArea()->activeSubWindow(), sub);
        main->menuBar()->setFocus();
        Settle();
        Trigger(s.item);
        EXPECT_TRUE(sub->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sub)
            << "the keyboard stayed with " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// A sound device that fails as it is opened: a run-time error inside the cycle's pass.
class BrokenSound final : public AlarmSoundPlayer {
public:
    void PlayToEnd(const QString&) override { throw StationError(QStringLiteral("Zvukové zařízení nelze otevřít")); }
};

// The splash stays on top of every window until its own time runs out; an error of the
// cycle's pass, said in panel 1 under it, closes it as a failed start-up step does.
TEST_F(StationWindows, AnErrorInTheCyclesPassClosesTheSplash) {
    st.HasSoundDevice = true;
    ts.WriteFile(QStringLiteral("alarm.wav"), QByteArray("RIFF"));
    ProbeRecord& probe = st.probes[1];
    probe.Connection = QStringLiteral("RANDOM");
    probe.Active = true;
    probe.EmailSignal = QStringLiteral("Ne / Ano");  // sound on alarm
    probe.Alarm1 = probe.Alarm2 = probe.Alarm3 = 1;  // every demonstration value is in alarm
    main->ShowSplash();
    Settle();
    ASSERT_NE(TopLevel(QStringLiteral("frm_Splash")), nullptr);

    BrokenSound broken;
    st.alarmSound = &broken;
    RunCycle();
    st.alarmSound = &main->Sound();
    EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Zvukové zařízení nelze otevřít Procedura VASK "));
    EXPECT_EQ(TopLevel(QStringLiteral("frm_Splash")), nullptr) << "the splash stayed on top";
}

TEST_F(StationWindows, GroupsEditorOkShowsBothMapsWithAllTheirMarkers) {
    Trigger("m118");
    QMdiSubWindow* editor = Child(QStringLiteral("frm_skupiny"));
    ASSERT_NE(editor, nullptr);
    QAbstractButton* ok = Control<QAbstractButton>(editor->widget(), QStringLiteral("Command1(0)"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    Settle();
    ExpectMaps("after Ok");
    RunCycle();
    ExpectMaps("after Ok and a cycle");
    EXPECT_TRUE(st.displays.Maps[1].Open);
    EXPECT_EQ(int(st.displays.Maps[1].Markers.size()), Map1Markers);
    Screen(QStringLiteral("groups_ok"));
}

TEST_F(StationWindows, EscapeAndTheCloseBoxPutTheBarGraphAwayAndTheMenuBringsItBack) {
    const auto bringBack = [this](const char* when) {
        SCOPED_TRACE(when);
        Trigger("mdata");
        QMdiSubWindow* bars = Child(QStringLiteral("frm_Bargraf"));
        ASSERT_NE(bars, nullptr);
        ExpectWindow(QStringLiteral("frm_Bargraf"), Sized(10605, 8175));
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), bars);
    };
    const auto expectAway = [this](const char* when) {
        SCOPED_TRACE(when);
        QMdiSubWindow* bars = Child(QStringLiteral("frm_Bargraf"));
        ASSERT_NE(bars, nullptr);
        EXPECT_TRUE(bars->isMinimized());
        EXPECT_FALSE(bars->isVisible());
    };
    bringBack("first");
    // Escape goes where the keyboard is: the bar graph, once the menu gave it the focus.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Settle();
    expectAway("after Escape");
    bringBack("after Escape");
    Child(QStringLiteral("frm_Bargraf"))->close();
    Settle();
    expectAway("after the close box");
    bringBack("after the close box");
}

// Folders "NET" cannot publish into: the station folder (as shown in the box or typed with a
// trailing slash), where every copy would go onto itself, and a folder whose name code page
// 1250 cannot hold, which "CESTY.CFG" would keep with "?" in its place. "NET" refuses them,
// the setting stays as stored, and the station goes on not publishing: no "NET OFF" and no
// banner in the cycles that follow.
TEST_F(StationWindows, NetRefusesFoldersItCannotPublishInto) {
    const QString root = ts.dir.path();
    const QByteArray stored = ts.ReadFile(QStringLiteral("CESTY.CFG"));  // the start-up's
    ASSERT_TRUE(stored.startsWith(QFile::encodeName(root) + "\r\n")) << stored.constData();
    const QString cyrillic = root + QString::fromUtf8("/Общий");
    const struct {
        const char* name;
        std::optional<QString> typed;
        QString message;
    } steps[] = {
        {"the station folder as the box shows it", std::nullopt,
         "Adresář " + root + " je adresář stanice " + root + ", data do něj nelze kopírovat. Zvolte jiný adresář."},
        {"the station folder typed with a trailing slash", root + "/",
         "Adresář " + root + "/ je adresář stanice " + root + ", data do něj nelze kopírovat. Zvolte jiný adresář."},
        {"a Cyrillic folder", cyrillic,
         "Adresář " + cyrillic + QString::fromUtf8(" má v názvu znaky Общий, které soubor CESTY.CFG nemůže uložit. "
                                                   "Zvolte jiný adresář.")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        PressNet(s.typed);
        ASSERT_FALSE(ts.prompt.told.empty());
        EXPECT_EQ(ts.prompt.told.back().text, s.message);
        EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Exclamation);
        EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), stored);
        EXPECT_FALSE(st.status.PanelText(1).startsWith(QStringLiteral("Archiv je nakopírován")));
    }
    EXPECT_FALSE(QFileInfo::exists(cyrillic));
    RunDueTicks(3, [this](int tick) {
        EXPECT_FALSE(st.status.PanelVisible(6)) << "NET OFF after tick " << tick;
        EXPECT_FALSE(st.status.PanelVisible(5)) << "NET ON after tick " << tick;
    });
    EXPECT_FALSE(st.status.WarningHistory().contains(
        QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !")));
}

// "NET" into a share that hangs (a network mount whose server stops answering), its archive's
// databases let through one by one: the archive copy runs off the window's thread, a progress
// dialog counts the files copied while the window's events run and a due tick runs its cycle;
// when the share then gives no file back for the stall limit, "NET" names the folder
// and warns, and nothing stands under a shared name that is not a whole copy.
TEST_F(StationWindows, NetShowsTheArchiveCopyAndLeavesAShareThatStopsAnswering) {
    ASSERT_TRUE(QDir().mkpath(ts.File(QStringLiteral("DATABASE/2026"))));
    for (int slot = 91; slot <= 93; ++slot)  // a few databases whatever the start-up made
        ts.WriteFile(QStringLiteral("DATABASE/2026/S%1_2026.MDB").arg(slot), QByteArray(4096, char(slot)));
    QStringList databases;  // relative to the archive folder
    for (QDirIterator it(ts.File("DATABASE"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        databases << QDir(ts.File("DATABASE")).relativeFilePath(it.next());
    const int total = int(databases.size());
    ASSERT_GE(total, 3);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString share = elsewhere.filePath(QStringLiteral("Share"));
    HangingShare hung([](const QString& destination) { return destination.contains(QStringLiteral("/DATABASE/")); });
    st.shareCopier.UseWriter(hung.Writer());
    const QByteArray aktBefore = ts.ReadFile(QStringLiteral("DIDU.AKT"));

    // Watches the window from its own timer, which runs only while the window's events do.
    struct Seen {
        int ticksWhileHung = 0;
        bool cycleRunWhileHung = false;  // the main timer's due tick ran one
        bool mainTimerFired = false;
        QStringList counts;  // the dialog's "value: text" as it changed
        int finishedAtRelease = -1;  // writes ended when the last release was given
        bool limitPassed = false;
        bool screenSaved = false;
        QString title;
    } seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Until the last file hangs past the limit; then "NET" ends, the file still hanging.
        if (seen.limitPassed || hung.Hanging() == 0) return;
        ++seen.ticksWhileHung;
        if (!seen.mainTimerFired) {
            seen.mainTimerFired = true;
            ts.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)));  // a due tick
            main->LongTimer1().FireTimer();
            if (ts.ReadFile(QStringLiteral("DIDU.AKT")) != aktBefore) seen.cycleRunWhileHung = true;
        }
        QProgressDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        seen.title = dialog->windowTitle();
        const QString count = QStringLiteral("%1: %2").arg(dialog->value()).arg(dialog->labelText());
        if (seen.counts.isEmpty() || seen.counts.last() != count) seen.counts << count;
        if (dialog->value() == 1 && !seen.screenSaved) seen.screenSaved = SaveScreen(dialog, "frm_database_archive_copy");
        // One write at a time, once the one let through before has ended. Measuring goes on
        // meanwhile, so a record's own database copy may hang among NET's files and take a
        // release too; NET's count moves only with NET's files.
        if (hung.Hanging() == 0 || hung.Finished() <= seen.finishedAtRelease) return;
        if (dialog->value() < total - 1) {
            seen.finishedAtRelease = hung.Finished();
            hung.ReleaseOne();
        } else if (!seen.limitPassed) {
            seen.limitPassed = true;
            ts.clock.Advance(ForeignFolderStallLimitMs + 1);  // the last file moves nothing for the stall limit
        }
    });
    watch.start();
    PressNet(share);
    watch.stop();

    EXPECT_FALSE(hung.Expired()) << "the window's thread waited in the share until the watchdog gave up";
    EXPECT_GT(seen.ticksWhileHung, 0) << "no event ran while the share hung";
    EXPECT_TRUE(seen.cycleRunWhileHung) << "measuring stopped while \"NET\" copied";
    EXPECT_TRUE(seen.screenSaved);
    const QString folder = share + QStringLiteral("/DATABASE");
    QStringList counts;
    for (int done = 0; done < total; ++done)
        counts << QStringLiteral("%1: Kopírují se data archivu do adresáře\n%2\n%1 z %3 souborů").arg(done).arg(folder).arg(total);
    EXPECT_EQ(seen.counts, counts);
    EXPECT_EQ(seen.title, Prompt::WarningTitle());  // as the window's message boxes
    EXPECT_TRUE(seen.limitPassed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ASSERT_FALSE(ts.prompt.told.empty());
    EXPECT_EQ(ts.prompt.told.back().text,
              QStringLiteral("Adresář %1 neodpovídá, archiv do něj nebyl nakopírován celý (nakopírováno %2 z %3 souborů).")
                  .arg(folder).arg(total - 1).arg(total));
    EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Exclamation);
    EXPECT_TRUE(st.status.WarningHistory().contains(
        QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !")));
    EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Archiv není celý nakopírován do adresáře ") + folder);
    EXPECT_FALSE(st.cycle.CyclePaused);
    // The typed folder's current data went through: publishing stays on.
    EXPECT_EQ(st.archive.ShareEnabled[0], 1);
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(share) + "\r\n 1 \r\n");
    // Every database under its shared name is a whole copy; the one still hanging is not there.
    int whole = 0;
    for (const QString& name : databases) {
        QFile copy(folder + u'/' + name);
        if (!copy.exists()) continue;
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), ts.ReadFile(QStringLiteral("DATABASE/") + name)) << name.toStdString();
        ++whole;
    }
    EXPECT_EQ(whole, total - 1);
    hung.Release();
    EXPECT_TRUE(hung.WaitFinished(total + 2));  // the configuration and the current data too
    // A record's copy may still be on its way into the share, which goes with the test.
    EXPECT_TRUE(st.shareCopier.WaitIdle(60000));
}

// "NET" into a share of a long path (165 characters): the archive copy's window stays wholly on
// the screen for the whole copy, and its count of files copied is seen whole; the folder is
// shown on a line of its own, however the window shortens it.
TEST_F(StationWindows, NetIntoALongFolderKeepsTheCopysWindowAndItsCountOnTheScreen) {
    constexpr int FolderLength = 165;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString share = LongFolderUnder(elsewhere.path(), FolderLength);
    ASSERT_EQ(share.size(), FolderLength);
    const QString folder = share + QStringLiteral("/DATABASE");
    st.shareCopier.UseWriter(SlowShareWriter(20));  // a file at a time, the window drawn between them

    int looks = 0;
    bool saved = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) dialog = d;
        auto* label = dialog ? dialog->findChild<QLabel*>() : nullptr;
        if (!label || !label->isVisible()) return;
        ++looks;
        const QRect screen = dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << "the window lies at " << frame.x() << ", " << frame.y() << ", "
                                            << frame.width() << " x " << frame.height() << " on a screen of "
                                            << screen.width() << " x " << screen.height();
        const QRect shown(label->mapToGlobal(QPoint(0, 0)), label->size());
        EXPECT_TRUE(screen.contains(shown)) << "its text runs off the screen";
        const QStringList lines = label->text().split(u'\n');
        const QString count = QStringLiteral("%1 z %2 souborů").arg(dialog->value()).arg(dialog->maximum());
        EXPECT_EQ(lines.mid(1), (QStringList{folder, count})) << "the count is not on a line of its own";
        EXPECT_LE(label->fontMetrics().horizontalAdvance(lines.last()), label->contentsRect().width()) << "the count is cut";
        if (!saved && dialog->value() >= 1) saved = SaveScreen(dialog, "frm_database_archive_copy_long_folder");
        if (HasFailure()) watch.stop();  // once told is enough
    });
    watch.start();
    PressNet(share);
    watch.stop();

    EXPECT_GT(looks, 0) << "the archive copy's window was never seen";
    EXPECT_TRUE(saved);
    EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Archiv je nakopírován do adresáře ") + folder);
}

// "NET" into a folder on a mount that has stopped answering (its server gone): its checks look
// only at the station's own file systems, and the folder is touched on the share copier while
// the window's events run; once the share moved nothing for the stall limit, "NET" names the
// folder, copies nothing, and stores the folder as the operator set it (each step goes on with
// the next). A watchdog frees the mount after a while, so that code that looks at it on the
// window's thread fails here instead of hanging.
TEST_F(StationWindows, NetIntoAMountThatDoesNotAnswerKeepsTheWindowAndNamesTheFolder) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare mount;
    ASSERT_TRUE(mount.Mounted()) << mount.Error().toStdString();
    const QString folder = mount.Path() + QStringLiteral("/Sdileni");
    mount.Hang();
    std::atomic<bool> done{false}, hung{true};
    std::thread watchdog([&] {
        WaitPatiently([&] { return done.load(); }, 8000, {}, 100);
        hung = false;
        mount.Release();
    });
    int ticks = 0;  // while the mount hung
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (hung && ++ticks == 40) ts.clock.Advance(ForeignFolderStallLimitMs + 1);  // no answer within the limit
    });
    watch.start();
    PressNet(folder);
    watch.stop();
    done = true;
    watchdog.join();

    EXPECT_GE(ticks, 40) << "the window's events stopped while the mount hung";
    ASSERT_FALSE(ts.prompt.told.empty());
    EXPECT_EQ(ts.prompt.told.back().text,
              QStringLiteral("Adresář %1 neodpovídá, nic do něj nebylo nakopírováno.").arg(folder));
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(folder) + "\r\n 1 \r\n");
    EXPECT_EQ(st.archive.SharePath, folder);
    EXPECT_TRUE(st.status.PanelVisible(6));  // "NET OFF"
}

// Publishing into `folder` as "CESTY.CFG" says and the station holds it.
void PublishInto(TempStation& ts, Station& st, const QString& folder) {
    ts.WriteFile(QStringLiteral("CESTY.CFG"), QFile::encodeName(folder) + "\r\n 1 \r\n");
    st.archive.SharePath = st.archive.SharePathCopy = folder;
    st.archive.ShareDatabasePath = folder + QStringLiteral("/DATABASE");
    st.archive.ShareEnabled[0] = 1;
}

// Every file under a folder, relative to it.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A database of `bytes` bytes as slot `slot`'s of this year: its copy into a slow share takes
// seconds.
void WriteLargeDatabase(const TempStation& ts, int slot, int bytes) {
    const QString year = QString::number(ts.clock.Now().date().year());
    QByteArray large(bytes, '\0');
    for (int i = 0; i < large.size(); ++i) large[i] = char(i * 7);
    ts.WriteFile(QStringLiteral("DATABASE/%1/S%2_%1.MDB").arg(year).arg(slot), large);
}

// The files under a folder but the journals beside its databases, which come and go with
// each record written.
QStringList FilesButJournalsUnder(const QString& folder) {
    QStringList files = FilesUnder(folder);
    files.removeIf([](const QString& name) { return name.endsWith(QStringLiteral("-journal")); });
    return files;
}

// The share's archive folder (as its backing folder shows it) holds every file of the
// station's archive as the station holds it now.
void ExpectArchiveIn(const TempStation& ts, const QString& backing) {
    EXPECT_EQ(FilesButJournalsUnder(backing), FilesButJournalsUnder(ts.File(QStringLiteral("DATABASE"))));
    for (const QString& name : FilesButJournalsUnder(backing)) {
        QFile copy(backing + u'/' + name);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll() == ts.ReadFile(QStringLiteral("DATABASE/") + name)) << name.toStdString();
    }
}

// The station publishes into a mount whose server then goes away, with the cycle's current data
// and a database hanging there. "NET" into a folder that answers takes it and copies there at
// once, as "NET" switching sharing off stores at once: neither waits behind the share that
// hangs. The share stays hung until "NET" is done (the slow share's own watchdog, a minute,
// far above any local copy, frees it should "NET" wait for it), so the station's record tells
// which copy "NET" waited for: its verdict on each share (no "neodpovídá"), the folder it names
// as holding the archive, and nothing written into the share that hangs. Once that share
// answers again, nothing more is written into it.
TEST_F(StationWindows, NetLeavesAShareThatHangsAtOnce) {
    SKIP_WITHOUT_SLOW_SHARE();
    const struct Case {
        const char* what;
        bool intoAnother;  // else the share that hangs, publishing switched off
    } cases[] = {{"into a folder that answers", true}, {"switching sharing off", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowShare mount;
        ASSERT_TRUE(mount.Mounted()) << mount.Error().toStdString();
        QTemporaryDir elsewhere;
        const QString another = elsewhere.filePath(QStringLiteral("Sdileni"));
        const QString year = QString::number(ts.clock.Now().date().year());
        ASSERT_TRUE(QDir().mkpath(mount.Backing() + QStringLiteral("/DATABASE/") + year));
        PublishInto(ts, st, mount.Path());
        mount.Hang();
        // What the last cycle handed over: its current data and a database.
        const QString database = QStringLiteral("DATABASE/%1/S01_%1.MDB").arg(year);
        st.shareCopier.Send(mount.Path(), ts.File(QStringLiteral("DIDU.AKT")), mount.Path() + QStringLiteral("/didu.akt"));
        st.shareCopier.Queue(mount.Path(), ts.File(database), mount.Path() + u'/' + database);
        st.shareCopier.StartBatch(ts.clock.MonotonicMs());
        ts.prompt.told.clear();
        PacedClock running(ts.clock, 50, 5);  // ten times as fast as the real one
        PressNet(c.intoAnother ? another : mount.Path(), c.intoAnother);
        running.Stop();

        EXPECT_FALSE(mount.Expired()) << "\"NET\" waited for the share that hangs until the test's watchdog freed it";
        EXPECT_EQ(FilesUnder(mount.Backing()), QStringList()) << "\"NET\" got a copy through the share that hangs";
        for (const auto& told : ts.prompt.told) EXPECT_FALSE(told.text.contains(QStringLiteral("neodpovídá"))) << told.text.toStdString();
        if (c.intoAnother) {
            EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(another) + "\r\n 1 \r\n");
            EXPECT_EQ(st.archive.ShareEnabled[0], 1);
            QFile copied(another + QStringLiteral("/didu.akt"));
            ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
            EXPECT_EQ(copied.readAll(), ts.ReadFile(QStringLiteral("DIDU.AKT")));
            QStringList archive = FilesUnder(ts.File(QStringLiteral("DATABASE")));
            EXPECT_EQ(FilesUnder(another + QStringLiteral("/DATABASE")), archive);
            EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Archiv je nakopírován do adresáře ") + another + QStringLiteral("/DATABASE"));
            EXPECT_TRUE(st.status.PanelVisible(5));  // "NET ON"
        } else {
            EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(mount.Path()) + "\r\n 0 \r\n");
            EXPECT_EQ(st.archive.ShareEnabled[0], 0);
        }
        mount.Release();
        // The share that hung answers again: what was handed to it before is dropped, the copy
        // under way cut.
        PassOwnTime(500);
        WaitPatiently([&] { return FilesUnder(mount.Backing()).isEmpty(); }, 5000);  // a copy cut removes what it began
        EXPECT_EQ(FilesUnder(mount.Backing()), QStringList()) << "written into the share left";
    }
}

// "NET" into a share that works slowly, as over a slow link (a megabyte a second, the station's
// clock running twenty times as fast as the real one): a database that takes four seconds is
// waited for while it moves, every file is copied, and "NET" reports success; no folder is
// named as not answering.
TEST_F(StationWindows, NetIntoASlowShareThatMovesCopiesEveryFileAndReportsSuccess) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare mount;
    ASSERT_TRUE(mount.Mounted()) << mount.Error().toStdString();
    mount.SetBytesPerSecond(1000 * 1000);
    WriteLargeDatabase(ts, 9, 4 * 1000 * 1000);
    const QString folder = mount.Path() + QStringLiteral("/Sdileni");
    PacedClock running(ts.clock, 400, 20);  // the station's time: 20 ms of the real one are 400 ms
    PressNet(folder);
    running.Stop();

    for (const auto& told : ts.prompt.told) EXPECT_FALSE(told.text.contains(QStringLiteral("neodpovídá"))) << told.text.toStdString();
    EXPECT_EQ(st.archive.ShareEnabled[0], 1);
    EXPECT_TRUE(st.status.PanelVisible(5));  // "NET ON"
    EXPECT_FALSE(st.status.PanelVisible(6));
    EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Archiv je nakopírován do adresáře ") + folder + QStringLiteral("/DATABASE"));
    ExpectArchiveIn(ts, mount.Backing() + QStringLiteral("/Sdileni/DATABASE"));
}

// "NET" into a share that works slowly, as over a slow link (half a megabyte a second, the
// archive taking seconds): measuring goes on while the archive is copied. The due ticks that
// fall meanwhile run their cycles, the progress dialog counts the files, and the records that
// arrive meanwhile reach the new share: once the copier is done, every database there is the
// station's own as it then stands.
TEST_F(StationWindows, MeasuringGoesOnWhileNetCopiesIntoASlowShare) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare mount;
    ASSERT_TRUE(mount.Mounted()) << mount.Error().toStdString();
    mount.SetBytesPerSecond(500 * 1000);
    WriteLargeDatabase(ts, 90, 1000 * 1000);
    // A due tick each second of the station's clock, which runs ten times as fast as the real
    // one, and every probe recording in every cycle.
    st.cycle.DataPeriod = 1;
    for (int slot = 1; slot <= st.probes.ProbeSlotCount; ++slot) st.probes[slot].NormalPeriod = 0;
    const auto rowsNow = [&] {
        std::map<QString, std::size_t> rows;
        for (const QString& name : FilesUnder(ts.File(QStringLiteral("DATABASE"))))
            rows[name] = archivetest::ReadRows(ts.File(QStringLiteral("DATABASE/") + name)).size();
        return rows;
    };
    const std::map<QString, std::size_t> rowsBefore = rowsNow();
    const QString folder = mount.Path() + QStringLiteral("/Sdileni");
    constexpr int DueTicks = 5;  // more only make the copy wait behind their records
    int ticks = 0, cyclesWhileCopying = 0;
    QStringList counts;  // the progress dialog's values as they changed
    QTimer due;  // a due tick every 100 ms while the archive copy is shown
    QObject::connect(&due, &QTimer::timeout, [&] {
        QProgressDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        if (counts.isEmpty() || counts.last() != QString::number(dialog->value())) counts << QString::number(dialog->value());
        if (ticks == DueTicks) return;
        ++ticks;
        ts.clock.Advance(1000);
        const int before = cyclesRun;
        main->LongTimer1().FireTimer();
        if (cyclesRun > before) ++cyclesWhileCopying;
    });
    due.start(100);
    PressNet(folder);
    due.stop();

    EXPECT_EQ(cyclesWhileCopying, DueTicks) << "due ticks ran no cycle while \"NET\" copied the archive";
    EXPECT_GT(counts.size(), 1) << "the progress dialog did not count the files";
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_EQ(st.archive.ShareEnabled[0], 1);
    EXPECT_FALSE(st.status.PanelVisible(6));  // "NET OFF"
    ASSERT_TRUE(st.shareCopier.WaitIdle(60000));
    EXPECT_NE(rowsNow(), rowsBefore) << "no record arrived while \"NET\" copied";
    ExpectArchiveIn(ts, mount.Backing() + QStringLiteral("/Sdileni/DATABASE"));
}

// "NET" pressed while a cycle waits (here for its current data in the share, which hangs): run
// inside that wait, the copy would hold the cycle, and every cycle after it, to its end. "NET"
// goes on once the cycle is over, and then takes the folder and copies the archive there.
TEST_F(StationWindows, NetPressedWhileACycleWaitsGoesOnOnceTheCycleIsOver) {
    QTemporaryDir former, elsewhere;
    PublishInto(ts, st, former.path());
    HangingShare hung([&](const QString& destination) { return destination.startsWith(former.path()); });
    st.shareCopier.UseWriter(hung.Writer());
    const QString another = elsewhere.filePath(QStringLiteral("Sdileni"));
    const QByteArray storedBefore = ts.ReadFile(QStringLiteral("CESTY.CFG"));
    bool ticked = false, pressed = false;
    QByteArray storedWhenTheCycleEnded;
    const auto openWindow = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("frm_database") ? modal : nullptr;
    };
    QTimer mainTimer;  // once the window is open, a due tick runs its cycle
    QObject::connect(&mainTimer, &QTimer::timeout, [&] {
        if (ticked || !openWindow()) return;
        ticked = true;
        ts.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)));
        main->LongTimer1().FireTimer();
        storedWhenTheCycleEnded = ts.ReadFile(QStringLiteral("CESTY.CFG"));
    });
    QTimer operatorPresses;  // "NET", while the cycle waits for the share
    QObject::connect(&operatorPresses, &QTimer::timeout, [&] {
        QWidget* modal = openWindow();
        if (pressed || !modal || !st.cycle.CycleRunning || hung.Hanging() == 0) return;
        pressed = true;
        Control<QLineEdit>(modal, QStringLiteral("Text1"))->setText(another);
        Control<QCheckBox>(modal, QStringLiteral("Check1"))->setChecked(true);
        Control<QAbstractButton>(modal, QStringLiteral("Command1(1)"))->click();
        ts.clock.Advance(ForeignFolderStallLimitMs);  // the cycle's wait for the share is over
    });
    mainTimer.start(5);
    operatorPresses.start(5);
    Trigger("m117");
    AwaitShareWindowClosed();
    mainTimer.stop();
    operatorPresses.stop();

    ASSERT_TRUE(pressed) << "no cycle waited while the window was open";
    EXPECT_EQ(storedWhenTheCycleEnded, storedBefore) << "\"NET\" ran inside the cycle";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(another) + "\r\n 1 \r\n");
    ExpectArchiveIn(ts, another + QStringLiteral("/DATABASE"));
    EXPECT_TRUE(st.status.PanelVisible(5));  // "NET ON"
}

// The window clicked open while a cycle waits for its current data in the share the station
// publishes into, which hangs; "NET" pressed meanwhile moves the share or switches sharing off.
// The share left stays left: the cycle's copy there is cut, never taken back by the cycle's
// verdict, so once the share answers again it receives nothing; and the status bar that "NET"
// left tells of no copy into the share left ("NET ON" or "NET OFF" of it).
TEST_F(StationWindows, ACycleNeverTakesBackTheShareNetLeftWhileItWaited) {
    const struct Case {
        const char* what;
        bool intoAnother;  // else the same folder, publishing switched off
    } cases[] = {{"into another folder", true}, {"switching sharing off", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir former, elsewhere;
        PublishInto(ts, st, former.path());
        st.status.SetPanelVisible(5, false);  // nothing told of the share yet
        st.status.SetPanelVisible(6, false);
        HangingShare hung([&](const QString& destination) { return destination.startsWith(former.path()); });
        st.shareCopier.UseWriter(hung.Writer());
        const QString another = elsewhere.filePath(QStringLiteral("Sdileni"));
        bool ticked = false, opened = false, pressed = false;
        std::optional<std::pair<bool, bool>> panelsWhenNetEnded;  // "NET ON", "NET OFF"
        const auto panels = [&] { return std::make_pair(st.status.PanelVisible(5), st.status.PanelVisible(6)); };
        QTimer mainTimer;  // a due tick runs its cycle, which waits for the share
        QObject::connect(&mainTimer, &QTimer::timeout, [&] {
            if (ticked) return;
            ticked = true;
            ts.clock.Set(QDateTime(QDate(2026, 12, 12), QTime(c.intoAnother ? 13 : 14, 0, 0)));
            main->LongTimer1().FireTimer();
        });
        QTimer operatorOpens;  // the menu, while the cycle's copy hangs in the share
        QObject::connect(&operatorOpens, &QTimer::timeout, [&] {
            if (opened || !st.cycle.CycleRunning || hung.Hanging() == 0) return;
            opened = true;
            main->Item(QStringLiteral("m117"))->trigger();
        });
        QTimer operatorPresses;  // "NET" in the window, while the cycle still waits
        QObject::connect(&operatorPresses, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(TopLevel(QStringLiteral("frm_database")));
            if (pressed || !window || !st.cycle.CycleRunning) return;
            pressed = true;
            QObject::connect(window, &QDialog::finished, [&] { panelsWhenNetEnded = panels(); });
            Control<QLineEdit>(window, QStringLiteral("Text1"))->setText(c.intoAnother ? another : former.path());
            Control<QCheckBox>(window, QStringLiteral("Check1"))->setChecked(c.intoAnother);
            Control<QAbstractButton>(window, QStringLiteral("Command1(1)"))->click();
            ts.clock.Advance(CycleCopyWaitMs(st) + 1);  // the cycle's wait for its copy is over
        });
        for (QTimer* t : {&mainTimer, &operatorOpens, &operatorPresses}) t->start(5);
        RunEventsPatiently([&] { return panelsWhenNetEnded && !st.cycle.CycleRunning; }, 60000);
        for (QTimer* t : {&mainTimer, &operatorOpens, &operatorPresses}) t->stop();
        Settle();

        ASSERT_TRUE(pressed) << "no cycle waited while the window was open";
        ASSERT_TRUE(panelsWhenNetEnded) << "\"NET\" did not end";
        EXPECT_FALSE(st.cycle.CycleRunning);
        EXPECT_EQ(panels(), *panelsWhenNetEnded) << "the status bar told of the share left after \"NET\"";
        if (c.intoAnother) EXPECT_EQ(panels(), std::make_pair(true, false));  // "NET ON" of the share taken
        const int finishedBefore = hung.Finished(), hanging = hung.Hanging();
        hung.Release();
        ASSERT_TRUE(hung.WaitFinished(finishedBefore + hanging));  // the cycle's copy among them
        EXPECT_FALSE(hung.Expired());
        EXPECT_EQ(FilesUnder(former.path()), QStringList()) << "written into the share left";
    }
}

// Stopped while the share hangs, the end waits for its "OFF" copy; meanwhile the operator goes
// for "Log In". No menu runs and no window opens while the end waits: the end is over once its
// copy is made (the share answers again after a while), whatever was clicked.
TEST_F(StationWindows, TheEndOpensNoWindowWhileItWaitsForItsOff) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare mount;
    ASSERT_TRUE(mount.Mounted()) << mount.Error().toStdString();
    PublishInto(ts, st, mount.Path());
    int ends = 0;
    main->SetEndProgram([&] { ++ends; });
    mount.Hang();
    std::thread answersAgain([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        mount.Release();
    });
    const auto waitingForOff = [&] {
        return st.RunState == Station::ProgramEnding && ts.ReadFile(QStringLiteral("DIDU.AKT")).endsWith("\r\nOFF\r\n");
    };
    int clicks = 0;
    QTimer logIn, closer;
    QObject::connect(&logIn, &QTimer::timeout, [&] {
        if (!waitingForOff() || QApplication::activeModalWidget()) return;
        ++clicks;
        Trigger("m110");
    });
    // Where a login window does open, it is closed again, so that the test ends.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    logIn.start(1);
    closer.start(200);
    main->Unload(false);
    logIn.stop();
    closer.stop();
    answersAgain.join();

    EXPECT_EQ(clicks, 0) << "a menu ran while the end waited for its \"OFF\"";
    EXPECT_EQ(ends, 1);
    QFile shared(mount.Backing() + QStringLiteral("/didu.akt"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shared.readAll().endsWith("\r\nOFF\r\n"));
}

// A station whose "CESTY.CFG" names its own folder with sharing on, as an older setting may.
class StationSharingIntoItself : public StationWindows {
protected:
    void PrepareStation() override {
        ts.WriteFile(QStringLiteral("CESTY.CFG"), QFile::encodeName(ts.dir.path()) + "/\r\n 1 \r\n");
        QObject::connect(&st.status, &StatusModel::panelChanged, &recorder, [this](int panel) {
            if (panel == 1) panel1 << st.status.PanelText(1);
        });
    }
    QStringList panel1;  // every text panel 1 showed, in order
    QObject recorder;
};

// It publishes nothing and says so once, at the start-up: no copy onto itself fails in the
// cycles, so neither "NET OFF", nor the banner, nor the copier's errors come back with each.
TEST_F(StationSharingIntoItself, PublishesNothingAndSaysSoOnce) {
    const QString note = "Sdílený adresář " + ts.dir.path() +
                         "/ je adresář stanice, data se do něj nekopírují; sdílení dat je vypnuto.";
    EXPECT_EQ(panel1.count(note), 1) << panel1.join(" | ").toStdString();
    RunDueTicks(4, [this](int tick) {
        EXPECT_FALSE(st.status.PanelVisible(6)) << "NET OFF after tick " << tick;
        EXPECT_FALSE(st.status.PanelVisible(5)) << "NET ON after tick " << tick;
        // Whatever the operator saw in panel 1 since, the note is not put back by a cycle.
        st.status.SetPanelText(1, QString());
    });
    EXPECT_EQ(panel1.count(note), 1) << panel1.join(" | ").toStdString();
    EXPECT_TRUE(panel1.filter(QStringLiteral("Soubor ")).isEmpty()) << panel1.join(" | ").toStdString();
    EXPECT_FALSE(st.status.WarningHistory().contains(
        QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !")));
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(ts.dir.path()) + "/\r\n 1 \r\n");
}

// A station whose probe 1 is a radon probe that another station measures: its files name the
// other station's folder, which holds that station's configuration and current data.
class StationWithAServedProbe : public StationWindows {
protected:
    static constexpr double Published = 500;  // Bq/m3, the other station's slot 3

    void PrepareStation() override {
        WriteServingStation(serving.path(), {{3, Published}});
        ts.WriteFile(QStringLiteral("DIDU.CFG"),
                     WithServedProbe(ts.ReadFile(QStringLiteral("DIDU.CFG")), 1, "KORVIN", "Bq/m3", serving.path(), 3));
    }
    QTemporaryDir serving;
};

// "Zobraz stav sondy" over the served probe's bar: the cycle's turn of the probe fills its
// information window with the activity the other station published, as the bar shows it.
TEST_F(StationWithAServedProbe, ItsInformationWindowShowsTheValueItsFileGave) {
    Trigger("mdata");
    ChooseOverProbeOne("m21d");
    ASSERT_FALSE(HasFatalFailure());
    // The other station publishes: its stamp is seen to move.
    const QDateTime stamp = QDateTime::currentDateTime();
    SeenToPublish(st, serving.path(), stamp);
    WriteServingStation(serving.path(), {{3, Published}}, stamp);
    RunCycle();
    QWidget* info = TopLevel(QStringLiteral("frm_Info"));
    ASSERT_NE(info, nullptr);
    auto* text = Control<QPlainTextEdit>(info, QStringLiteral("Text1"));
    ASSERT_NE(text, nullptr);
    const QString shown = text->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nav [Bq/m3] = 500\n"))) << shown.toStdString();
    // What the file does not hold stays empty.
    EXPECT_TRUE(shown.contains(QStringLiteral("\nN [Imp] = \n"))) << shown.toStdString();
    EXPECT_EQ(st.cycle.StatusOf(1), QLatin1Char('M'));
    Screen(QStringLiteral("served-probe-info"));
}

TEST_F(StationWindows, AMinimisedMapIsHiddenUntilItsGroupMenuItemShowsIt) {
    const struct {
        int map;
        const char* item;
        Shape shape;
        int markers;
    } maps[] = {{1, "sku(1)", Sized(15855, 9825), Map1Markers}, {2, "sku(2)", Sized(7050, 5115), Map2Markers}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.item);
        const QString name = QStringLiteral("frm_Mapa_%1").arg(m.map);
        Child(name)->showMinimized();
        Settle();
        ASSERT_NE(Child(name), nullptr);
        EXPECT_FALSE(Child(name)->isVisible()) << "left in the area minimised";
        EXPECT_TRUE(st.forms.IsFormLoaded(name));
        // The marker refresh shows only a map it had to open again.
        RunCycle();
        EXPECT_FALSE(Child(name)->isVisible()) << "shown again by a cycle";
        Trigger(m.item);
        ExpectWindow(name, m.shape);
        EXPECT_EQ(VisibleMarkers(m.map), m.markers);
    }
}

// The demonstration station whose ZOLT.INI keeps map 1 minimised.
class StationWithMinimisedMap : public StationWindows {
protected:
    void PrepareStation() override {
        const char* lines[] = {"[FRM_hlavni WINDOWSTATE]", " 0 ", "[FRM_hlavni TOP]", " 0 ",
                               "[FRM_hlavni LEFT]", " 0 ", "[FRM_hlavni WIDTH]", " 28500 ",
                               "[FRM_hlavni HEIGHT]", " 17250 ", "[FRM_bargraf WINDOWSTATE]", " 0 ",
                               "[FRM_mapa_1 WINDOWSTATE]", " 1 ", "[FRM_mapa_2 WINDOWSTATE]", " 0 ",
                               "[FRM_hlavni ARRANGE]", " 0 "};
        QByteArray ini;
        for (const char* line : lines) ini += QByteArray(line) + "\r\n";
        ts.WriteFile("ZOLT.INI", ini);
    }
};

TEST_F(StationWithMinimisedMap, TheMapRestoredMinimisedIsHiddenUntilItsGroupMenuItemShowsIt) {
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
    QMdiSubWindow* map1 = Child(QStringLiteral("frm_Mapa_1"));
    ASSERT_NE(map1, nullptr);
    EXPECT_TRUE(map1->isMinimized());
    EXPECT_FALSE(map1->isVisible()) << "left in the area minimised";
    ExpectWindow(QStringLiteral("frm_Mapa_2"), Sized(7050, 5115));
    ExpectWindow(QStringLiteral("frm_Bargraf"), Sized(10605, 8175));
    Trigger("sku(1)");
    ExpectMaps("after the group's menu item");
}

// The demonstration station whose first group has a name and no members; the second keeps
// its two probes.
class StationWithEmptyGroup : public StationWindows {
protected:
    void PrepareStation() override {
        ts.WriteFile("DIDU.SKU", "Are\xe1l\r\nareal.png\r\n 0 \r\n 13200 \r\n 8250 \r\nSklad a vr\xe1tnice\r\n"
                                 "areal.png\r\n 2 \r\n 2 \r\n 3500 \r\n 600 \r\n 1 \r\n 5300 \r\n 3400 \r\n"
                                 " 6750 \r\n 4050 \r\n");
        atFirstCycle = [this] {
            QMdiSubWindow* map1 = Child(QStringLiteral("frm_Mapa_1"));
            map1AtFirstCycle = !map1 ? "not open" : map1->isVisible() ? "shown" : "hidden";
        };
    }
    std::string map1AtFirstCycle = "no first cycle";
};

TEST_F(StationWithEmptyGroup, ItsMapHidesItselfAtOnceWheneverItIsShown) {
    // The start-up showed it before its panel check and the first cycle.
    EXPECT_EQ(map1AtFirstCycle, "hidden");
    QAction* item = main->Item(QStringLiteral("sku(1)"));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("1 Areál"));
    Trigger("sku(1)");
    ASSERT_NE(Child(QStringLiteral("frm_Mapa_1")), nullptr);
    EXPECT_FALSE(Child(QStringLiteral("frm_Mapa_1"))->isVisible()) << "shown by the menu item";
    RunCycle();
    EXPECT_FALSE(Child(QStringLiteral("frm_Mapa_1"))->isVisible());
    ExpectWindow(QStringLiteral("frm_Mapa_2"), Sized(7050, 5115));
    EXPECT_EQ(VisibleMarkers(2), Map2Markers);
}

// The station ended from its menu, which keeps the window states in ZOLT.INI, and started
// again on the same folder by a program of its own: a new station and main window with
// main()'s registrations.
class StationStartedAgain : public StationWindows {
protected:
    void EndFromTheMenuAndStartAgain() {
        ts.prompt.answers = {true};
        main->SetEndProgram([] {});
        Trigger("m115");
        ASSERT_TRUE(main->Ended());
        ASSERT_TRUE(QFile::exists(ts.File(QStringLiteral("ZOLT.INI"))));
        main.reset();
        Settle();
        again = std::make_unique<Station>(ts.dir.path(), ts.clock, ts.prompt);
        Station& st2 = *again;
        main = std::make_unique<MDI_hlavni>(st2, [&st2](int first) { RunDataCycle(st2, first); });
        RegisterWindowCommands(*main, st2);
        StartupSequence(st2, *main, [&st2](int first) { RunDataCycle(st2, first); }).Run();
        main->LongTimer1().SetEnabled(false);
        Settle();
    }
    std::unique_ptr<Station> again;
};

TEST_F(StationStartedAgain, TheBarGraphComesBackInTheStateItWasLeftInAtItsSize) {
    const struct {
        const char* name;
        bool minimised;
        const char* iniState;  // the bar graph's value line in ZOLT.INI
    } cases[] = {
        {"left shown", false, " 0 "},
        {"left put away", true, " 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMdiSubWindow* bars = Child(QStringLiteral("frm_Bargraf"));
        ASSERT_NE(bars, nullptr);
        if (c.minimised) bars->close();
        Settle();
        EndFromTheMenuAndStartAgain();
        const QList<QByteArray> ini = ts.ReadFile(QStringLiteral("ZOLT.INI")).split('\n');
        ASSERT_GE(ini.size(), 12);
        EXPECT_EQ(ini[11], QByteArray(c.iniState) + "\r");
        ASSERT_FALSE(again->status.WarningVisible()) << again->status.WarningText().toStdString();
        bars = Child(QStringLiteral("frm_Bargraf"));
        ASSERT_NE(bars, nullptr);
        if (c.minimised) {
            EXPECT_TRUE(bars->isMinimized());
            EXPECT_FALSE(bars->isVisible()) << "left in the area minimised";
            Trigger("mdata");
        }
        ExpectWindow(QStringLiteral("frm_Bargraf"), Sized(10605, 8175));
        ExpectMaps("after the start");
        Screen(QStringLiteral("started_again_%1").arg(c.minimised ? "away" : "shown"));
    }
}

}  // namespace
