// The archive query of fifteen probes over a year of one-minute records each (37.5 MB a file):
// once as the station's own probes, once as probes another station serves from its folder
// (here the same files on the local disk, read as that station's). Each over a whole year (the
// records counted only: more than a year lists) and over 60 days (86,401 rows a probe).
//
// The files are made once into a cache folder under the build folder and kept for later runs.
// peak_MiB is the process's peak resident memory: run each benchmark alone for its own figure,
// e.g. --benchmark_filter='BM_ArchiveQueryOf15ServedProbes/60$'.
#include "BenchSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveQuery.h"
#include "shell/Station.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>

namespace served_archive_bench {

constexpr int Probes = 15;
constexpr int YearRecords = 525600;
const QDateTime YearStart(QDate(2026, 1, 1), QTime(0, 0));

// The fifteen yearly databases, made when the cache lacks them.
QString Cache() {
    const QString cache = QStringLiteral(ZOLT_BENCH_CACHE "/served-archive");
    const QString made = cache + QStringLiteral("/made");
    if (!QFileInfo::exists(made)) {
        QDir(cache).removeRecursively();
        for (int slot = 1; slot <= Probes; ++slot) benchsupport::FillMinuteRecords(cache, slot, YearStart, YearRecords);
        QFile mark(made);
        if (!mark.open(QIODevice::WriteOnly)) qFatal("cannot mark %s", qPrintable(made));
    }
    return cache;
}

struct BenchStation {
    explicit BenchStation(const QString& root) : station(root, clock, prompt) {}
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
};

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The query over `days` from the year's start, of the probes of `station`.
void Query(benchmark::State& state, Station& station) {
    const int days = int(state.range(0));
    ArchiveQueryRequest request{YearStart, days >= 365 ? QDateTime(QDate(2026, 12, 31), QTime(23, 59))
                                                       : YearStart.addDays(days),
                                {}};
    for (int slot = 1; slot <= Probes; ++slot) request.TickedSlots.push_back(slot);
    request.YieldEveryMs = 1000000;
    const int rows = days >= 365 ? 0 : days * 1440 + 1;
    for (auto _ : state) {
        const ArchiveQueryOutcome outcome = RunArchiveQuery(station, request);
        if (outcome.RowCount != rows) state.SkipWithError(qPrintable(station.status.WarningText()));
    }
    state.counters["rows"] = rows;
    state.counters["peak_MiB"] = PeakMiB();
}

void Probe(Station& station, int slot, const QString& connection = {}) {
    ProbeRecord& p = station.probes[slot];
    p.Type = QStringLiteral("TRV3D");
    p.Name = QStringLiteral("Sonda %1").arg(slot);
    p.Unit = QStringLiteral("uSv/h");
    p.Connection = connection;
    if (!connection.isEmpty()) p.Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(slot, 2, 10, QLatin1Char('0'));
}

void BM_ArchiveQueryOf15OwnProbes(benchmark::State& state) {
    BenchStation own(Cache());
    for (int slot = 1; slot <= Probes; ++slot) Probe(own.station, slot);
    Query(state, own.station);
}

void BM_ArchiveQueryOf15ServedProbes(benchmark::State& state) {
    const QString server = Cache();
    QTemporaryDir client;
    BenchStation served(client.path());
    for (int slot = 1; slot <= Probes; ++slot) Probe(served.station, slot, QStringLiteral("FILE:") + server);
    Query(state, served.station);
}

BENCHMARK(BM_ArchiveQueryOf15OwnProbes)->Arg(365)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ArchiveQueryOf15ServedProbes)->Arg(365)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace served_archive_bench
