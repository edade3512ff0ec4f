/*
 * Checks the trend recorder: picking probes, turning their bar-graph captions into values, logging
 * one line per cycle to a file under PRUBEH, and keeping the chart's time and value axes; it also
 * checks min/max decimation for drawing. The fixture makes PRUBEH in the temp folder, names probes
 * 1 to 5, sets a 10-second data period and loads the window, so Items exist before each test. Step
 * advances the fake clock and runs TrendStep, the per-cycle entry. StartTrend must succeed before
 * steps add points, and StopTrend ends recording while loaded cycles are still counted in
 * TickCount.
 */
#include "archive/DayCount.h"
#include "displays/TrendDecimation.h"
#include "displays/TrendRecorder.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

class TrendTest : public ::testing::Test {
protected:
    // r aliases the station's trend state, so it is bound after st.
    TrendTest() : st(*ts.station), r(st.displays.Trend) {
        QDir(ts.dir.path()).mkdir("PRUBEH");
        // "X" and "" are shorter than two characters, so only slots 1, 2 and 5 get items.
        const char* names[] = {"Vrátnice", "Sklad", "X", "", "Hala"};
        for (int p = 1; p <= 5; ++p) {
            st.probes[p].Name = QString::fromUtf8(names[p - 1]);
            st.probes[p].Unit = p == 5 ? "nSv/h" : "uSv/h";
        }
        st.cycle.DataPeriod = 10;
        trend::LoadWindow(st);
    }
    void Caption(int slot, const char* text) {
        BarRow row;
        row.ValueText = QString::fromUtf8(text);
        st.displays.BarGraph.SetRow(slot, row);
    }
    // Checks an item only when its Slot is listed and unchecks every other item.
    void Choose(std::initializer_list<int> picked) {
        for (TrendItem& item : r.Items) item.Checked = std::find(picked.begin(), picked.end(), item.Slot) != picked.end();
    }
    // The default 10 seconds equals DataPeriod, so one Step is one data cycle.
    void Step(qint64 seconds = 10) {
        ts.clock.Advance(seconds * 1000);
        trend::TrendStep(st);
    }
    // Day count of the fake clock, in which a minute is 1/1440.
    double Now() { return daycount::FromDateTime(ts.clock.Now()); }
    TempStation ts;
    Station& st;
    TrendRecorder& r;
};

TEST_F(TrendTest, ItemsKeepTheirSlotAndFeedTheirOwnLine) {
    ASSERT_EQ(r.Items.size(), 3u);  // no item for a name shorter than two characters
    EXPECT_EQ(r.Items[2].Slot, 5);
    EXPECT_EQ(r.Items[2].Text, " - 5\tHala");
    Caption(1, "0,125");
    Caption(5, "7,5");
    // Only the checked slot 5 becomes a series; "7,5" is read with a decimal comma, and the axis
    // title takes slot 5's unit.
    Choose({5});
    ASSERT_TRUE(trend::StartTrend(st));
    Step();
    ASSERT_EQ(r.Series.size(), 1u);
    EXPECT_EQ(r.Series[0].Slot, 5);
    EXPECT_EQ(r.Series[0].Name, "Hala");
    EXPECT_EQ(r.Series[0].V, std::vector<double>({7.5}));
    EXPECT_EQ(r.YTitle, "nSv/h");
}

TEST_F(TrendTest, FileNamesFromTheBox) {
    struct Case {
        const char* text;
        const char* file;
    } cases[] = {{"", "PRUBEH.TXT"}, {"Prubeh_", "Prubeh_.TXT"}, {"a.b", "a_b.TXT"}, {"a.b.c", "a_b.c.TXT"},
                 {"../x", ""}, {"a\\b", ""}};
    for (const Case& c : cases) EXPECT_EQ(trend::TrendFileNameFor(c.text), c.file) << c.text;

    Choose({1});
    r.Text1 = "../../etc/x";
    // A refused name stops StartTrend with one prompt and no recording.
    EXPECT_FALSE(trend::StartTrend(st));
    EXPECT_FALSE(r.Recording);
    EXPECT_EQ(ts.prompt.asked.size(), 1);
}

TEST_F(TrendTest, ValuesComeFromTheCaptions) {
    struct Case {
        const char* caption;
        double value;
    } cases[] = {{"0,125", 0.125}, {"12.5", 12.5}, {"1,5E+02", 150}, {"VYPNUTO", 0}, {"ERROR", 0}, {"-0,5", -0.5}};
    for (const Case& c : cases) {
        Caption(2, c.caption);
        EXPECT_NEAR(trend::TrendValue(st, 2), c.value, 1e-6) << c.caption;
    }
}

TEST_F(TrendTest, TheLogLineHasTabsThreeDecimalsWithAPointAndCrLf) {
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Timestamp, then each value after a tab with three decimals and a point; -0.0004 rounds to
    // "-0.000"; an empty list leaves the timestamp and CRLF only.
    EXPECT_EQ(trend::LogLine(t, {0.123, 2, 0, -0.0004, 1234.5678}),
              "04.03.2026 05:06:07\t0.123\t2.000\t0.000\t-0.000\t1234.568\r\n");
    EXPECT_EQ(trend::LogLine(t, {}), "04.03.2026 05:06:07\r\n");
}

TEST_F(TrendTest, RecordingLogsOneLinePerCycleAndAnUnwritableFileGoesToPanelOne) {
    Caption(1, "0,125");
    Caption(2, "VYPNUTO");
    Choose({1, 2});
    // Check1 turns on file logging, and "den.1" becomes den_1.TXT.
    r.Check1 = true;
    r.Text1 = "den.1";
    ASSERT_TRUE(trend::StartTrend(st));
    Step();
    Step();
    const QByteArray log = ts.ReadFile("PRUBEH/den_1.TXT");
    EXPECT_EQ(log, "12.12.2026 10:00:10\t0.125\t0.000\r\n12.12.2026 10:00:20\t0.125\t0.000\r\n");

    QDir(ts.File("PRUBEH")).removeRecursively();
    // With PRUBEH removed, the write fails and panel 1 names the file, yet the third point is
    // still charted.
    Step();
    EXPECT_TRUE(st.status.PanelText(1).contains("den_1.TXT")) << st.status.PanelText(1).toStdString();
    EXPECT_EQ(r.PointCount, 3);  // the work goes on
    EXPECT_EQ(r.Series[0].V.size(), 3u);
}

// The trend's file, or its folder, put elsewhere by a link: the log is neither written nor
// made there, and panel 1 says why.
TEST_F(TrendTest, TheLogIsNeverWrittenThroughALink) {
    Caption(1, "0,125");
    Choose({1});
    r.Check1 = true;
    r.Text1 = "den";
    ASSERT_TRUE(trend::StartTrend(st));
    // In one pass PRUBEH/den.TXT is a link to a file not yet made elsewhere; in the other, PRUBEH
    // itself is a link to the other folder.
    for (const bool atFolder : {false, true}) {
        SCOPED_TRACE(atFolder ? "at the folder" : "at the file");
        QTemporaryDir elsewhere;
        if (atFolder) {
            ASSERT_TRUE(QDir(ts.File("PRUBEH")).removeRecursively());
            ASSERT_TRUE(QFile::link(elsewhere.path(), ts.File("PRUBEH")));
        } else {
            ASSERT_TRUE(QFile::link(elsewhere.filePath("den.TXT"), ts.File("PRUBEH/den.TXT")));
        }
        Step();
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "written through the link";
        const QString why = atFolder ? QStringLiteral("PRUBEH není obyčejná složka") : QStringLiteral("není obyčejný soubor");
        EXPECT_TRUE(st.status.PanelText(1).endsWith(why)) << st.status.PanelText(1).toStdString();
    }
}

TEST_F(TrendTest, TheTimeAxisScrollsOrCompressesOnceTheWindowIsFull) {
    struct Case {
        bool scrolling;
        double lowAfter;  // minutes after the start, when full
    } cases[] = {{true, 5}, {false, 0}};
    for (const Case& c : cases) {
        // "10" sets a ten-minute window, 10/1440 days wide.
        r.Text2 = "10";
        r.Check2 = c.scrolling;
        Choose({1});
        r.PointCount = 0;
        ASSERT_TRUE(trend::StartTrend(st));
        const double start = r.Start;
        EXPECT_NEAR(r.XHigh - r.XLow, 10.0 / 1440, 1e-9);
        Step(300);
        EXPECT_DOUBLE_EQ(r.XLow, start);  // not full yet: the axis stays as built
        EXPECT_EQ(r.XLabels, TrendRecorder::TimeLabels::TimeOverDate);
        Step(600);  // 15 minutes after the build
        // At 15 minutes, scrolling moves the low end to start + 5 minutes and keeps a ten-minute
        // window; compressing keeps the low end at start and stretches the axis to 15 minutes.
        EXPECT_NEAR(r.XLow, start + c.lowAfter / 1440, 1e-9) << c.scrolling;
        EXPECT_NEAR(r.XHigh, start + 15.0 / 1440, 1e-9);
        EXPECT_EQ(r.XLabels, TrendRecorder::TimeLabels::TimeOverMonthDay);
        trend::StopTrend(st);
    }
}

TEST_F(TrendTest, BeforeItsFirstPointTheTimeAxisShowsTheWindowFromNow) {
    // The fixture loaded the window: no chart was built yet.
    EXPECT_DOUBLE_EQ(r.XLow, Now());
    EXPECT_NEAR(r.XHigh - r.XLow, 10.0 / 1440, 1e-9);
    EXPECT_EQ(r.XLabels, TrendRecorder::TimeLabels::TimeOverDate);

    // Opened again while its lines have points: the axis stays where the points are.
    Choose({1});
    ASSERT_TRUE(trend::StartTrend(st));
    Step(900);
    const double low = r.XLow, high = r.XHigh;
    // An hour later LoadWindow keeps the axis where the points are instead of moving it to now.
    ts.clock.Advance(3600 * 1000);
    trend::LoadWindow(st);
    EXPECT_DOUBLE_EQ(r.XLow, low);
    EXPECT_DOUBLE_EQ(r.XHigh, high);
}

TEST_F(TrendTest, AClockSetBackPutsThePointAtTheWindowsEnd) {
    Choose({1});
    ASSERT_TRUE(trend::StartTrend(st));
    // A clock set back an hour would put the point before Start, so it is placed at Start + Span.
    ts.clock.Set(ts.clock.Now().addSecs(-3600));
    trend::TrendStep(st);
    EXPECT_DOUBLE_EQ(r.Series[0].T.back(), r.Start + r.Span);
}

TEST_F(TrendTest, ValueAxisEnds) {
    struct Case {
        bool manual, log;
        const char* top;
        double low, high;
    } cases[] = {{false, false, "5", 0.001, 5.5},
                 {false, true, "5", 0.001, 60},
                 {true, false, "5", 0.2, 1500},
                 {true, true, "5", 0.2, 1500}};
    for (const Case& c : cases) {
        r.PointCount = 0;
        st.archive.GraphLogScale = c.log;
        r.Text3 = {"0,2", "1,5E+03"};
        trend::SetManualScale(st, c.manual);
        Choose({1});
        ASSERT_TRUE(trend::StartTrend(st));
        // Right after Start nothing is plotted yet: the automatic top is 0 or 10.
        if (!c.manual) EXPECT_DOUBLE_EQ(r.YHigh, c.log ? 10 : 0);
        Caption(1, c.top);
        Step();
        EXPECT_NEAR(r.YLow, c.low, 1e-6);
        EXPECT_NEAR(r.YHigh, c.high, 1e-9);
        if (!c.manual) EXPECT_EQ(r.YLog, c.log);
        trend::StopTrend(st);
    }
}

TEST_F(TrendTest, TheChartIsRebuiltAfterOneDayOfPoints) {
    Caption(1, "1");
    Choose({1});
    ASSERT_TRUE(trend::StartTrend(st));
    const qint64 build = r.BuildNumber;
    // 8640 points at 10 seconds each cover one day; the 8641st clears the series and bumps
    // BuildNumber, and recording continues.
    for (int i = 0; i < 8640; ++i) Step();
    EXPECT_EQ(r.PointCount, 8640);
    EXPECT_EQ(r.Series[0].V.size(), 8640u);
    EXPECT_EQ(r.BuildNumber, build);
    Step();  // point 8641
    EXPECT_EQ(r.PointCount, 0);
    EXPECT_EQ(r.BuildNumber, build + 1);
    EXPECT_TRUE(r.Series[0].V.empty());
    EXPECT_TRUE(r.Recording);
}

TEST_F(TrendTest, CyclesAreCountedWhileStoppedOnlyWithTheWindowLoaded) {
    // Cycles count while stopped but the window is loaded; past 8640 the count wraps to 0, and
    // after CloseWindow it no longer grows.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(r.TickCount, 3);
    r.TickCount = 8640;
    Step();
    EXPECT_EQ(r.TickCount, 0);  // a day of cycles
    trend::CloseWindow(st);
    Step();
    EXPECT_EQ(r.TickCount, 0);
}

TEST_F(TrendTest, StartAsksToContinueOnlyWhenTheChartHoldsTheSameProbes) {
    Choose({});
    EXPECT_FALSE(trend::StartTrend(st));
    EXPECT_EQ(ts.prompt.asked, QStringList({"Varování|Nemáte vybranou žádnou sondu !"}));
    // No probe chosen gives a critical warning, and Start fails.
    EXPECT_EQ(ts.prompt.IconOf("Nemáte vybranou"), Prompt::Icon::Critical);

    Choose({1, 2});
    ASSERT_TRUE(trend::StartTrend(st));
    Step();
    Step();
    trend::StopTrend(st);
    Step();  // counted while stopped
    struct Case {
        std::initializer_list<int> choice;
        bool answer, asked, kept;
    } cases[] = {{{1, 2}, true, true, true}, {{1, 2}, false, true, false}, {{1, 5}, true, false, false}};
    for (const Case& c : cases) {
        // A clearing case leaves fewer than two points, so the chart of probes 1 and 2 is built
        // again first.
        if (r.PointCount < 2) {  // bring back a chart of probes 1 and 2 with two points
            Choose({1, 2});
            ASSERT_TRUE(trend::StartTrend(st));
            Step();
            Step();
            trend::StopTrend(st);
        }
        ts.prompt.asked.clear();
        ts.prompt.answers = {c.answer};
        const size_t points = r.Series[0].V.size();
        Choose(c.choice);
        ASSERT_TRUE(trend::StartTrend(st));
        EXPECT_EQ(ts.prompt.asked.size(), c.asked ? 1 : 0);
        if (c.asked) EXPECT_EQ(ts.prompt.asked[0], "Dotaz|Přejete si pokračovat v měření ?");
        EXPECT_EQ(r.Series[0].V.size(), c.kept ? points : 0u);
        if (c.kept) EXPECT_EQ(r.PointCount, r.TickCount);
        trend::StopTrend(st);
    }
}

TEST_F(TrendTest, SlotColoursRepeatInTheNextLineStyleWithoutWhite) {
    struct Case {
        int slot;
        ColourValue colour;
        int style;
    } cases[] = {{1, Rgb(0, 0, 128), 0},   {14, Rgb(255, 255, 0), 0}, {15, Rgb(0, 0, 128), 1},
                 {28, Rgb(255, 255, 0), 1}, {29, Rgb(0, 0, 128), 2},  {64, Rgb(128, 128, 128), 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(trend::SeriesColour(c.slot), c.colour) << c.slot;
        EXPECT_EQ(trend::SeriesLineStyle(c.slot), c.style) << c.slot;
    }
}

TEST(TrendDecimation, EachColumnKeepsItsLowestAndHighestPointInTimeOrder) {
    std::vector<double> t, v;
    for (int i = 0; i < 1000; ++i) {
        t.push_back(i);
        // A spike at 503 and a dip at 507 must survive thinning to 10 columns.
        v.push_back(i == 503 ? 100 : (i == 507 ? -100 : i % 7));
    }
    DecimatedLine out;
    DecimateMinMax(t, v, 100, 899, 10, out);
    EXPECT_LE(out.T.size(), 2u * 10 + 2);
    EXPECT_TRUE(std::is_sorted(out.T.begin(), out.T.end()));
    EXPECT_DOUBLE_EQ(*std::max_element(out.V.begin(), out.V.end()), 100);
    EXPECT_DOUBLE_EQ(*std::min_element(out.V.begin(), out.V.end()), -100);
    // Besides at most two points per column, one point before the range and one after it are kept,
    // so the line runs to the edges.
    EXPECT_DOUBLE_EQ(out.T.front(), 99);  // one point before the range
    EXPECT_DOUBLE_EQ(out.T.back(), 900);  // and one after it

    // Block summaries give the same line as looking at every point.
    BlockSummary blocks;
    std::vector<double> tt, vv;
    for (int i = 0; i < 5000; ++i) {
        tt.push_back(i);
        vv.push_back(std::sin(i * 0.37) * (i % 13) + (i == 2222 ? 50 : 0));
        // Summaries updated after each append must equal a full Rebuild, and decimating with them
        // must give the same line as without.
        blocks.Appended(vv);
    }
    BlockSummary rebuilt;
    rebuilt.Rebuild(vv);
    EXPECT_EQ(rebuilt.Low, blocks.Low);
    for (int columns : {7, 33, 640}) {
        DecimatedLine plain, summed;
        DecimateMinMax(tt, vv, 10.5, 4800, columns, plain);
        DecimateMinMax(tt, vv, 10.5, 4800, columns, summed, &blocks);
        EXPECT_EQ(plain.T, summed.T) << columns;
        EXPECT_EQ(plain.V, summed.V) << columns;
    }

    // With fewer points than columns, the points are returned unchanged; an empty input gives an
    // empty line.
    DecimateMinMax({1, 2, 3}, {4, 5, 6}, 0, 10, 100, out);  // fewer points than columns
    EXPECT_EQ(out.V, std::vector<double>({4, 5, 6}));
    DecimateMinMax({}, {}, 0, 10, 100, out);
    EXPECT_TRUE(out.T.empty());
}

}  // namespace
