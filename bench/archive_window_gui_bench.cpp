// The archive's heavy roads: a query of 15 probes of 100,000 records each shown in the
// archive window (grid painted, scrolled to its last row); the graph description and the
// chart's replot of 100,000 points, one series and fifteen; and the import of a year of
// two-minute data-logger records of one probe. Run offscreen (QT_QPA_PLATFORM=offscreen).
#include "BenchSupport.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveGraph.h"
#include "archive/ArchiveQuery.h"
#include "archive/DayCount.h"
#include "archive/QN2000Import.h"
#include "archive/ui/ArchiveGraphView.h"
#include "archive/ui/ChartComponent.h"
#include "archive/ui/frm_Archiv.h"
#include "shell/Station.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QtEndian>
#include <cstring>

namespace archive_window_gui_bench {
constexpr int Probes = 15;
constexpr int Records = 100000;
const QDateTime Start(QDate(2026, 1, 1), QTime(0, 0));

struct BenchStation {
    BenchStation() : station(dir.path(), clock, prompt) {}
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
};

// Fifteen probes of 100,000 one-minute records, made once for the run.
BenchStation& FilledStation() {
    // Built on the first call and kept until the process ends, so the 1,500,000 records are
    // written once, whatever the number of passes.
    static BenchStation* bench = [] {
        auto* b = new BenchStation;
        for (int slot = 1; slot <= Probes; ++slot) {
            ProbeRecord& p = b->station.probes[slot];
            p.Type = QStringLiteral("TRV3D");
            p.Name = QStringLiteral("Sonda %1").arg(slot);
            p.Unit = QStringLiteral("uSv/h");
            // Every slot gets its own database holding the same records.
            benchsupport::FillMinuteRecords(b->dir.path(), slot, Start, Records);
        }
        return b;
    }();
    return *bench;
}

ArchiveQueryRequest AllProbes() {
    // The end is Start plus 100,000 minutes (about 69.4 days), covering every record.
    ArchiveQueryRequest request{Start, Start.addSecs(60LL * Records), {}};
    for (int slot = 1; slot <= Probes; ++slot) request.TickedSlots.push_back(slot);
    // 1,000,000 ms, far longer than this query runs.
    request.YieldEveryMs = 1000000;
    return request;
}

void BM_QueryShownInArchiveWindow(benchmark::State& state) {
    BenchStation& bench = FilledStation();
    double queryMs = 0, windowMs = 0;
    // The query and the window are timed separately by wall clock, and each pass adds to queryMs
    // and windowMs.
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const ArchiveQueryOutcome outcome = RunArchiveQuery(bench.station, AllProbes());
        queryMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        frm_Archiv window(bench.station);
        // The window is a stack object, so Qt must not delete it on close.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // 846 × 342 pixels.
        window.resize(12690 / 15, 5130 / 15);
        window.show();
        window.ShowQueryResult(outcome.SeriesCount, outcome.RowCount,
                               {daycount::FromDateTime(Start), daycount::FromDateTime(Start.addSecs(60LL * Records)),
                                false, 0});
        window.Grid1->scrollToBottom();
        window.Grid1->horizontalScrollBar()->setValue(0);
        // grab() paints the whole window into a pixmap, so the grid's painting at its last row is
        // counted; DoNotOptimize keeps the result alive.
        benchmark::DoNotOptimize(window.grab());
        windowMs += double(t.nsecsElapsed()) / 1e6;
        // With 15 probes sharing the same minutes, the check expects 100,000 rows, one per minute.
        if (outcome.RowCount != Records) state.SkipWithError("rows missing");
    }
    state.counters["query_ms"] = queryMs / benchsupport::Rounds(state);
    state.counters["window_ms"] = windowMs / benchsupport::Rounds(state);
    // KiB divided by 1024 gives MiB; a failed read (-1) shows as about -0.001.
    state.counters["resident_MiB"] =
        double(benchsupport::ResidentKiB(QStringLiteral("/proc/self/status"))) / 1024.0;
}
BENCHMARK(BM_QueryShownInArchiveWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DrawAndReplot(benchmark::State& state) {
    // 1 or 15, from the Arg calls below.
    const int series = int(state.range(0));
    BenchStation bench;
    ArchiveState& a = bench.station.archive;
    // The whole point buffer, GraphSeriesCount × GraphPointCount, is reset to default points
    // before the first `series` series are filled.
    a.ArchiveGraphPoints.assign(std::size_t(ArchiveState::GraphSeriesCount) * ArchiveState::GraphPointCount, {});
    const double start = daycount::FromDateTime(Start);
    for (int k = 0; k < series; ++k) {
        a.ArchiveGraphNames[std::size_t(k)] = QStringLiteral("Sonda %1").arg(k + 1);
        a.ArchiveGraphUnits[std::size_t(k)] = QStringLiteral("uSv/h");
        // Point j of series k sits j minutes after start with value 0.1 + (j%50)·0.001·(k+1). For
        // example, k = 14 and j = 49 give 0.835.
        for (int j = 0; j < Records; ++j) a.GraphPointAt(k, j) = {start + j / 1440.0, 0.1 + (j % 50) * 0.001 * (k + 1)};
    }
    ChartComponent chart;
    chart.resize(800, 300);
    // The graph spans 100,000/1440, about 69.44 days.
    const ArchiveGraphOptions options{start, start + Records / 1440.0, false, 0};
    for (auto _ : state) {
        const ArchiveGraphDrawing drawing = DrawArchiveGraph(bench.station, series, Records, options);
        ShowArchiveGraph(chart, drawing);  // ends with the replot
    }
    state.counters["points"] = double(series) * Records;
}
BENCHMARK(BM_DrawAndReplot)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

QByteArray LoggerMonth(int month, int records) {
    // A 4-byte header holds the record count as little-endian int16, capped at 32767, followed by
    // 78-byte records.
    QByteArray bytes(4 + 78 * records, '\0');
    qToLittleEndian<qint16>(qint16(std::min(records, 32767)), bytes.data());
    for (int r = 0; r < records; ++r) {
        char* p = bytes.data() + 4 + 78 * r;
        const int minutes = 2 * r;
        // Record r is 2r minutes into the month. For example, r = 750 gives 1500 minutes: day 2,
        // hour 1, minute 0.
        const qint16 fields[] = {0, qint16(1 + minutes / 1440), qint16(month), qint16(minutes / 60 % 24),
                                 qint16(minutes % 60), 0, 40};
        for (int i = 0; i < 7; ++i) qToLittleEndian<qint16>(fields[i], p + 2 * i);
        const float value = 1000.0f + float(r % 100);
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        // The float's bits go little-endian at byte 18 of the record, after the seven int16
        // fields.
        qToLittleEndian<quint32>(bits, p + 14 + 4 * 1);
    }
    return bytes;
}

void BM_ImportLoggerYear(benchmark::State& state) {
    // 21,600 records × 2 minutes = 30 days per month file, and 259,200 records over the 12 files.
    constexpr int PerMonth = 21600;
    qint64 rows = 0;
    double seconds = 0;
    for (auto _ : state) {
        // A fresh station and its files are made outside the timing, so each import starts from
        // empty data.
        state.PauseTiming();
        BenchStation bench;
        ProbeRecord& p = bench.station.probes[1];
        p.Type = QStringLiteral("VASK");
        p.Address = 3;
        p.Configuration = QStringLiteral("TRV3_  02");
        QDir().mkpath(bench.station.folder.File(QStringLiteral("DATA")));
        for (int m = 1; m <= 12; ++m) {
            // The name is DATA/03, then the two-digit month, then the two-digit year of the clock.
            // For example, April 2026 gives DATA/030426.DAT.
            QFile f(bench.station.folder.File(QStringLiteral("DATA/03%1%2.DAT")
                                                  .arg(m, 2, 10, QLatin1Char('0'))
                                                  .arg(bench.clock.Now().date().year() % 100, 2, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            f.write(LoggerMonth(m, PerMonth));
        }
        QDir().mkpath(archivefiles::YearFolder(bench.dir.path(), bench.clock.Now().date().year()));
        QString error;
        // The database is created in the clock's current year folder; the error text is not
        // checked.
        ArchiveDatabase::Create(archivefiles::DbFile(bench.dir.path(), 1, bench.clock.Now().date().year()), &error);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const QN2000ImportReport report = ImportQN2000Data(bench.station);
        // Only the import is counted in seconds, so rows_per_s excludes the setup.
        seconds += double(t.nsecsElapsed()) / 1e9;
        rows += report.RowsWritten;
    }
    state.counters["rows"] = double(rows) / benchsupport::Rounds(state);
    state.counters["rows_per_s"] = double(rows) / seconds;
}
// One pass, since setup writes twelve month files and a new station each time.
BENCHMARK(BM_ImportLoggerYear)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace archive_window_gui_bench
