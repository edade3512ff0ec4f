/*
 * Checks how DrawArchiveGraph turns the series a query left in ArchiveState into chart data sets.
 * It reads the names, units and a flat point table indexed by series and row, the alarms of the
 * probe in ArchiveProbe and the log flag, then writes GraphYMax back for later scaling.
 * ScaleArchiveGraph multiplies GraphYMax to give a fixed linear axis, and PaletteColor supplies
 * series colours by index. Each table case builds a fresh station, fills that state as a query
 * would, draws, and compares legends, axes, colours, point heights and the Y axis setup.
 */
#include "archive/ArchiveGraph.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>

namespace {
// One series as a query would leave it; its points go to consecutive rows of that series in the
// flat table.
struct Series {
    QString name, unit;
    std::vector<std::pair<double, double>> points;  // (time, value) per grid row
};

// The expected form of one drawn data set; for an ordinary series, ys lists every point's height
// in order.
struct ExpectedSet {
    QString legend;
    int axis;
    std::uint32_t color;
    std::vector<double> ys;  // limit lines: the one height of all their 1000 points
};

// One table row. axisMode 0 draws everything on the common axis and 1 draws by unit; limits asks
// for alarm lines, and yMax is the GraphYMax the drawing must leave behind.
struct GraphCase {
    const char* name;
    std::vector<Series> series;
    int axisMode;
    bool limits;
    bool log;
    std::vector<ExpectedSet> sets;
    double yMax;
    QString mainTitle;
    double logUpper;  // 0: the chart chooses the range
    bool hasY2 = false;
};

constexpr double Start = 46000.0;  // the range start, a day count
constexpr double End = 46010.0;

TEST(ArchiveGraph, DrawsTheLastQueryAsTheOperatorAskedFor) {
    // Each dose series stores 0.1 and 0.3 uSv/h. On the common axis they are expected as 100 and
    // 300, scaled by 1000, while by unit they stay 0.1 and 0.3. Likewise the alarms 300, 500 and
    // 1000 appear as lines at those heights, or divided by 1000 when drawing by unit.
    const auto dose = [](const char* name) { return Series{name, "uSv/h", {{Start + 1, 0.1}, {Start + 2, 0.3}}}; };
    const std::uint32_t blue = PaletteColor(1), green = PaletteColor(2);
    const std::vector<ExpectedSet> limitLines{{"Alarm 1", 1, 0x00FFFF, {300}}, {"Alarm 2", 1, 0x80FF, {500}},
                                              {"Alarm 3", 1, 0x0000FF, {1000}}};
    const std::vector<ExpectedSet> limitLinesByUnit{{"Alarm 1", 1, 0x00FFFF, {0.3}}, {"Alarm 2", 1, 0x80FF, {0.5}},
                                                    {"Alarm 3", 1, 0x0000FF, {1.0}}};
    // The common-axis legend puts two spaces before the unit and the by-unit legend one, as the
    // expected sets show.
    std::vector<ExpectedSet> withLines{{"Gama  [uSv/h]", 1, blue, {100, 300}}};
    withLines.insert(withLines.end(), limitLines.begin(), limitLines.end());
    std::vector<ExpectedSet> byUnitWithLines{{"Gama [uSv/h]", 1, blue, {0.1, 0.3}}};
    byUnitWithLines.insert(byUnitWithLines.end(), limitLinesByUnit.begin(), limitLinesByUnit.end());

    // GraphYMax follows the highest drawn height, limit lines included. It is 300 for the dose
    // alone, 1000 once the third alarm line is drawn, 1.0 by unit, and 0 when nothing is drawn.
    const GraphCase cases[] = {
        {"dose rate on the common axis in thousandths", {dose("Gama")}, 0, false, false,
         {{"Gama  [uSv/h]", 1, blue, {100, 300}}}, 300, "Odezva", 0},
        {"limits as lines, log axis 1 to 1.5 x the third", {dose("Gama")}, 0, true, true, withLines, 1000, "Odezva",
         1500},
        {"by unit: stored values, limits / 1000", {dose("Gama")}, 1, true, true, byUnitWithLines, 1.0, "uSv/h", 1.1},
        {"two probes get no limit lines", {dose("A"), dose("B")}, 0, true, false,
         {{"A  [uSv/h]", 1, blue, {100, 300}}, {"B  [uSv/h]", 1, green, {100, 300}}}, 300, "Odezva", 0},
        {"a temperature by unit is not drawn", {{"Teplota", "°C", {{Start + 1, 21.5}}}}, 1, false, false, {}, 0, "", 0},
        {"a temperature on the common axis is unscaled", {{"Teplota", "°C", {{Start + 1, 21.5}}}}, 0, false, false,
         {{"Teplota  [°C]", 1, blue, {21.5}}}, 21.5, "Odezva", 0},
        {"cps by unit goes to axis 2", {{"Alfa", "cps", {{Start + 1, 4}}}, dose("Gama")}, 1, false, false,
         {{"Alfa  [cps]", 2, blue, {4}}, {"Gama [uSv/h]", 1, green, {0.1, 0.3}}}, 4, "uSv/h", 0, true},
        {"points before the range and at time 0 left out, 0 at a valid time drawn",
         {{"Gama", "uSv/h", {{Start - 1, 0.5}, {Start + 1, 0}, {0, 0}, {Start + 3, 0.2}}}}, 0, false, false,
         {{"Gama  [uSv/h]", 1, blue, {0, 200}}}, 200, "Odezva", 0},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        Station& st = *ts.station;
        ArchiveState& a = st.archive;
        // The whole table is sized and zero-filled first, so rows past a series' own points carry
        // time 0, which the last case shows is left out of the drawing.
        a.ArchiveGraphPoints.assign(std::size_t(ArchiveState::GraphSeriesCount) * ArchiveState::GraphPointCount, {});
        int rows = 0;
        for (std::size_t k = 0; k < c.series.size(); ++k) {
            a.ArchiveGraphNames[k] = c.series[k].name;
            a.ArchiveGraphUnits[k] = c.series[k].unit;
            for (std::size_t j = 0; j < c.series[k].points.size(); ++j)
                a.GraphPointAt(int(k), int(j)) = {c.series[k].points[j].first, c.series[k].points[j].second};
            // rows is the longest series' length, the row count a query would report.
            rows = std::max(rows, int(c.series[k].points.size()));
        }
        // Slot 5's alarms feed the limit lines. They are set in every case, so the cases also show
        // when lines are dropped: with two probes, or when limits is off.
        a.ArchiveProbe = 5;
        st.probes[5].Alarm1 = 300;
        st.probes[5].Alarm2 = 500;
        st.probes[5].Alarm3 = 1000;
        a.GraphLogScale = c.log;

        const ArchiveGraphDrawing d =
            DrawArchiveGraph(st, int(c.series.size()), rows, {Start, End, c.limits, c.axisMode});
        ASSERT_TRUE(d.Drawn);
        EXPECT_EQ(d.XPicture, "dd.mm.yy\nhh:nn");
        EXPECT_EQ(d.XStart, Start);
        EXPECT_EQ(d.XEnd, End);
        ASSERT_EQ(d.DataSets.size(), c.sets.size());
        for (std::size_t i = 0; i < c.sets.size(); ++i) {
            const ArchiveGraphDataSet& set = d.DataSets[i];
            const ExpectedSet& e = c.sets[i];
            EXPECT_EQ(set.Legend, e.legend);
            EXPECT_EQ(set.Axis, e.axis);
            EXPECT_EQ(set.Color, e.color);
            // A limit line is 1000 points spread evenly over the range. The first sits at Start +
            // (End - Start) / 1000, here 46000.01, the last exactly at End, and all share the
            // alarm's height.
            if (set.LimitLine) {
                ASSERT_EQ(set.Points.size(), 1000u);
                EXPECT_DOUBLE_EQ(set.Points.front().first, Start + (End - Start) / 1000);
                EXPECT_DOUBLE_EQ(set.Points.back().first, End);
                for (const auto& p : set.Points) EXPECT_DOUBLE_EQ(p.second, e.ys[0]);
            } else {
                std::vector<double> ys;
                for (const auto& p : set.Points) ys.push_back(p.second);
                ASSERT_EQ(ys.size(), e.ys.size());
                for (std::size_t j = 0; j < ys.size(); ++j) EXPECT_NEAR(ys[j], e.ys[j], 1e-9);
            }
        }
        EXPECT_NEAR(a.GraphYMax, c.yMax, 1e-9);
        EXPECT_EQ(d.Y.Title, c.mainTitle);
        EXPECT_EQ(d.Y.Log, c.log);
        EXPECT_EQ(d.Y.FixedRange, c.logUpper != 0);
        if (c.logUpper != 0) {
            EXPECT_EQ(d.Y.Lower, 1);
            EXPECT_NEAR(d.Y.Upper, c.logUpper, 1e-9);
        }
        EXPECT_EQ(d.HasY2, c.hasY2);
        if (c.hasY2) {
            EXPECT_EQ(d.Y2.Picture, "#0.00");
            EXPECT_EQ(d.Y2.Title, "cps");
        }
    }
}

// With zero rows nothing is drawn and GraphYMax keeps its earlier 77, so a later up or down scale
// still starts from the last drawn maximum.
TEST(ArchiveGraph, NoRowsLeavesTheChartAndTheRangeAlone) {
    TempStation ts;
    ts.station->archive.GraphYMax = 77;
    const ArchiveGraphDrawing d = DrawArchiveGraph(*ts.station, 1, 0, {Start, End, true, 0});
    EXPECT_FALSE(d.Drawn);
    EXPECT_TRUE(d.DataSets.empty());
    EXPECT_EQ(ts.station->archive.GraphYMax, 77);
}

// A factor of 2 turns GraphYMax 300 into a fixed linear range 0 to 600, clearing the log flag both
// in the state and in the drawing. Two halvings from 600 then give 150, which is stored back into
// GraphYMax.
TEST(ArchiveGraph, UpAndDownMakeALinearAxisFromGraphYMax) {
    TempStation ts;
    ArchiveState& a = ts.station->archive;
    a.GraphYMax = 300;
    a.GraphLogScale = true;
    ArchiveGraphDrawing d;
    d.Y.Log = true;
    ScaleArchiveGraph(*ts.station, d, 2.0);
    EXPECT_FALSE(a.GraphLogScale);
    EXPECT_FALSE(d.Y.Log);
    EXPECT_TRUE(d.Y.FixedRange);
    EXPECT_EQ(d.Y.Lower, 0);
    EXPECT_EQ(d.Y.Upper, 600);
    ScaleArchiveGraph(*ts.station, d, 0.5);
    ScaleArchiveGraph(*ts.station, d, 0.5);
    EXPECT_EQ(a.GraphYMax, 150);
    EXPECT_EQ(d.Y.Upper, 150);
}

// Sample indices of the sixteen-colour palette, as 0xRRGGBB values; the alarm line colours
// 0x00FFFF and 0x0000FF above match entries 14 and 12.
TEST(ArchiveGraph, PaletteIsTheStandardSixteen) {
    const std::pair<int, std::uint32_t> colours[] = {{0, 0x000000}, {1, 0x800000}, {4, 0x000080}, {7, 0xC0C0C0},
                                                      {9, 0xFF0000}, {12, 0x0000FF}, {14, 0x00FFFF}, {15, 0xFFFFFF}};
    for (const auto& [index, value] : colours) EXPECT_EQ(PaletteColor(index), value) << index;
}
}  // namespace
