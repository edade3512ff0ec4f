/*
 * GUI tests for the probe-groups MDI window. The fixture fills a temporary station with named
 * probes 1 to 8 and probe 12, a four-member group 1 with marker positions, and a group 2 whose
 * only member is probe 70, then opens the window through the main window's command. Each test
 * drives the window through child widgets found by object name and then checks the station's group
 * records, the written file and the map windows. Posted deferred deletes are flushed after "Ok" or
 * close so that the window's disappearance can be asserted.
 */
#include "app/ui/WindowCommands.h"
#include "setup/ui/frm_skupiny.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/TempStation.h"
#include "support/ScreenContent.h"
#include "support/TwipsToPixels.h"
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testtwips::Px;

struct GroupsFixture : ::testing::Test {
    // Declared before st and main, so the station exists when the reference binds and when the
    // main window is built with it.
    TempStation ts;
    Station& st = *ts.station;
    // The int callback is ignored here.
    MDI_hlavni main{st, [](int) {}};

    GroupsFixture() {
        // Must run before RunCommand, or "frm_skupiny" would not resolve to a window.
        RegisterWindowCommands(main, st);
        const char* names[] = {"Brána sever", "Sklad B", "Komín - kanál 1", "Komín - kanál 2",
                               "Aerosoly hala", "Vrátnice", "Meteo stožár", "Odběr vzduchu"};
        // Probe slots are indexed from 1, so names[p - 1] maps name 0 to probe 1. Probes 9 to 11
        // keep no name.
        for (int p = 1; p <= 8; ++p) st.probes[p].Name = QString::fromUtf8(names[p - 1]);
        st.probes[12].Name = QStringLiteral("Laboratoř");
        GroupRecord& g = st.groups[1];
        g.Name = QString::fromUtf8("Areál");
        g.MapFile = "mapa1.bmp";
        g.MemberCount = 4;
        const int members[] = {1, 2, 6, 12};
        for (int k = 1; k <= 4; ++k) {
            // Each member is {probe, X, Y, place}. For example, k = 3 gives probe 6 at (300, 30)
            // in place 3; the removal test relies on these positions.
            g.Members[size_t(k)] = {qint16(members[k - 1]), 100 * k, 10 * k, qint16(k)};
        }
        st.groups[2].Name = "Okolí";
        st.groups[2].MemberCount = 1;
        // Probe 70 has no name, so the window must still list it, as "70 : ".
        st.groups[2].Members[1].ProbeNumber = 70;  // from a damaged file
        main.show();
        main.resize(1100, 700);
        main.RunCommand(QStringLiteral("frm_skupiny"));
        // Lets the new sub-window show and lay out before the tests query it.
        QCoreApplication::processEvents();
    }
    frm_skupiny* Window() { return main.MdiArea()->findChild<frm_skupiny*>(); }
    template <class T = QWidget>
    T* Find(const char* name) {
        // Controls are named like "List1(1)", with the index choosing the group tab or the button.
        T* found = Window()->findChild<T*>(QLatin1String(name));
        // On failure the message carries the missing name.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Returns item texts in list order.
    QStringList Entries(const char* list) {
        QStringList texts;
        auto* w = Find<QListWidget>(list);
        for (int i = 0; i < w->count(); ++i) texts << w->item(i)->text();
        return texts;
    }
};

TEST_F(GroupsFixture, OpensWithTheGroupsListsAndTabs) {
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->windowTitle(), "Skupiny sond");
    // Expected geometry is given in twips and converted with Px, so it follows the screen's DPI.
    EXPECT_EQ(Window()->size(), QSize(Px(9630), Px(6120)));
    auto* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    EXPECT_EQ(sub->pos(), QPoint(Px(10), Px(10)));
    // The full probe list pads the number to two characters (" 1"), while the group's member list
    // does not.
    EXPECT_EQ(Entries("List1(0)").first(), QString::fromUtf8(" 1 : Brána sever"));
    EXPECT_EQ(Entries("List1(0)").last(), QString::fromUtf8("12 : Laboratoř"));
    EXPECT_EQ(Entries("List1(1)"), (QStringList{QString::fromUtf8("1 : Brána sever"), "2 : Sklad B",
                                                QString::fromUtf8("6 : Vrátnice"),
                                                QString::fromUtf8("12 : Laboratoř")}));
    EXPECT_TRUE(Find("List1(1)")->isVisible());
    EXPECT_FALSE(Find("List1(2)")->isVisible());
    // Tab index 1 shows group 2's list and name field and hides group 1's.
    Find<QTabBar>("TabStrip1")->setCurrentIndex(1);
    EXPECT_TRUE(Find("List1(2)")->isVisible());
    EXPECT_TRUE(Find("Text1(2)")->isVisible());
    EXPECT_FALSE(Find("Text1(1)")->isVisible());
    EXPECT_EQ(Entries("List1(2)"), QStringList{"70 : "});
    EXPECT_EQ(Find<QLineEdit>("Text1(2)")->text(), QString::fromUtf8("Okolí"));
}

TEST_F(GroupsFixture, MarkerPlacesStayAfterRemovingAMiddleMember) {
    auto* members = Find<QListWidget>("List1(1)");
    // Row 1 is the second member, place 2.
    members->setCurrentRow(1);  // "2 : Sklad B"
    QTest::mouseClick(Find("MyButton1(1)"), Qt::LeftButton);
    EXPECT_EQ(members->count(), 3);
    // After removal the selection falls back to the first row.
    EXPECT_EQ(members->currentRow(), 0);
    // Add the selected probe, "Komín - kanál 1", at the end.
    auto* all = Find<QListWidget>("List1(0)");
    // Row 2 of the full list is probe 3.
    all->setCurrentRow(2);
    QTest::mouseClick(Find("MyButton1(0)"), Qt::LeftButton);
    Find<QLineEdit>("Text1(1)")->setText("Areál 2");
    // Both maps open, as the start-up leaves them: "Ok" closes and opens them again.
    for (int map : {1, 2}) main.ShowMap(map);
    QTest::mouseClick(Find("Command1(0)"), Qt::LeftButton);
    // Without this flush the closed groups window and the old map windows would still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const GroupRecord& g = st.groups[1];
    ASSERT_EQ(g.MemberCount, 4);
    const struct {
        int probe, x, y;
    } expected[] = {{1, 100, 10}, {6, 300, 30}, {12, 400, 40}, {3, 0, 0}};  // the added one takes its place's position
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.Members[size_t(k)].ProbeNumber, expected[k - 1].probe);
        EXPECT_EQ(g.Members[size_t(k)].X, expected[k - 1].x);
        EXPECT_EQ(g.Members[size_t(k)].Y, expected[k - 1].y);
    }
    EXPECT_EQ(g.Name, "Areál 2");
    // Confirming writes the groups file into the station folder.
    EXPECT_TRUE(QFile::exists(ts.File("DIDU.SKU")));
    // The maps show the stored groups, every marker there also once the closed windows are
    // gone; map 1 opened last, in front.
    QMdiSubWindow* map1 = nullptr;
    for (QMdiSubWindow* w : main.MdiArea()->subWindowList())
        if (w->widget()->objectName() == QLatin1String("frm_Mapa_1")) map1 = w;
    ASSERT_NE(map1, nullptr);
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), map1);
    EXPECT_TRUE(st.displays.Maps[1].Open);
    EXPECT_EQ(st.displays.Maps[1].Markers.size(), 4u);
    EXPECT_EQ(st.displays.Maps[2].Markers.size(), 1u);
    // Markers are child widgets named "so(n)". There is one per member of group 1.
    EXPECT_EQ(map1->widget()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^so\\(\\d+\\)$"))).size(), 4);
    EXPECT_EQ(main.MdiArea()->findChild<frm_skupiny*>(), nullptr);
}

// Command1(1) closes without storing, so the emptied member list must not reach the station.
TEST_F(GroupsFixture, CloseLeavesTheGroupsAndAFailedWriteKeepsTheWindow) {
    QTest::mouseClick(Find("MyButton1(2)"), Qt::LeftButton);  // remove all
    EXPECT_EQ(Find<QListWidget>("List1(1)")->count(), 0);
    QTest::mouseClick(Find("Command1(1)"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(st.groups[1].MemberCount, 4);
    EXPECT_EQ(st.groups[1].Members[2].ProbeNumber, 2);

    main.RunCommand(QStringLiteral("frm_skupiny"));
    // A folder occupying the file's name makes the write fail.
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("DIDU.SKU"));
    QTest::mouseClick(Find("MyButton1(3)"), Qt::LeftButton);  // add all
    QTest::mouseClick(Find("Command1(0)"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    // The failure is reported through the station's prompt, which records the text it was asked to
    // show.
    EXPECT_TRUE(ts.prompt.asked.back().startsWith(QString::fromUtf8("Varování|"))) << ts.prompt.asked.back().toStdString();
    // The window stays open with the unsaved "add all" result of 13 entries.
    EXPECT_EQ(Find<QListWidget>("List1(1)")->count(), 13);
    // Group 1 in the station is left as it was before the failed save.
    EXPECT_EQ(st.groups[1].MemberCount, 4);
}

TEST_F(GroupsFixture, RendersFilledWithRealisticData) {
    // The screenshot goes to a "screens" folder beside the test binary's folder.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    QDir().mkpath(folder);
    const QImage image = Window()->grab().toImage();
    EXPECT_EQ(image.size(), QSize(Px(9630), Px(6120)));
    EXPECT_TRUE(image.save(folder + QStringLiteral("/frm_skupiny.png")));
    // Also checks that every control of the window is shown.
    screen::ExpectControlsShown(Window());
}

}  // namespace
