// The live displays' costs per cycle, offscreen: a trend step with its redraw over 64 probes
// holding a day of points, and the marker refresh of two maps of 64 markers with repaint.
//   QT_QPA_PLATFORM=offscreen build/bench/live_displays_gui_bench
#include "BenchSupport.h"
#include "archive/DayCount.h"
#include "archive/ui/ChartComponent.h"
#include "displays/MarkerRefresh.h"
#include "displays/TrendRecorder.h"
#include "displays/ui/MapWindowHost.h"
#include "displays/ui/frm_Mapa.h"
#include "displays/ui/frm_prubeh.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>
#include <cmath>

namespace live_displays_gui_bench {

constexpr int Probes = 64;

// Gives each of the 64 probes a name, a unit and a bar-graph row, green with text "0,101" for
// probe 1 up to "0,164" for probe 64; the map benchmark reads these rows back and changes them.
struct BenchStation {
    BenchStation() : station(dir.path(), clock, prompt) {
        for (int p = 1; p <= Probes; ++p) {
            station.probes[p].Name = QStringLiteral("Sonda %1").arg(p);
            station.probes[p].Unit = QStringLiteral("uSv/h");
            BarRow row;
            row.ValueText = QStringLiteral("0,%1").arg(100 + p);
            row.ValueBack = Rgb(0, 255, 0);
            station.displays.BarGraph.SetRow(p, row);
        }
    }
    // These three are declared before station so they are built first: the station's constructor
    // is given dir.path(), clock and prompt, and they must exist by then.
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
};

// A recording trend of every probe with `points` points each, `period` seconds apart and
// ending now, in a trend window of its design size.
struct RecordingTrend {
    // The trend is started through the station's own calls with every item checked. Its series are
    // then overwritten with synthetic data, and the window gets one event pass before any timing.
    RecordingTrend(int points, double period, bool scrolling, bool log) {
        Station& st = b.station;
        st.cycle.DataPeriod = period;
        window = new frm_prubeh(st);
        window->show();
        TrendRecorder& r = st.displays.Trend;
        for (TrendItem& item : r.Items) item.Checked = true;
        r.Check2 = scrolling;
        r.Text2 = QStringLiteral("60");
        st.archive.GraphLogScale = log;
        trend::StartTrend(st);
        st.archive.GraphYMax = 1.1;  // the value axis as a day of these values leaves it
        const double now = daycount::FromDateTime(st.clock.Now());
        // Start is a day count, so seconds are divided by 86400: with 86400 points one second
        // apart it lies exactly one day before now, and each point sits period/86400 days after
        // the one before.
        r.Start = now - points * period / 86400.0;
        for (TrendSeries& s : r.Series) {
            s.T.resize(size_t(points));
            s.V.resize(size_t(points));
            for (int i = 0; i < points; ++i) {
                s.T[size_t(i)] = r.Start + i * period / 86400.0;
                // Each value is 0.1 plus a sine of amplitude 0.05 whose rate grows with the slot,
                // with 1 added at i = 0, 997, 1994 and so on, so no value exceeds 1.15.
                s.V[size_t(i)] = 0.1 + 0.05 * std::sin(i * 0.001 * s.Slot) + (i % 997 == 0 ? 1 : 0);
            }
            // The block summary is rebuilt only once V is complete, because it is built from the
            // values passed.
            s.Blocks.Rebuild(s.V);
        }
        QApplication::processEvents();
    }
    // The window is deleted in the destructor body, which runs before b and its station are
    // destroyed.
    ~RecordingTrend() { delete window; }
    BenchStation b;
    frm_prubeh* window = nullptr;
};

void TrendStep(benchmark::State& state, bool scrolling, bool log) {
    const double period = double(state.range(0));
    const int points = int(86400 / period);
    RecordingTrend t(points, period, scrolling, log);
    Station& st = t.b.station;
    TrendRecorder& r = st.displays.Trend;
    const qint64 rssBefore = benchsupport::ResidentKiB(QStringLiteral("/proc/self/status"));
    for (auto _ : state) {
        r.PointCount = 0;  // a full day, never rebuilt
        trend::TrendStep(st);  // adds the points, redraws the chart
        // Outside timing, each series loses its last point. Its block summary is rebuilt once the
        // points it covers (Low.size() × BlockSize) exceed what V still holds.
        state.PauseTiming();
        for (TrendSeries& s : r.Series) {
            s.T.pop_back();
            s.V.pop_back();
            if (s.Blocks.Low.size() * BlockSummary::BlockSize > s.V.size()) s.Blocks.Rebuild(s.V);
        }
        state.ResumeTiming();
    }
    state.counters["points"] = double(points) * Probes;
    // Counted at 16 bytes a point: at period 1 this is 86400 × 64 × 16 bytes, about 84.4 MiB; at
    // period 10 it is a tenth of that.
    state.counters["series_MiB"] = double(points) * Probes * 16 / (1024.0 * 1024.0);
    // Taken before the timed loop, so it shows the set-up trend, not any growth during the rounds.
    state.counters["rss_MiB"] = rssBefore / 1024.0;
}

void BM_TrendStep_ScrollingLinear(benchmark::State& s) { TrendStep(s, true, false); }
void BM_TrendStep_ScrollingLog(benchmark::State& s) { TrendStep(s, true, true); }
void BM_TrendStep_CompressedLinear(benchmark::State& s) { TrendStep(s, false, false); }
void BM_TrendStep_CompressedLog(benchmark::State& s) { TrendStep(s, false, true); }
BENCHMARK(BM_TrendStep_ScrollingLinear)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendStep_ScrollingLog)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendStep_CompressedLinear)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendStep_CompressedLog)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the chart given every point of the day.
void BM_ChartWithEveryPoint(benchmark::State& state) {
    RecordingTrend t(86400, 1, false, false);
    ChartComponent* chart = t.window->Chart();
    const TrendRecorder& r = t.b.station.displays.Trend;
    for (size_t i = 0; i < r.Series.size(); ++i) {
        QVector<QCPGraphData> all(qsizetype(r.Series[i].T.size()));
        for (size_t p = 0; p < r.Series[i].T.size(); ++p) all[qsizetype(p)] = {r.Series[i].T[p], r.Series[i].V[p]};
        chart->DataSet(int(i) + 1)->data()->set(all, true);
    }
    // The x range spans the one day of points in day-count units, and the y range from 0.001 to
    // 1.2 holds the peak of 1.15. Only the replot inside the loop is timed.
    chart->xAxis->setRange(r.Start, r.Start + 1);
    chart->yAxis->setScaleType(QCPAxis::stLinear);
    chart->yAxis->setRange(0.001, 1.2);
    for (auto _ : state) chart->replot();
}
BENCHMARK(BM_ChartWithEveryPoint)->Unit(benchmark::kMillisecond);

void BM_RefreshMapMarkers(benchmark::State& state) {
    BenchStation b;
    Station& st = b.station;
    for (int g : {1, 2}) {
        GroupRecord& group = st.groups[g];
        group.Name = QStringLiteral("Skupina %1").arg(g);
        group.MemberCount = Probes;
        // Members lie on an 8-column grid, probe k at x (k % 8)·1800 and y (k / 8)·1100. Probe 9
        // sits at 1800,1100 and probe 64 at 0,8800, within the 15600 × 9300 reference size.
        for (int k = 1; k <= Probes; ++k)
            group.Members[size_t(k)] = {std::int16_t(k), (k % 8) * 1800, (k / 8) * 1100, 0};
        group.RefWidth = 15600;
        group.RefHeight = 9300;
    }
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    MapWindowHost host(st, &area, nullptr);
    // One refresh and one event pass happen before timing, so the timed rounds refresh markers
    // that are already placed.
    RefreshMapMarkers(st);
    QApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++turn;
        for (int p = 1; p <= Probes; ++p) {  // every row changes colour and text
            BarRow row = st.displays.BarGraph.Row(p);
            // The colour alternates, yellow on odd turns and green on even ones. The text follows
            // turn % 1000: turn 1 gives "0,1" and turn 1000 gives "0,0".
            row.ValueBack = turn % 2 ? Rgb(255, 255, 0) : Rgb(0, 255, 0);
            row.ValueText = QStringLiteral("0,%1").arg(turn % 1000);
            st.displays.BarGraph.SetRow(p, row);
        }
        state.ResumeTiming();
        RefreshMapMarkers(st);
        // repaint() paints at once rather than queueing a paint, so the painting of the area and
        // of each sub-window falls in the timed part.
        area.repaint();
        for (QMdiSubWindow* w : area.subWindowList()) w->repaint();
    }
}
BENCHMARK(BM_RefreshMapMarkers)->Unit(benchmark::kMillisecond);

}  // namespace live_displays_gui_bench
