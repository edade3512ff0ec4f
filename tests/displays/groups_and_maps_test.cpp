/*
 * Tests reading and writing the group file DIDU.SKU through LoadSaveGroups, and the map logic in
 * maps:: that places, scales, drags and reports the markers. FakeMaps acts as the station's map
 * window host while it lives: asked to open a map, it calls maps::OpenMap and then lays the form
 * out at an inner size in twips chosen per map. Each test fills group records with SetGroup. It
 * then either writes and reads the file back, or drives press, drag and release calls, and checks
 * both the marker model and the stored member coordinates. MapTest keeps the last file contents so
 * FileWrites can tell whether a call rewrote the file.
 */
#include "displays/Groups.h"
#include "displays/MapWindows.h"
#include "displays/SituationMaps.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Map windows without a screen: a window opened at a given inner size (twips).
class FakeMaps : public MapWindows {
public:
    // Registering as MapHost lets station code that needs a map's size reach EnsureMapOpen; the
    // destructor clears it so the station keeps no pointer to a destroyed host.
    explicit FakeMaps(Station& st) : st_(st) { st.displays.MapHost = this; }
    ~FakeMaps() override { st_.displays.MapHost = nullptr; }
    // A map already marked Open returns at once, so opened[] counts only real openings. A new map
    // is sized to this host's width and height for that map, and LayoutMapForm then places its
    // markers.
    void EnsureMapOpen(int map) override {
        if (st_.displays.Maps[size_t(map)].Open) return;
        ++opened[map];
        maps::OpenMap(st_, map);
        Resize(map, width[map], height[map]);
    }
    // Changing the inner size and laying the form out again is the path by which markers are
    // rescaled from the group's reference size to the window.
    void Resize(int map, double w, double h) {
        MapModel& m = st_.displays.Maps[size_t(map)];
        m.InnerWidth = w;
        m.InnerHeight = h;
        maps::LayoutMapForm(st_, map);
    }
    // Inner sizes in twips, indexed by map number 1 or 2; entry 0 is unused.
    std::array<double, 3> width{0, 15600, 6900};
    std::array<double, 3> height{0, 9300, 4500};
    // How many times EnsureMapOpen actually opened each map.
    std::array<int, 3> opened{};

private:
    Station& st_;
};

// An empty result, when the test data file cannot be opened, fails the first test's ASSERT_FALSE
// on isEmpty.
QByteArray Golden() {
    QFile f(QStringLiteral(ZOLT_TEST_DATA "/displays/DIDU.SKU"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members go into slots 1 upwards, matching the 1-based Members[k] checks below. A reference size
// of 0 is used where coordinates are meant to be taken as window twips already.
void SetGroup(Station& st, int g, std::initializer_list<GroupMember> members, int refW = 0, int refH = 0) {
    GroupRecord& r = st.groups[g];
    r.Name = QStringLiteral("Skupina %1").arg(g);
    r.MemberCount = std::int16_t(members.size());
    int k = 1;
    for (const GroupMember& m : members) r.Members[size_t(k++)] = m;
    r.RefWidth = refW;
    r.RefHeight = refH;
}

// Mode 0 reads and mode 1 writes. The written file must match the golden bytes, negative
// coordinate and accented names included, after the original is deleted.
TEST(GroupsFile, AGoldenFileReadsAndWritesBackByteForByte) {
    TempStation ts;
    const QByteArray golden = Golden();
    ASSERT_FALSE(golden.isEmpty());
    ts.WriteFile("DIDU.SKU", golden);
    // An empty string means success; any other text is the error.
    ASSERT_EQ(LoadSaveGroups(*ts.station, 0), "");
    const GroupTable& g = ts.station->groups;
    EXPECT_EQ(g[1].Name, "Hala reaktoru – sever");
    EXPECT_EQ(g[1].MapFile, "Mapy\\Hala.bmp");
    EXPECT_EQ(g[1].Members[2].X, -40);
    EXPECT_EQ(g[1].Members[2].Y, 1500);
    EXPECT_EQ(g[2].Name, "Čerpací stanice");
    EXPECT_EQ(g.MenuCaption[2], "2 Čerpací stanice");
    QFile::remove(ts.File("DIDU.SKU"));
    // With no FakeMaps registered there is no map to ask for a size, so the reference sizes as
    // read are written back unchanged.
    ASSERT_EQ(LoadSaveGroups(*ts.station, 1), "");  // no map windows: the sizes held
    EXPECT_EQ(ts.ReadFile("DIDU.SKU"), golden);
}

// The file text gives, for each group, a name line, a picture line, a member count, then a probe
// number, X and Y for each member, then the reference width and height. Each case states the error
// expected and what group 1 and the menu hold afterwards.
TEST(GroupsFile, EdgeCasesOfReading) {
    struct Case {
        const char* what;
        QByteArray file;
        bool error;
        QString name1;
        int count1;
        int x1;
        QString caption1, caption2;
        bool enabled1;
    } cases[] = {
        {"empty file of an earlier start", "", false, "", 0, 0, "", "", false},
        {"name, no members", "A\r\nm.bmp\r\n 0 \r\n 0 \r\n 0 \r\nB\r\n\r\n 0 \r\n 0 \r\n 0 \r\n", false, "A", 0, 0,
         "1 A", "2 B", false},
        {"blanks round a number", "A\r\nm\r\n 1 \r\n 3 \r\n  1500  \r\n 1 \r\n 0 \r\n 0 \r\n", true, "A", 1, 1500,
         "1 A", "", true},
        {"halves to even, down", "A\r\nm\r\n 1 \r\n 3 \r\n12.5\r\n 1 \r\n 0 \r\n 0 \r\n", true, "A", 1, 12, "1 A", "", true},
        {"halves to even, up", "A\r\nm\r\n 1 \r\n 3 \r\n13.5\r\n 1 \r\n 0 \r\n 0 \r\n", true, "A", 1, 14, "1 A", "", true},
        {"65 members stop at once", "A\r\nm\r\n 65 \r\n 1 \r\n", true, "A", 0, 0, "", "", false},
        {"a member line missing", "A\r\nm\r\n 2 \r\n 3 \r\n 10 \r\n 20 \r\n 4 \r\n", true, "A", 2, 10, "", "", false},
        {"a number too large", "A\r\nm\r\n 1 \r\n 3 \r\n 99999999999 \r\n", true, "A", 1, 0, "", "", false},
    };
    // A fresh station per case, so values read in one case cannot show up in the next.
    for (const Case& c : cases) {
        TempStation ts;
        ts.WriteFile("DIDU.SKU", c.file);
        const QString error = LoadSaveGroups(*ts.station, 0);
        const GroupTable& g = ts.station->groups;
        EXPECT_EQ(!error.isEmpty(), c.error) << c.what << " " << error.toStdString();
        // Every error text begins with the file name.
        if (!error.isEmpty()) EXPECT_TRUE(error.startsWith("DIDU.SKU")) << c.what;
        EXPECT_EQ(g[1].Name, c.name1) << c.what;
        EXPECT_EQ(g[1].MemberCount, c.count1) << c.what;
        EXPECT_EQ(g[1].Members[1].X, c.x1) << c.what;
        EXPECT_EQ(g.MenuCaption[1], c.caption1) << c.what;
        EXPECT_EQ(g.MenuCaption[2], c.caption2) << c.what;
        EXPECT_EQ(g.MenuEnabled[1], c.enabled1) << c.what;
    }
}

// The file is found under a lower-case name and rewritten under that same name; no upper-case copy
// appears.
TEST(GroupsFile, IsFoundWhateverItsLetterCase) {
    TempStation ts;
    ts.WriteFile("didu.sku", Golden());
    ASSERT_EQ(LoadSaveGroups(*ts.station, 0), "");
    EXPECT_EQ(ts.station->groups[1].MemberCount, 3);
    ASSERT_EQ(LoadSaveGroups(*ts.station, 1), "");
    EXPECT_EQ(ts.ReadFile("didu.sku"), Golden());
    EXPECT_FALSE(QFile::exists(ts.File("DIDU.SKU")));
}

// Writing asks each map for its size (opening it), rescales members from the old reference to that
// size and stores the size as the new reference. Group 1 goes from 10000 x 4000 to 20000 x 8000, a
// factor of 2 both ways: 5000, 2000 become 10000, 4000 and 7, 3 become 14, 6. Group 2 has
// reference 0, so its 100 is kept and 6000 becomes its reference width.
TEST(GroupsFile, AWriteTakesEachMapsSizeAndKeepsEveryMarkerInPlace) {
    TempStation ts;
    Station& st = *ts.station;
    SetGroup(st, 1, {{3, 5000, 2000, 0}, {4, 7, 3, 0}}, 10000, 4000);
    SetGroup(st, 2, {{5, 100, 100, 0}}, 0, 0);
    FakeMaps host(st);
    host.width = {0, 20000, 6000};
    host.height = {0, 8000, 3000};
    ASSERT_EQ(LoadSaveGroups(st, 1), "");
    EXPECT_EQ(host.opened[1], 1);  // asking a map for its size creates it
    EXPECT_EQ(host.opened[2], 1);
    const GroupRecord& g1 = st.groups[1];
    EXPECT_EQ(g1.RefWidth, 20000);
    EXPECT_EQ(g1.Members[1].X, 10000);
    EXPECT_EQ(g1.Members[1].Y, 4000);
    EXPECT_EQ(g1.Members[2].X, 14);   // 7 x 2
    EXPECT_EQ(g1.Members[2].Y, 6);
    EXPECT_EQ(st.groups[2].Members[1].X, 100);  // held size 0: already in window twips
    EXPECT_EQ(st.groups[2].RefWidth, 6000);

    // A minimised map keeps its reference size.
    st.displays.Maps[1].Minimized = true;
    // The map's size is changed as well, so an unchanged RefWidth shows the minimised map was not
    // asked.
    host.width[1] = 1000;
    st.displays.Maps[1].InnerWidth = 1000;
    ASSERT_EQ(LoadSaveGroups(st, 1), "");
    EXPECT_EQ(st.groups[1].RefWidth, 20000);
    EXPECT_EQ(st.groups[1].Members[1].X, 10000);
}

// Map 1 writes on a release even without a move. The stored coordinates must match the reference
// size written with them: reloaded in another station at the same 20000 wide window, the marker
// stands again at 10000 (5000 scaled by 20000 / 10000).
TEST(GroupsFile, AReleaseWithoutMovingLeavesTheMarkerWhereItStood) {
    TempStation ts;
    Station& st = *ts.station;
    SetGroup(st, 1, {{3, 5000, 1000, 0}}, 10000, 5000);
    FakeMaps host(st);
    host.width[1] = 20000;
    host.height[1] = 5000;
    host.EnsureMapOpen(1);
    EXPECT_DOUBLE_EQ(st.displays.Maps[1].Markers[0].Left, 10000);
    maps::PressMarker(st, 1, 1, 100, 100, Qt::LeftButton);
    maps::ReleaseMarker(st, 1, 1);

    TempStation other;
    other.WriteFile("DIDU.SKU", ts.ReadFile("DIDU.SKU"));
    ASSERT_EQ(LoadSaveGroups(*other.station, 0), "");
    FakeMaps otherHost(*other.station);
    otherHost.width[1] = 20000;
    otherHost.height[1] = 5000;
    otherHost.EnsureMapOpen(1);
    EXPECT_DOUBLE_EQ(other.station->displays.Maps[1].Markers[0].Left, 10000);
    EXPECT_EQ(other.station->groups[1].Members[1].X, 10000);
}

// A failed write does not stop the drag. Member X starts at 0 and the grab is at 0, so the move to
// 300 gives 300.
TEST(GroupsFile, AnUnwritableFileGoesToPanelOneAndTheDragGoesOn) {
    TempStation ts;
    Station& st = *ts.station;
    SetGroup(st, 2, {{3, 0, 0, 0}}, 0, 0);
    FakeMaps host(st);
    host.EnsureMapOpen(2);
    // A folder named like the file makes the write fail, because the file cannot replace it.
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("DIDU.SKU"));  // nothing can replace a folder
    st.displays.MarkerDragEnabled = true;
    maps::PressMarker(st, 2, 1, 0, 0, Qt::LeftButton);
    maps::DragMarker(st, 2, 1, 300, 150);
    EXPECT_TRUE(st.status.PanelText(1).startsWith("DIDU.SKU")) << st.status.PanelText(1).toStdString();
    EXPECT_EQ(st.groups[2].Members[1].X, 300);
    EXPECT_DOUBLE_EQ(st.displays.Maps[2].Markers[0].Left, 300);
}

class MapTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so ts exists before st binds to its station and
    // before host registers on it.
    MapTest() : st(*ts.station), host(st) {}
    void Write() { ASSERT_EQ(LoadSaveGroups(st, 1), ""); }
    const MapMarker& Marker(int n, int k) { return st.displays.Maps[size_t(n)].Markers[size_t(k - 1)]; }
    // Returns only 1 or 0: several writes between two calls count as one, and a rewrite with the
    // same bytes counts as none.
    int FileWrites() {
        // Each write replaces the file: its modification is seen as a changed content.
        const QByteArray now = ts.ReadFile("DIDU.SKU");
        const bool changed = now != lastFile;
        lastFile = now;
        return changed ? 1 : 0;
    }
    TempStation ts;
    Station& st;
    FakeMaps host;
    QByteArray lastFile;
};

// Left = X x inner width / reference width: 5000 x 20000 / 10000 = 10000 and 1000 x 4000 / 8000 =
// 500. A reference of 0 keeps X as it is.
TEST_F(MapTest, MarkersScaleFromTheReferenceSizeToTheWindow) {
    struct Case {
        int refW, x;
        double innerW;
        double left;
    } cases[] = {{10000, 5000, 20000, 10000}, {10000, 5000, 10000, 5000}, {8000, 1000, 4000, 500},
                 {0, 700, 20000, 700}};
    for (const Case& c : cases) {
        SetGroup(st, 1, {{3, c.x, 0, 0}}, c.refW, 1000);
        maps::OpenMap(st, 1);
        st.displays.Maps[1].Open = true;
        host.Resize(1, c.innerW, 1000);
        EXPECT_DOUBLE_EQ(Marker(1, 1).Left, c.left) << c.refW << " " << c.x;
        // Number box centred, value box a quarter down, as a resize places them.
        EXPECT_FLOAT_EQ(float(Marker(1, 1).NumberLeft), float(c.left + 160 - 120));
        EXPECT_FLOAT_EQ(float(Marker(1, 1).NumberTop), float(std::fabs(80 - 120.0)));
    }
}

// A group without members leaves its map hidden, and so does a minimised map once it is laid out
// again.
TEST_F(MapTest, AnEmptyOrMinimisedMapHidesItself) {
    SetGroup(st, 1, {}, 0, 0);
    host.EnsureMapOpen(1);
    EXPECT_TRUE(st.displays.Maps[1].Hidden);
    SetGroup(st, 2, {{1, 0, 0, 0}});
    host.EnsureMapOpen(2);
    EXPECT_FALSE(st.displays.Maps[2].Hidden);
    st.displays.Maps[2].Minimized = true;
    maps::LayoutMapForm(st, 2);
    EXPECT_TRUE(st.displays.Maps[2].Hidden);
}

// A double click on the picture asks a question only at level 1 with the information window
// closed, and resets only after a yes. Marker k then goes to (k - 1) x step on both axes, with a
// step of 320 on map 1 and 160 on map 2. In every other case the markers stay at 900.
TEST_F(MapTest, ResetPutsMarkersOnADiagonalOnlyAtLevelOneWithTheInfoWindowClosed) {
    struct Case {
        int level;
        bool infoOpen;
        bool yes;
        bool asked, reset;
    } cases[] = {{1, false, true, true, true},  {1, false, false, true, false}, {2, false, true, false, false},
                 {3, false, true, false, false}, {1, true, true, false, false}};
    for (const Case& c : cases) {
        // Each case rebuilds both maps closed and reopens them with window size equal to reference
        // size, so all markers start unscaled at 900.
        for (int n : {1, 2}) {
            SetGroup(st, n, {{1, 900, 900, 0}, {2, 900, 900, 0}, {3, 900, 900, 0}}, 15000, 9000);
            st.displays.Maps[size_t(n)].Open = false;
            host.width[size_t(n)] = 15000;
            host.height[size_t(n)] = 9000;
            host.EnsureMapOpen(n);
        }
        st.AccessLevel = c.level;
        st.displays.Info.Open = c.infoOpen;
        for (int n : {1, 2}) {
            ts.prompt.asked.clear();
            ts.prompt.answers = {c.yes};
            maps::DoubleClickPicture(st, n);
            EXPECT_EQ(ts.prompt.asked.size(), c.asked ? 1 : 0) << c.level << c.infoOpen;
            const double step = n == 1 ? 320 : 160;
            for (int k = 1; k <= 3; ++k) {
                const double expected = c.reset ? (k - 1) * step : 900;
                EXPECT_DOUBLE_EQ(Marker(n, k).Left, expected) << "map " << n << " marker " << k;
                EXPECT_EQ(st.groups[n].Members[size_t(k)].Y, int(expected)) << "map " << n;
            }
        }
        // The next case's setup must not see the window left open by this one.
        st.displays.Info.Open = false;
    }
}

// Dragging needs MarkerDragEnabled. Map 1 writes only on release, map 2 on every drag step, so map
// 2's release adds nothing new.
TEST_F(MapTest, DraggingNeedsTheCheckBoxAndMapsWriteAtTheirOwnMoments) {
    SetGroup(st, 1, {{4, 1000, 1000, 0}}, 15600, 9300);
    SetGroup(st, 2, {{4, 500, 500, 0}}, 6900, 4500);
    host.EnsureMapOpen(1);
    host.EnsureMapOpen(2);
    Write();
    // Takes the current file as the baseline for later FileWrites calls.
    FileWrites();

    // Without "Poloha myší" a marker does not move, but a release on map 1 writes.
    maps::PressMarker(st, 1, 1, 50, 50, Qt::LeftButton);
    maps::DragMarker(st, 1, 1, 250, 80);
    EXPECT_DOUBLE_EQ(Marker(1, 1).Left, 1000);
    EXPECT_EQ(FileWrites(), 0);

    st.displays.MarkerDragEnabled = true;
    st.displays.Info.Open = true;
    // The earlier press stands, so the offset is 200, 30: 1000, 1000 becomes 1200, 1030, and the
    // information window shows the new X.
    maps::DragMarker(st, 1, 1, 250, 80);  // grabbed at 50, 50
    EXPECT_DOUBLE_EQ(Marker(1, 1).Left, 1200);
    EXPECT_DOUBLE_EQ(Marker(1, 1).Top, 1030);
    EXPECT_EQ(st.displays.Info.Text2[0], "1200");
    EXPECT_EQ(st.groups[1].Members[1].X, 1200);
    EXPECT_EQ(FileWrites(), 0);  // map 1 writes on release
    maps::ReleaseMarker(st, 1, 1);
    EXPECT_FALSE(st.displays.MarkerDragActive);
    EXPECT_EQ(FileWrites(), 1);
    maps::DragMarker(st, 1, 1, 500, 500);  // released: no drag
    EXPECT_DOUBLE_EQ(Marker(1, 1).Left, 1200);

    maps::PressMarker(st, 2, 1, 0, 0, Qt::LeftButton);
    maps::DragMarker(st, 2, 1, 30, 0);
    EXPECT_EQ(FileWrites(), 1);  // map 2 writes every step
    // 500 plus the 30 of the drag.
    EXPECT_EQ(st.groups[2].Members[1].X, 530);
    maps::ReleaseMarker(st, 2, 1);
    EXPECT_EQ(FileWrites(), 0);
}

// A right press on a marker returns true, selects its probe and makes its map current. A left
// press on the number selects the probe but returns false.
TEST_F(MapTest, PressesPickTheProbeAndTheRightButtonAsksForTheMenu) {
    SetGroup(st, 2, {{7, 0, 0, 0}, {70, 400, 0, 0}});
    host.EnsureMapOpen(2);
    st.groups.CurrentMap = 1;
    EXPECT_TRUE(maps::PressMarker(st, 2, 1, 0, 0, Qt::RightButton));
    EXPECT_EQ(st.displays.SelectedProbe, 7);
    EXPECT_EQ(st.groups.CurrentMap, 2);
    st.displays.SelectedProbe = 0;
    EXPECT_FALSE(maps::PressNumber(st, 2, 1, Qt::LeftButton));
    EXPECT_EQ(st.displays.SelectedProbe, 7);

    // A member numbered outside the probe slots is shown but its clicks do nothing.
    EXPECT_EQ(Marker(2, 2).NumberText, "70");
    st.displays.SelectedProbe = 0;
    EXPECT_FALSE(maps::PressMarker(st, 2, 2, 0, 0, Qt::RightButton));
    EXPECT_FALSE(maps::PressNumber(st, 2, 2, Qt::RightButton));
    EXPECT_EQ(st.displays.SelectedProbe, 0);
    EXPECT_FALSE(st.displays.MarkerDragActive);
    EXPECT_EQ(maps::NumberToolTip(st, 2, 2), "");
}

TEST_F(MapTest, ToolTipsAndCaptionTellTheProbeAndThePlace) {
    st.probes[7].Name = "Vrátnice";
    st.probes[7].Unit = "uSv/h";
    BarRow row;
    row.ValueText = "0,125";
    st.displays.BarGraph.SetRow(7, row);
    SetGroup(st, 1, {{7, 0, 0, 0}});
    SetGroup(st, 2, {{7, 0, 0, 0}});
    host.EnsureMapOpen(1);
    host.EnsureMapOpen(2);
    // Map 1's tooltip adds the bar row's value and the unit; map 2's gives the name alone.
    EXPECT_EQ(maps::NumberToolTip(st, 1, 1), "Vrátnice H=0,125 uSv/h");
    EXPECT_EQ(maps::NumberToolTip(st, 2, 1), "Vrátnice");
    maps::MoveOverPicture(st, 2, 1500, 45);
    EXPECT_EQ(st.displays.Maps[2].Caption, "Skupina 2 - situační mapa    X = 1500  Y = 45");
}

// Stored picture names may use backslashes or slashes and any letter case, and resolve only to
// files inside the station folder. Parent steps, absolute paths and an empty name give an empty
// path.
TEST_F(MapTest, PicturesStayInTheStationFolderAndAProblemIsSaidOnce) {
    QDir(ts.dir.path()).mkdir("Mapy");
    ts.WriteFile("Mapy/HALA.BMP", "x");
    struct Case {
        const char* mapFile;
        QString path;
    } cases[] = {{"Mapy\\hala.bmp", ts.File("Mapy/HALA.BMP")},
                 {"mapy/Hala.Bmp", ts.File("Mapy/HALA.BMP")},
                 {"..\\..\\etc\\passwd", ""},
                 {"/etc/passwd", ""},
                 {"", ""}};
    for (const Case& c : cases) {
        st.groups[1].MapFile = c.mapFile;
        EXPECT_EQ(maps::PicturePath(st, 1), c.path) << c.mapFile;
    }
    maps::ReportPictureProblem(st, "a.bmp");
    EXPECT_TRUE(st.status.PanelText(1).contains("a.bmp"));
    st.status.SetPanelText(1, "");
    // The same picture is reported once: after the panel is cleared, a second report leaves it
    // empty.
    maps::ReportPictureProblem(st, "a.bmp");
    EXPECT_EQ(st.status.PanelText(1), "");
}

}  // namespace
