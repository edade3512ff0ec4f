/*
 * Checks how live bar-graph readings reach the map markers, the site display and the probe info
 * window, and how the site layout scales with the window. Each RefreshTest fills groups with
 * Members, opens maps 1 and 2 and the site display, puts a row into the bar graph with SetRow,
 * then calls RefreshMapMarkers and RefreshSiteDisplay and reads the copied text and colours back.
 * InfoTest records the window names passed to the ReopenWindow and CloseWindow hooks, so the
 * service-button and closing paths can be checked without real forms.
 */
#include "displays/InfoWindow.h"
#include "displays/MarkerRefresh.h"
#include "displays/SiteDisplayLayout.h"
#include "displays/SituationMaps.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>

namespace {

// Builds a bar-graph row with only value text and colours set, so markers and site rows can only
// pick up these fields.
BarRow Row(const char* text, ColourValue back, ColourValue fore) {
    BarRow r;
    r.ValueText = QString::fromUtf8(text);
    r.ValueBack = back;
    r.ValueFore = fore;
    return r;
}

// Fills member entries from 1 upward with X, Y and the rest zero, and leaves entry 0 untouched;
// probe numbers are stored as given, so out-of-range members can be fed on purpose.
void Members(Station& st, int g, std::vector<int> probes) {
    GroupRecord& r = st.groups[g];
    r.Name = QStringLiteral("G%1").arg(g);
    r.MemberCount = std::int16_t(probes.size());
    for (size_t k = 0; k < probes.size(); ++k) r.Members[k + 1] = {std::int16_t(probes[k]), 0, 0, 0};
}

class RefreshTest : public ::testing::Test {
protected:
    // st binds into ts, which is declared first and so is built first.
    RefreshTest() : st(*ts.station) {
        // Every slot gets a unit, so a numeric marker text gains it, e.g. "0,125" becomes "0,125
        // uSv/h".
        for (int p = 1; p <= 64; ++p) st.probes[p].Unit = "uSv/h";
    }
    void OpenMaps() {
        for (int n : {1, 2}) maps::OpenMap(st, n);
    }
    // Turns the one-based member number k into the zero-based Markers index.
    const MapMarker& Marker(int n, int k) { return st.displays.Maps[size_t(n)].Markers[size_t(k - 1)]; }
    TempStation ts;
    Station& st;
};

TEST_F(RefreshTest, MarkersCopyTheRowsTextsAndColours) {
    // A numeric caption gets the unit on the marker and shows bare on the site display; "VYPNUTO"
    // gets no unit and shows "-" there; "ERROR" is treated like a number.
    struct Case {
        const char* caption;
        const char* markerText;
        const char* siteText;
    } cases[] = {{"0,125", "0,125 uSv/h", "0,125"}, {"VYPNUTO", "VYPNUTO", "-"}, {"ERROR", "ERROR uSv/h", "ERROR"}};
    for (const Case& c : cases) {
        // Groups, maps and the site display are rebuilt for each case, so nothing from the
        // previous case carries over.
        Members(st, 1, {9});
        Members(st, 2, {9});
        OpenMaps();
        OpenSiteDisplay(st);
        st.displays.BarGraph.SetRow(9, Row(c.caption, Rgb(255, 0, 0), Rgb(255, 255, 255)));
        RefreshMapMarkers(st);
        RefreshSiteDisplay(st);
        for (int n : {1, 2}) {  // a probe in both groups: both maps in the same refresh
            EXPECT_EQ(Marker(n, 1).ValueText, c.markerText) << c.caption;
            EXPECT_EQ(Marker(n, 1).Back, Rgb(255, 0, 0));
            EXPECT_EQ(Marker(n, 1).NumberFore, Rgb(255, 255, 255));
            EXPECT_EQ(Marker(n, 1).ValueBack, Rgb(255, 0, 0));
        }
        // Site row 0 is group 1's first member, probe 9.
        const SiteRow& row = st.displays.SiteDisplay.Rows[0];
        EXPECT_EQ(row.ValueText, c.siteText);
        EXPECT_EQ(row.Fill, Rgb(255, 0, 0));
        EXPECT_EQ(row.ValueFore, Rgb(255, 255, 255));
    }
}

TEST_F(RefreshTest, AMemberOutsideTheSlotsIsNeverRefreshed) {
    // Only 5, the fourth member, lies in the 1..64 slots; 0, 65 and -3 do not.
    Members(st, 1, {0, 65, -3, 5});
    OpenMaps();
    OpenSiteDisplay(st);
    st.displays.BarGraph.SetRow(5, Row("1,000", Rgb(0, 0, 255), Rgb(0, 0, 0)));
    RefreshMapMarkers(st);
    RefreshSiteDisplay(st);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Marker(1, k).ValueText, "?") << k;
    // An out-of-range marker still shows its member number while its value stays "?".
    EXPECT_EQ(Marker(1, 2).NumberText, "65");
    EXPECT_EQ(Marker(1, 4).ValueText, "1,000 uSv/h");
    // Rows are zero-based: row 1 is member 65, left at its initial "0.000", and row 3 is probe 5.
    EXPECT_EQ(st.displays.SiteDisplay.Rows[1].ValueText, "0.000");
    EXPECT_EQ(st.displays.SiteDisplay.Rows[3].ValueText, "1,000");
}

TEST_F(RefreshTest, TheSiteDisplayShowsNamesOnlyWithTwentyMembers) {
    for (int p = 1; p <= 21; ++p) st.probes[p].Name = QStringLiteral("Sonda %1").arg(p);
    for (int count : {19, 20, 21}) {
        std::vector<int> probes;
        for (int p = 1; p <= count; ++p) probes.push_back(p);
        Members(st, 1, probes);
        OpenSiteDisplay(st);
        const SiteDisplayModel& site = st.displays.SiteDisplay;
        // Names come from the group only at exactly 20 members; at 19 or 21, row 19 keeps its
        // placeholder.
        EXPECT_EQ(site.NamesFromGroup, count == 20);
        EXPECT_EQ(site.Rows[19].Name, count == 20 ? "Sonda 20" : "NAZEV SONDY") << count;
        for (int p = 1; p <= count; ++p) st.displays.BarGraph.SetRow(p, Row("2,000", 0, 0));
        RefreshSiteDisplay(st);
        // With 21 members the index is clamped to row 19, the last row; with 19 it is row 18.
        EXPECT_EQ(site.Rows[size_t(std::min(count, 20) - 1)].ValueText, "2,000") << count;
        if (count == 19) EXPECT_EQ(site.Rows[19].ValueText, "0.000");
    }
}

// The design size is 13440 x 7785: doubling the width doubles only left and width, doubling the
// height doubles top, height and font, and halving both halves everything.
TEST(SiteDisplayLayout, EveryElementStretchesWithTheWindowFontsWithTheHeight) {
    const ElementGeometry label{QRectF(600, 1320, 2400, 300), 12};
    struct Case {
        QSizeF present;
        QRectF rect;
        double font;
    } cases[] = {{{13440, 7785}, QRectF(600, 1320, 2400, 300), 12},
                 {{26880, 7785}, QRectF(1200, 1320, 4800, 300), 12},
                 {{13440, 15570}, QRectF(600, 2640, 2400, 600), 24},
                 {{6720, 3892.5}, QRectF(300, 660, 1200, 150), 6}};
    for (const Case& c : cases) {
        const ElementGeometry g = ScaleElement(label, {13440, 7785}, c.present);
        EXPECT_NEAR(g.Rect.left(), c.rect.left(), 0.01) << c.present.width();
        EXPECT_NEAR(g.Rect.top(), c.rect.top(), 0.01);
        EXPECT_NEAR(g.Rect.width(), c.rect.width(), 0.01);
        EXPECT_NEAR(g.Rect.height(), c.rect.height(), 0.01);
        EXPECT_NEAR(g.FontSize, c.font, 0.001);
    }
    // A zero design size returns the element unchanged.
    EXPECT_EQ(ScaleElement(label, {0, 0}, {100, 100}), label);
    // Rows stand where the window's design puts them.
    EXPECT_EQ(SiteRowDesign(0, false).Box.Rect.topLeft(), QPointF(4800, 1140));
    // Row 9's top is 1800 + 600*8 = 6600; row 16's value column sits at x 11760 with top 960 +
    // 600*6 = 4560.
    EXPECT_EQ(SiteRowDesign(9, false).Box.Rect.topLeft(), QPointF(4800, 1800 + 600 * 8));
    EXPECT_EQ(SiteRowDesign(16, false).Value.Rect.topLeft(), QPointF(11760, 960 + 600 * 6));
    EXPECT_EQ(SiteRowDesign(17, true).Name.Rect.top(), 5840 + 120 + 40);
}

class InfoTest : public ::testing::Test {
protected:
    // Probe 7 starts as type KORVIN with the bar caption "7 - Vrátnice".
    InfoTest() : st(*ts.station) {
        st.probes[7].Type = "KORVIN";
        BarRow r;
        r.Caption = "7 - Vrátnice";
        st.displays.BarGraph.SetRow(7, r);
        st.displays.ReopenWindow = [this](const QString& w) { reopened << w; };
        st.displays.CloseWindow = [this](const QString& w) { closed << w; };
    }
    TempStation ts;
    Station& st;
    QStringList reopened, closed;
};

TEST_F(InfoTest, ServiceButtonByLevelTypeAndCommand) {
    struct Case {
        int level;
        const char* type;
        info::Command command;
        bool enabled;
        const char* opens;
    } cases[] = {
        {1, "TRV4T", info::Command::ShowState, false, ""},
        {1, "KORVIN", info::Command::ShowState, true, ""},
        {1, "GM_SONDA", info::Command::ShowState, true, ""},
        {2, "KORVIN", info::Command::ShowState, false, ""},
        {3, "TRV3D", info::Command::ShowState, false, ""},
        {1, "TRV4T", info::Command::ServiceWindow, false, ""},
        {1, "KORVIN", info::Command::ServiceWindow, true, "frm_radon"},
        {1, "TRV3D", info::Command::ServiceWindow, true, "frm_TRV3D"},
        {1, "BLY_02", info::Command::ServiceWindow, true, "frm_BYL02"},
        {2, "BLY_02", info::Command::ServiceWindow, false, "frm_BYL02"},
    };
    // reopened is cleared per case, so value(0) is this call's first opened window, or an empty
    // string when none was opened.
    for (const Case& c : cases) {
        reopened.clear();
        st.AccessLevel = c.level;
        st.probes[7].Type = c.type;
        st.displays.SelectedProbe = 7;
        info::OpenInfoWindow(st, c.command);
        EXPECT_EQ(st.displays.Info.Command3Enabled, c.enabled) << c.level << c.type;
        EXPECT_EQ(reopened.value(0), c.opens) << c.level << c.type;
    }
}

TEST_F(InfoTest, OpeningNamesTheProbeAndMapAndShowsItsMarkersPlace) {
    Members(st, 1, {3, 7});
    st.groups[1].Members[2].X = 1234;
    st.groups[1].Members[2].Y = 567;
    st.groups.CurrentMap = 1;
    st.displays.SelectedProbe = 7;
    info::OpenInfoWindow(st, info::Command::ShowState);
    const InfoWindowModel& m = st.displays.Info;
    // Label1 is the probe number padded to two digits, a slash, then the current map.
    EXPECT_EQ(m.Label1, "07/1");
    EXPECT_EQ(m.Caption, "Stav : 07/1");
    // The entry that holds probe 7, not the seventh entry.
    EXPECT_EQ(m.Text2[0], "1234");
    EXPECT_EQ(m.Text2[1], "567");
    EXPECT_TRUE(st.cycle.InfoWindowRequest[7]);
    EXPECT_TRUE(st.forms.IsFormLoaded("frm_Info"));
    info::OpenInfoWindow(st, info::Command::ServiceWindow);
    // A ServiceWindow opening takes the caption from the bar-graph row instead of the label.
    EXPECT_EQ(m.Caption, "Stav : 7 - Vrátnice");

    st.displays.SelectedProbe = 65;  // no probe slot: nothing opens
    // Closing first makes Open start false, so the check below shows that slot 65 opens nothing.
    info::CloseInfoWindow(st);
    info::OpenInfoWindow(st, info::Command::ShowState);
    EXPECT_FALSE(m.Open);
}

TEST_F(InfoTest, DragCheckAndEveryWayOfClosing) {
    st.displays.SelectedProbe = 7;
    info::OpenInfoWindow(st, info::Command::ShowState);
    // Value 1 turns drag on and greys command 2, 2 changes nothing, and 0 turns drag off and
    // re-enables command 2.
    info::SetDragCheck(st, 1);
    EXPECT_TRUE(st.displays.MarkerDragEnabled);
    EXPECT_FALSE(st.displays.Info.Command2Enabled);
    info::SetDragCheck(st, 2);  // greyed: nothing
    EXPECT_TRUE(st.displays.MarkerDragEnabled);
    info::SetDragCheck(st, 0);
    EXPECT_FALSE(st.displays.MarkerDragEnabled);
    EXPECT_TRUE(st.displays.Info.Command2Enabled);

    using Close = void (*)(Station&);
    // Each way must unload frm_Info, turn off drag and clear request flags 1..64.
    const std::pair<const char*, Close> ways[] = {
        {"Zavřít", info::PressClose}, {"Esc", info::PressEscape}, {"close box", info::CloseInfoWindow}};
    for (const auto& [way, close] : ways) {
        st.displays.SelectedProbe = 12;
        info::OpenInfoWindow(st, info::Command::ShowState);
        st.cycle.InfoWindowRequest[40] = true;  // a request beyond the configured probes
        info::SetDragCheck(st, 1);
        close(st);
        EXPECT_FALSE(st.displays.Info.Open) << way;
        EXPECT_FALSE(st.forms.IsFormLoaded("frm_Info")) << way;
        EXPECT_FALSE(st.displays.MarkerDragEnabled) << way;
        for (int k = 1; k <= 64; ++k) EXPECT_FALSE(st.cycle.InfoWindowRequest[size_t(k)]) << way << k;
    }
    // Over the three closings, closed collects exactly these three names in this order.
    EXPECT_EQ(closed, QStringList({"frm_radon", "frm_TRV3D", "frm_BYL02"}));
}

TEST_F(InfoTest, CloseDoesNothingBeforeTheWindowKnowsItsProbe) {
    info::SetDragCheck(st, 0);
    // Open is set without OpenInfoWindow, so the window has no probe; PressClose must leave it
    // open and close no form.
    st.displays.Info.Open = true;  // loaded without an opener: Label1 "?"
    info::PressClose(st);
    EXPECT_TRUE(st.displays.Info.Open);
    EXPECT_TRUE(closed.isEmpty());
}

TEST_F(InfoTest, ServiceActsOnTheWindowsOwnProbeAtLevelOneOnly) {
    st.AccessLevel = 1;
    st.probes[3].Type = "TRV3D";
    st.displays.SelectedProbe = 7;
    info::OpenInfoWindow(st, info::Command::ShowState);
    st.displays.SelectedProbe = 3;  // another probe picked since
    // Acts on probe 7 (KORVIN, so frm_radon), not on SelectedProbe 3, and does nothing again once
    // AccessLevel is 2.
    info::PressService(st);
    EXPECT_EQ(reopened, QStringList({"frm_radon"}));
    st.AccessLevel = 2;  // logged out meanwhile
    info::PressService(st);
    EXPECT_EQ(reopened.size(), 1);
}

}  // namespace
