// One cycle in which 64 probes each write an archive record, with sharing on and every
// database holding a year of one-minute records: the cycle's own time, and how long after
// it the shared copies of all 64 databases are current.
#include "BenchSupport.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include "cycle/DataCycle.h"
#include "shell/Station.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cycle_archive_bench {

using namespace benchsupport;

constexpr int Probes = 64;
constexpr int YearOfMinutes = 365 * 1440;

void FillYear(const QString& path, int year) {
    QString error;
    if (!ArchiveDatabase::Create(path, &error)) qFatal("%s", qPrintable(error));
    ArchiveDatabase db;
    db.Open(path, ArchiveDatabase::Access::ReadWrite);
    db.Begin();
    const double start = daycount::FromDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    for (int i = 0; i < YearOfMinutes; ++i)
        db.Exec(QStringLiteral("INSERT INTO S_zaznam VALUES (?,?,?,?,?,?,?)"),
                {i + 1, start + i / 1440.0, 12000 + i % 100, 60, 20.5, 40, 60});
    db.Commit();
}

void BM_CycleOf64RecordingProbesSharingOn(benchmark::State& state) {
    QTemporaryDir dir, share;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    const int year = clock.Now().date().year();
    QDir().mkpath(archivefiles::YearFolder(dir.path(), year));
    QDir().mkpath(share.filePath(QStringLiteral("DATABASE")));
    const QString first = archivefiles::DbFile(dir.path(), 1, year);
    FillYear(first, year);
    for (int slot = 2; slot <= Probes; ++slot) QFile::copy(first, archivefiles::DbFile(dir.path(), slot, year));
    for (int slot = 1; slot <= Probes; ++slot) {
        ProbeRecord& p = station.probes[slot];
        p.Type = QStringLiteral("TRV3D");
        p.Connection = QStringLiteral("RANDOM");
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("nSv/h");
        p.Alarm1 = 1e6f;
        p.Alarm2 = 2e6f;
        p.Alarm3 = 3e6f;
        p.NormalPeriod = 0;  // a record in every cycle
        p.AlarmPeriod = 0;
    }
    station.cycle.DataPeriod = 10;
    station.archive.SharePath = share.path();
    station.archive.ShareEnabled[0] = 1;

    double copiesMs = 0;
    int firstCycle = 0;
    for (auto _ : state) {
        RunDataCycle(station, firstCycle);
        state.PauseTiming();
        QElapsedTimer copying;
        copying.start();
        if (!station.shareCopier.WaitIdle(600000)) state.SkipWithError("copies did not end");
        copiesMs += double(copying.elapsed());
        state.ResumeTiming();
    }
    state.counters["copies_current_ms_after_cycle"] = copiesMs / Rounds(state);
    state.counters["db_MB"] = double(QFileInfo(first).size()) / 1e6;
    if (!station.status.PanelText(1).startsWith(QStringLiteral("DEMO")))
        state.SkipWithError(qPrintable(station.status.PanelText(1)));
}

BENCHMARK(BM_CycleOf64RecordingProbesSharingOn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace cycle_archive_bench
