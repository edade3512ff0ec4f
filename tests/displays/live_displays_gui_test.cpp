/*
 * GUI tests of the main window's live displays driven by real data cycles: bar rows carried to two
 * situation maps, the information window that allows marker dragging, the full-screen site display
 * and the trend recorder. The fixture opens a simulated UDP line with a device that never answers
 * and sets four probes: two demonstration probes, one switched off and one on that line. It then
 * writes a two-group file over a drawn site plan, loads it and shows the main window with its
 * commands registered. Tests open windows through menu items named by key, find them by object
 * name and check texts, colours and saved screenshots against the station's models.
 */
#include "app/ui/WindowCommands.h"
#include "archive/ui/frm_Archiv.h"
#include "archive/ui/frm_Main.h"
#include "archive/ui/ChartComponent.h"
#include "common/Numbers.h"
#include "cycle/DataCycle.h"
#include "displays/Groups.h"
#include "displays/ui/DisplayWindows.h"
#include "displays/ui/frm_Bargraf.h"
#include "displays/ui/frm_DOLN.h"
#include "displays/ui/frm_Info.h"
#include "displays/ui/frm_Mapa.h"
#include "displays/ui/frm_prubeh.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimServer.h"
#include "support/PacedClock.h"
#include "support/ScreenContent.h"
#include "support/WidgetColours.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

// The live displays in the main window, fed by real cycles over demonstration probes, a
// switched-off probe and a silent device on a loopback UDP line.
namespace {

// Creates a screens folder next to the directory of ZOLT_BIN_PATH if it is missing, and returns
// its path.
QString ScreensFolder() {
    QDir dir = QFileInfo(QStringLiteral(ZOLT_BIN_PATH)).dir();  // build/src
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens"));
    return dir.filePath(QStringLiteral("screens"));
}

// Pending events are processed first so the grab holds the latest layout and paint.
void SaveScreen(QWidget* w, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(ScreensFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

using widgetcolours::Back;

// A site plan drawn for the tests: a fenced site with two buildings and a road.
QImage SitePlan(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // This background colour is what the map test counts to prove the plan lies under the markers.
    image.fill(QColor(214, 226, 196));
    QPainter p(&image);
    p.fillRect(0, h / 2 - 15, w, 30, QColor(170, 170, 170));
    p.fillRect(w / 10, h / 10, w / 3, h / 4, QColor(236, 226, 206));
    p.fillRect(w / 2, h * 6 / 10, w / 4, h / 4, QColor(236, 226, 206));
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.drawRect(8, 8, w - 16, h - 16);
    return image;
}

class LiveDisplays : public ::testing::Test {
protected:
    void SetUp() override {
        // Up to 200 ports from 20000 to 31999, spread by the process id, are tried until
        // addUdpLine returns a line.
        for (int i = 0; i < 200 && !line; ++i)
            line = server.addUdpLine(QStringLiteral("127.0.0.3"),
                                     quint16(20000 + (QCoreApplication::applicationPid() * 37 + i * 131) % 12000));
        ASSERT_NE(line, nullptr);
        // Address 9 is the address given to probe 4 below, so probe 4 is polled on this line and
        // never gets a reply.
        line->addDevice(std::make_unique<sim::ScriptedDevice>(9));  // never answers
        st.comm.LocalAddress = QStringLiteral("127.0.0.1");
        st.comm.LocalPort = 0;
        st.comm.AnswerTimeout = 200;
        const char* names[] = {"", "Vrátnice", "Sklad", "Hala", "Čerpadla"};
        for (int slot = 1; slot <= 4; ++slot) {
            ProbeRecord& p = st.probes[slot];
            p.Type = QStringLiteral("TRV3D");
            // Only slot 4 is routed to the UDP line; slot 3 is switched off.
            p.Address = std::int16_t(slot == 4 ? 9 : 1);
            p.Connection = slot == 4 ? QStringLiteral("127.0.0.3:%1").arg(line->port()) : QStringLiteral("RANDOM");
            p.Active = slot != 3;
            p.Name = QString::fromUtf8(names[slot]);
            p.Unit = QStringLiteral("uSv/h");
            p.RangeMin = 1;
            p.RangeMax = 10000;
            p.Alarm1 = 50;
            p.Alarm2 = 5000;
            p.Alarm3 = 6000;
            st.cycle.DemoFactor[size_t(slot)] = 1;
        }
        st.probes.ProbeCount = 4;
        SitePlan(1000, 620).save(dir.filePath("plan.png"));
        SitePlan(896, 519).save(dir.filePath("mapa.bmp"));
        QFile sku(dir.filePath("DIDU.SKU"));
        ASSERT_TRUE(sku.open(QIODevice::WriteOnly));
        // Group 1: every probe and one numbered outside the slots; group 2: two of them.
        sku.write("Are\xe1l\r\nplan.png\r\n 5 \r\n 1 \r\n 2000 \r\n 1500 \r\n 2 \r\n 8000 \r\n 1500 \r\n"
                  " 3 \r\n 2000 \r\n 6000 \r\n 4 \r\n 8000 \r\n 6000 \r\n 77 \r\n 12000 \r\n 7000 \r\n"
                  " 15600 \r\n 9300 \r\nSklad\r\nPLAN.PNG\r\n 2 \r\n 2 \r\n 1000 \r\n 1000 \r\n 3 \r\n"
                  " 3000 \r\n 2000 \r\n 6900 \r\n 4500 \r\n");
        sku.close();
        // Group 1 holds probes 1 to 4 and 77 with a 15600 x 9300 reference, group 2 holds probes 2
        // and 3 with 6900 x 4500. Group 2's picture name differs from the file only in letter
        // case.
        ASSERT_EQ(LoadSaveGroups(st, 0), "");
        window.resize(1400, 900);
        window.show();
        RegisterWindowCommands(window, st);
    }
    // Events are processed after the cycle so widgets show the new model state before the checks.
    void Cycle() {
        int first = 0;
        RunDataCycle(st, first);
        QApplication::processEvents();
    }
    // Returns the open map window showing map n, or null when there is none.
    frm_Mapa* Map(int n) {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (auto* map = qobject_cast<frm_Mapa*>(w->widget()); map && map->Map() == n) return map;
        return nullptr;
    }
    template <class T = QWidget>
    T* Child(QWidget* parent, const QString& name) {
        // A null parent gives null and a failed expectation instead of a crash.
        T* found = parent ? parent->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QWidget* TopLevel(const char* name) {
        // Only visible windows count, so a closed window awaiting deletion is not returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }

    sim::SimServer server;
    sim::SimUdpLine* line = nullptr;
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs};
    ScriptedPrompt prompt;
    // Station takes the folder, clock and prompt, so those members must be declared before it; the
    // main window is declared after the station and destroyed before it.
    Station st{dir.path(), clock, prompt};
    MDI_hlavni window{st, [this](int first) { RunDataCycle(st, first); }};
};

// The model of map 1 must announce a change while DIDU.AKT is still absent, so maps receive the
// rows before the file is written. Both rounds check it, the second with the maps already open.
TEST_F(LiveDisplays, EveryCycleCarriesTheRowsToBothMapsBeforeDiduAktIsWritten) {
    QStringList order;
    const auto diduAkt = [this] { return QFileInfo::exists(dir.filePath("DIDU.AKT")) ? "akt" : "none"; };
    QObject listening;
    QObject::connect(&st.displays.Maps[1], &MapModel::changed, &listening, [&] { order << QStringLiteral("map:") + diduAkt(); });
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Removing the file each round means its presence afterwards proves this cycle wrote it.
        QFile::remove(dir.filePath("DIDU.AKT"));
        order.clear();
        Cycle();
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(order.first(), "map:none");
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("DIDU.AKT")));
    }
    frm_Mapa* map1 = Map(1);
    frm_Mapa* map2 = Map(2);
    ASSERT_TRUE(map1 && map2);  // created by the cycle
    const BarGraphModel& rows = st.displays.BarGraph;
    EXPECT_EQ(Child<QLabel>(map1, "so_h(1)")->text(), rows.Row(1).ValueText + " uSv/h");
    EXPECT_EQ(Child<QLabel>(map1, "so_h(3)")->text(), "VYPNUTO");
    EXPECT_EQ(rows.Row(4).ValueText, "0.000");  // the silent device has not failed yet
    // Member 77 has no probe slot: it shows its number and "?".
    EXPECT_EQ(Child<QLabel>(map1, "so_c(5)")->text(), "77");
    EXPECT_EQ(Child<QLabel>(map1, "so_h(5)")->text(), "?");
    // Probe 2 is in both groups: the same colours on both maps.
    EXPECT_EQ(Back(Child(map1, "so(2)")), Back(Child(map2, "so(1)")));
    EXPECT_EQ(Back(Child(map2, "so(1)")), QColor(RedOf(rows.Row(2).ValueBack), GreenOf(rows.Row(2).ValueBack),
                                                  BlueOf(rows.Row(2).ValueBack)));
    EXPECT_EQ(Child<QLabel>(map2, "so_h(2)")->text(), "VYPNUTO");

    // Markers stand where the group puts them, scaled to the window.
    const double sx = map1->width() * 15.0 / 15600;
    EXPECT_NEAR(Child(map1, "so(2)")->x(), 8000 * sx / 15, 1.5);
    SaveScreen(map1->parentWidget(), "frm_Mapa_1");
    SaveScreen(map2->parentWidget(), "frm_Mapa_2");
    // The site plan under the markers, each marker in its probe's status colour with its value.
    for (frm_Mapa* map : {map1, map2}) {
        QWidget* frame = map->parentWidget();
        const QImage picture = frame->grab().toImage();
        EXPECT_GT(screen::PixelsOf(picture, screen::AreaOf(frame, map), QColor(214, 226, 196), 6),
                  map->width() * map->height() / 4);
        for (QWidget* marker : map->findChildren<QWidget*>(QRegularExpression("^so\\(\\d+\\)$"))) {
            if (!marker->isVisible()) continue;
            const QRect area = screen::AreaOf(frame, marker);
            EXPECT_GT(screen::PixelsOf(picture, area, Back(marker), 8), area.width() * area.height() / 4)
                << marker->objectName().toStdString();
        }
    }
    // An empty list means every named child is drawn on screen.
    EXPECT_EQ(screen::NotShown(map1, {"so_c(1)", "so_c(2)", "so_c(5)"}), QStringList());

    // A closed map returns with the next cycle, its markers at their stored places.
    const QPoint placed = Child(map1, "so(2)")->pos();
    map1->parentWidget()->close();
    QApplication::processEvents();
    // Deferred deletes are sent so the closed map is destroyed before Map(1) is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Map(1), nullptr);
    EXPECT_FALSE(st.forms.IsFormLoaded("frm_Mapa_1"));
    Cycle();
    ASSERT_NE(Map(1), nullptr);
    EXPECT_TRUE(Map(1)->parentWidget()->isVisible());
    // The reopened map places the marker from the stored group, at the same pixel as before.
    EXPECT_EQ(Child(Map(1), "so(2)")->pos(), placed);
}

// Without the information window's Check1 ticked, a press still selects the probe but the marker
// does not move. Once ticked, the drag moves the marker, shows its X in the window and, on map 2,
// writes the file with each step.
TEST_F(LiveDisplays, MarkersAreDraggedOnlyWhileTheInformationWindowAllowsIt) {
    Cycle();
    frm_Mapa* map2 = Map(2);
    ASSERT_NE(map2, nullptr);
    QWidget* so = Child(map2, "so(1)");
    const QPoint start = so->pos();

    QTest::mousePress(so, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(so, QPoint(25, 15));
    QTest::mouseRelease(so, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(so->pos(), start);  // "Poloha myší" not ticked
    EXPECT_EQ(st.displays.SelectedProbe, 2);

    // The "Data" menu's first command opens the information window for the probe.
    st.AccessLevel = 1;
    st.groups.CurrentMap = 2;
    window.Item("m21d")->trigger();
    QApplication::processEvents();
    QWidget* info = TopLevel("frm_Info");
    ASSERT_NE(info, nullptr);
    // Member 1 of group 2 is probe 2 and its stored X is 1000.
    EXPECT_EQ(Child<QLabel>(info, "Label1")->text(), "02/2");
    EXPECT_EQ(info->windowTitle(), "Stav : 02/2");
    EXPECT_EQ(Child<QLineEdit>(info, "Text2(0)")->text(), "1000");
    EXPECT_TRUE(info->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(info->size(), QSize(4755 / 15, 5565 / 15));
    QTest::mouseClick(Child<QCheckBox>(info, "Check1"), Qt::LeftButton);
    EXPECT_TRUE(st.displays.MarkerDragEnabled);
    EXPECT_FALSE(Child<QPushButton>(info, "Command2")->isEnabled());

    QTest::mousePress(so, Qt::LeftButton, {}, QPoint(5, 5));
    // The move is built by hand so it reports the left button as held, as a drag needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 15), so->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(so, &move);
    EXPECT_EQ(so->pos(), start + QPoint(20, 10));
    EXPECT_EQ(Child<QLineEdit>(info, "Text2(0)")->text(), QString::number(st.groups[2].Members[1].X));
    QTest::mouseRelease(so, Qt::LeftButton, {}, QPoint(25, 15));
    // Map 2 wrote the file with the drag step.
    QFile sku(dir.filePath("DIDU.SKU"));
    ASSERT_TRUE(sku.open(QIODevice::ReadOnly));
    // The new X must appear in the file as a number line padded with blanks, as in the group file
    // written in SetUp.
    EXPECT_TRUE(sku.readAll().contains(" " + QByteArray::number(st.groups[2].Members[1].X) + " \r\n"));
    SaveScreen(info, "frm_Info");
    screen::ExpectControlsShown(info);

    // A right press asks for the "Data" menu for that probe.
    QTest::mousePress(Child(map2, "so_c(2)"), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(st.displays.SelectedProbe, 3);
    EXPECT_TRUE(window.PopupMenu()->isVisible());
    window.PopupMenu()->hide();

    // Esc closes the window and stops dragging.
    QTest::keyClick(info, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(st.displays.MarkerDragEnabled);
    EXPECT_FALSE(st.forms.IsFormLoaded("frm_Info"));
    EXPECT_EQ(TopLevel("frm_Info"), nullptr);
}

// The site display is a top-level window outside the MDI area. Its labels follow the cycles, its
// controls stretch with its size and its fonts with its height, and after Esc no cycle touches its
// rows.
TEST_F(LiveDisplays, TheSiteDisplayOpensMaximisedFollowsTheCyclesAndStopsAfterEsc) {
    window.Item("mDOLN")->trigger();
    QApplication::processEvents();
    QWidget* doln = TopLevel("frm_DOLN");
    ASSERT_NE(doln, nullptr);
    EXPECT_TRUE(doln->isMaximized());
    EXPECT_EQ(doln->parentWidget(), nullptr);  // a window of its own
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(Child<QLabel>(doln, "Label1(0)")->text(), "NAZEV SONDY");  // five members, not twenty
    Cycle();
    EXPECT_EQ(Child<QLabel>(doln, "Label3(2)")->text(), "-");
    EXPECT_EQ(Child<QLabel>(doln, "Label3(0)")->text(), st.displays.BarGraph.Row(1).ValueText);
    // A row without a member keeps its first value, written with the point of every shown number.
    EXPECT_EQ(Child<QLabel>(doln, "Label3(19)")->text(), "0.000");

    // Everything stretches with the window, fonts with its height.
    doln->showNormal();
    // 13440 x 7785 twips at 15 per pixel is 896 x 519 pixels; doubling it must double positions,
    // heights and font size.
    doln->resize(13440 / 15, 7785 / 15);
    QApplication::processEvents();
    const QRect before = Child(doln, "Shape2(12)")->geometry();
    const double font = Child(doln, "Label3(1)")->font().pointSizeF();
    SaveScreen(doln, "frm_DOLN");
    screen::ExpectControlsShown(doln);
    EXPECT_EQ(screen::NotShown(doln, {"Label1(0)", "Label3(0)"}), QStringList());
    doln->resize(2 * 13440 / 15, 2 * 7785 / 15);
    QApplication::processEvents();
    const QRect after = Child(doln, "Shape2(12)")->geometry();
    EXPECT_NEAR(after.left(), 2 * before.left(), 2);
    EXPECT_NEAR(after.height(), 2 * before.height(), 2);
    EXPECT_NEAR(Child(doln, "Label3(1)")->font().pointSizeF(), 2 * font, 0.1);

    QTest::keyClick(doln, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(st.forms.IsFormLoaded("frm_DOLN"));
    // A value set by hand survives the next cycle only if the closed display is no longer fed.
    st.displays.SiteDisplay.Rows[0].ValueText = "po zavření";
    Cycle();
    EXPECT_EQ(st.displays.SiteDisplay.Rows[0].ValueText, "po zavření");
}

// Opening the trend window, checking its probe list and empty-chart axis, refusing to start
// without a probe, then recording three cycles. Ticking Check1 makes recording write lines, one
// per cycle, to PRUBEH/Prubeh_.TXT, and the chart draws each chosen probe in its colour. Stop
// keeps the points, the next start asks whether to go on, and closing stops recording.
TEST_F(LiveDisplays, TheTrendPlotsAndLogsOneLinePerCycle) {
    QDir(dir.path()).mkdir("PRUBEH");
    window.Item("mdatag")->trigger();
    QApplication::processEvents();
    auto* trendWindow = qobject_cast<frm_prubeh*>(TopLevel("frm_prubeh"));
    ASSERT_NE(trendWindow, nullptr);
    EXPECT_EQ(st.displays.Trend.PointCount, 1);
    auto* list = Child<QListWidget>(trendWindow, "seznam_p");
    // One entry per probe, ProbeCount being 4.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(2)->text(), " - 3\tHala");
    // Before its first point the time axis labels the present, not day zero of the day counts.
    auto* chart = Child<ChartComponent>(trendWindow, "graf_p");
    chart->replot();
    const QString today = clock.Now().toString(QStringLiteral("dd.MM.yy"));
    const QVector<QString> labels = chart->xAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) EXPECT_TRUE(label.endsWith(today)) << label.toStdString();

    // Start without a probe: the message, still stopped.
    QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(0)"), Qt::LeftButton);
    EXPECT_EQ(prompt.asked, QStringList({"Varování|Nemáte vybranou žádnou sondu !"}));
    EXPECT_EQ(prompt.IconOf("Nemáte vybranou"), Prompt::Icon::Critical);
    EXPECT_FALSE(st.displays.Trend.Recording);

    // Probes 1 and 3 are chosen; probe 3 is switched off.
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    QTest::mouseClick(Child<QCheckBox>(trendWindow, "Check1"), Qt::LeftButton);
    EXPECT_TRUE(Child<QLineEdit>(trendWindow, "Text1")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(0)"), Qt::LeftButton);
    EXPECT_TRUE(st.displays.Trend.Recording);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(trendWindow, "Command1(0)")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(trendWindow, "Command1(3)")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(trendWindow, "Command1(1)")->isEnabled());

    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        clock.Set(clock.Now().addMSecs(60'000));  // a minute apart, so the picture shows the lines
        Cycle();
        captions << st.displays.BarGraph.Row(1).ValueText + "|" + st.displays.BarGraph.Row(3).ValueText;
    }
    QFile log(dir.filePath("PRUBEH/Prubeh_.TXT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Splitting at '\n' leaves an empty part after the last line's end.
    ASSERT_EQ(lines.size(), 4);  // three lines and the end
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split('\t');
        ASSERT_EQ(cells.size(), 3);
        const QStringList shown = captions[i].split('|');
        // The logged value is the displayed text parsed and written with three decimals.
        EXPECT_EQ(cells[1], QString::number(numbers::ParseNumber(shown[0]), 'f', 3).toLatin1());
        EXPECT_EQ(cells[2], "0.000");  // "VYPNUTO"
    }
    EXPECT_EQ(st.displays.Trend.Series[0].V.size(), 3u);
    trendWindow->RenderChart();
    SaveScreen(trendWindow, "frm_prubeh");
    // The chart draws the lines of the chosen probes in their colours.
    {
        const QImage picture = trendWindow->grab().toImage();
        for (const TrendSeries& series : st.displays.Trend.Series)
            EXPECT_GT(screen::PixelsOf(picture, screen::AreaOf(trendWindow, chart),
                                       QColor(RedOf(series.Colour), GreenOf(series.Colour), BlueOf(series.Colour)), 30),
                      5)
                << series.Slot;
    }

    // Stop, then Start with the same probes asks whether to go on.
    QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(1)"), Qt::LeftButton);
    EXPECT_TRUE(list->isEnabled());
    prompt.asked.clear();
    prompt.answers = {true};
    QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(0)"), Qt::LeftButton);
    EXPECT_EQ(prompt.asked, QStringList({"Dotaz|Přejete si pokračovat v měření ?"}));
    EXPECT_EQ(st.displays.Trend.Series[0].V.size(), 3u);

    // The close box stops the recording.
    trendWindow->close();
    QApplication::processEvents();
    EXPECT_FALSE(st.displays.Trend.Recording);
    EXPECT_FALSE(st.forms.IsFormLoaded("frm_prubeh"));
}

// The recorder outlives its window: a window opened again shows its boxes as the recorder
// works, ticked or not, and the next recording does what they show.
TEST_F(LiveDisplays, TheTrendWindowOpenedAgainShowsWhatTheRecorderDoes) {
    // For each box, the edits it enables and the recorder setting behind it. Every box is set, the
    // window closed and opened again, and the new window must show the recorder's settings. A
    // recording cycle then writes a log line only in the ticked round.
    QDir(dir.path()).mkdir("PRUBEH");
    const TrendRecorder& r = st.displays.Trend;
    const struct {
        const char* box;
        std::vector<const char*> edits;  // enabled while the box is ticked
        std::function<bool()> recorderDoes;
    } boxes[] = {
        {"Check1", {"Text1"}, [&] { return r.Check1; }},
        {"Check2", {"Text2"}, [&] { return r.Check2; }},
        {"Check3", {"Text3(0)", "Text3(1)"}, [&] { return r.ManualScale; }},
        {"Check4", {}, [&] { return bool(st.archive.GraphLogScale); }},
    };
    const auto open = [&] {
        window.Item("mdatag")->trigger();
        QApplication::processEvents();
        return qobject_cast<frm_prubeh*>(TopLevel("frm_prubeh"));
    };
    const auto logLines = [&] {
        QFile log(dir.filePath("PRUBEH/Prubeh_.TXT"));
        // A missing log counts as zero lines.
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    frm_prubeh* trendWindow = open();
    ASSERT_NE(trendWindow, nullptr);
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        for (const auto& b : boxes) {
            auto* box = Child<QCheckBox>(trendWindow, b.box);
            // On the box itself: a short label ends before the middle of its row.
            if (box->isChecked() != ticked) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        trendWindow->close();
        QApplication::processEvents();
        // The closed window is destroyed before the next one opens, so open() finds only the new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        trendWindow = open();
        ASSERT_NE(trendWindow, nullptr);
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.box);
            EXPECT_EQ(b.recorderDoes(), ticked);
            EXPECT_EQ(Child<QCheckBox>(trendWindow, b.box)->isChecked(), ticked);
            for (const char* edit : b.edits) EXPECT_EQ(Child<QLineEdit>(trendWindow, edit)->isEnabled(), ticked) << edit;
        }
        // A recording cycle writes its line only when the box says so.
        Child<QListWidget>(trendWindow, "seznam_p")->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(0)"), Qt::LeftButton);
        ASSERT_TRUE(r.Recording);
        const qsizetype before = logLines();
        clock.Set(clock.Now().addMSecs(60'000));
        Cycle();
        EXPECT_EQ(logLines(), before + (ticked ? 1 : 0));
        // Stops recording so the next round starts from a stopped recorder.
        QTest::mouseClick(Child<QPushButton>(trendWindow, "Command1(1)"), Qt::LeftButton);
    }
}

}  // namespace

// The value-axis switch is shared with the archive chart: whatever changes it while the trend
// window stands stopped, the trend's box shows it, and a click on the box flips what it shows.
TEST_F(LiveDisplays, TheTrendsLogBoxFollowsTheArchiveChartsSwitch) {
    // The box follows the archive switch even while recording is stopped. LOG turns the switch on
    // and UP turns it off, a new query starts linear, and a click on the box flips the switch it
    // shows.
    window.Item("mdatag")->trigger();
    QApplication::processEvents();
    auto* trendWindow = qobject_cast<frm_prubeh*>(TopLevel("frm_prubeh"));
    ASSERT_NE(trendWindow, nullptr);
    ASSERT_FALSE(st.displays.Trend.Recording);
    auto* box = Child<QCheckBox>(trendWindow, "Check4");

    window.Item("march")->trigger();
    QApplication::processEvents();
    const auto subWidget = [&](const char* name) -> QWidget* {
        for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
            if (w->widget() && w->widget()->objectName() == QLatin1String(name)) return w->widget();
        return nullptr;
    };
    // The archive query window lives in the MDI area; ticking its first probe lets Command1 open
    // the archive chart.
    auto* query = qobject_cast<frm_Main*>(subWidget("frm_Main"));
    ASSERT_NE(query, nullptr);
    query->seznam->item(0)->setCheckState(Qt::Checked);
    const auto runQuery = [&] {
        QTest::mouseClick(query->Command1, Qt::LeftButton);
        QApplication::processEvents();
        auto* archive = qobject_cast<frm_Archiv*>(subWidget("frm_Archiv"));
        EXPECT_NE(archive, nullptr);
        return archive;
    };
    frm_Archiv* archive = runQuery();
    ASSERT_NE(archive, nullptr);
    // Toolbar actions are found by object name.
    const auto tool = [&](const char* key) { archive->Toolbar1->findChild<QAction*>(key)->trigger(); };

    tool("LOG");
    ASSERT_TRUE(st.archive.GraphLogScale);
    EXPECT_TRUE(box->isChecked());
    trendWindow->raise();
    SaveScreen(trendWindow, "frm_prubeh_after_archive_LOG");
    tool("UP");  // linear again
    EXPECT_FALSE(box->isChecked());
    tool("LOG");
    archive = runQuery();  // every query starts linear
    ASSERT_FALSE(st.archive.GraphLogScale);
    EXPECT_FALSE(box->isChecked());

    // Box and switch agree, so a click leaves them agreeing.
    tool("LOG");
    // The switch was on and the box ticked, so a click turns both off and a second click turns
    // both on.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_FALSE(st.archive.GraphLogScale);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(st.archive.GraphLogScale);
    EXPECT_TRUE(box->isChecked());
}
