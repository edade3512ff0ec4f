// One cycle in which 64 probes each write an archive record, with sharing on and every
// database holding a year of one-minute records: the cycle's own time, how long after it
// the shared copies of all 64 databases are current, and how many bytes reach the disk on
// their way (once the databases' size when each byte is written once).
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
#include <fstream>
#include <string>
#include <sys/vfs.h>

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

// The bytes this process has had written to storage: "write_bytes" of /proc/self/io. The
// kernel counts a page when a write makes it dirty in the page cache of a file system that
// writes back to a disk (ext4, xfs; not tmpfs, nor the memory of a memfd), whatever the call
// (write, copy_file_range, sendfile) and whether or not the file is deleted before the page
// reaches the disk. So the count over a batch holds the shared copies and any snapshot put in
// the temporary folder, plus the cycle's own appends and DIDU.AKT (a few pages per database,
// small beside a 37.5 MB database); a snapshot held in memory is not in it, as it reaches no
// disk. -1 when the file cannot be read.
double BytesWrittenToStorage() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "write_bytes:") return value;
    return -1;
}

// A folder whose writes the count above sees.
bool OnDiskFileSystem(const QString& folder) {
    constexpr long TmpfsMagic = 0x01021994;
    struct statfs info{};
    return ::statfs(QFile::encodeName(folder).constData(), &info) == 0 && long(info.f_type) != TmpfsMagic;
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
    double written = 0;
    int firstCycle = 0;
    for (auto _ : state) {
        const double writtenBefore = BytesWrittenToStorage();
        RunDataCycle(station, firstCycle);
        state.PauseTiming();
        QElapsedTimer copying;
        copying.start();
        if (!station.shareCopier.WaitIdle(600000)) state.SkipWithError("copies did not end");
        copiesMs += double(copying.elapsed());
        written += BytesWrittenToStorage() - writtenBefore;
        state.ResumeTiming();
    }
    const double databaseBytes = double(QFileInfo(first).size());
    state.counters["copies_current_ms_after_cycle"] = copiesMs / Rounds(state);
    state.counters["db_MB"] = databaseBytes / 1e6;
    if (BytesWrittenToStorage() < 0 || !OnDiskFileSystem(share.path()) || !OnDiskFileSystem(QDir::tempPath())) {
        state.SetLabel("share or temporary folder on tmpfs: bytes written not counted");
    } else {
        state.counters["written_MB_per_batch"] = written / Rounds(state) / 1e6;
        // 1 when each database goes to the disk once, 2 when it goes through a snapshot on disk.
        state.counters["written_per_db_bytes"] = written / Rounds(state) / (Probes * databaseBytes);
    }
    if (!station.status.PanelText(1).startsWith(QStringLiteral("DEMO")))
        state.SkipWithError(qPrintable(station.status.PanelText(1)));
}

BENCHMARK(BM_CycleOf64RecordingProbesSharingOn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace cycle_archive_bench
