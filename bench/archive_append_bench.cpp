// Cost of one archive append with a year of one-minute records in the database, with the
// shared-folder copy off and on, and of an archive query of 100,000 records with their
// row conversion.
#include "BenchSupport.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveQuery.h"
#include "archive/DayCount.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace archive_append_bench {
// A fixed year start, so the filled database and every appended record fall in the same year's
// database file.
const QDateTime YearStart(QDate(2026, 1, 1), QTime(0, 0));

// station is declared last, so dir, clock and prompt are constructed before the Station that is
// given them.
struct BenchStation {
    BenchStation() : station(dir.path(), clock, prompt) {
        station.probes[1].Active = true;
        station.probes[1].Type = QStringLiteral("TRV3D");
        station.probes[1].Name = QStringLiteral("Brána");
        station.cycle.DataPeriod = 60;
    }
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
};

void AppendYearDatabase(benchmark::State& state, bool copy) {
    BenchStation bench;
    // 365 × 1440 = 525,600 one-minute records, a full year.
    benchsupport::FillMinuteRecords(bench.dir.path(), 1, YearStart, 365 * 1440);
    QTemporaryDir share;
    // The share's DATABASE subfolder is made up front for the copy to land in.
    QDir().mkpath(share.filePath(QStringLiteral("DATABASE")));
    ArchiveState& archive = bench.station.archive;
    archive.SharePath = share.path();
    archive.ShareEnabled[0] = copy ? 1 : 0;
    qint64 minute = 0;
    for (auto _ : state) {
        // The minute wraps modulo 525,600, so every append stays in the filled year. For example,
        // minute 525,601 gives 60 s past the year start.
        archive.RecordTime = YearStart.addSecs(60 * (minute++ % (365 * 1440)));
        archive.RecordValue = 12345;
        archive.RecordMeasuringTime = 60;
        AppendArchiveRecord(bench.station, 1, 0);
    }
    state.counters["db_MB"] = double(QFileInfo(archive.ArchiveDbPath).size()) / 1e6;
    // Any text left on status panel 1 is taken as an append error and reported by skipping.
    if (!bench.station.status.PanelText(1).isEmpty())
        state.SkipWithError(qPrintable(bench.station.status.PanelText(1)));
}

void BM_AppendCopyOff(benchmark::State& state) { AppendYearDatabase(state, false); }
void BM_AppendCopyOn(benchmark::State& state) { AppendYearDatabase(state, true); }

void BM_Query100kRows(benchmark::State& state) {
    BenchStation bench;
    benchsupport::FillMinuteRecords(bench.dir.path(), 1, YearStart, 100000);
    // 80 days is 115,200 minutes, which covers the 100,000 records (about 69.4 days).
    const ArchiveQueryRequest request{YearStart, YearStart.addDays(80), {1}};
    for (auto _ : state) {
        const ArchiveQueryOutcome outcome = RunArchiveQuery(bench.station, request);
        if (outcome.RowCount < 100000) state.SkipWithError("rows missing");
    }
    // Items are 100,000 rows per pass.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_AppendCopyOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Copy-on runs a fixed 30 passes, and the query runs 5, while copy-off runs for at least 2 s.
BENCHMARK(BM_AppendCopyOn)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Query100kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace archive_append_bench
