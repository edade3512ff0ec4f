// A database of 1 MiB copied into a far share: zolt-slowfs at 1 MB a second, each write call
// taking 0, 50 ms, 300 ms or 1 s besides its bytes (the round trip and the flush across a slow
// link), as each piece of the copy is one write. The wall time of the copy, from a share
// copier that has learnt nothing of the share yet, and the write calls it took. The file
// system's binary is ZOLT_SLOWFS_BIN, else the one built beside the benchmarks; without FUSE the
// benchmark is skipped.
#include "BenchSupport.h"
#include "archive/ShareCopier.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace share_copy_bench {

constexpr qint64 Rate = 1000 * 1000;
constexpr int FileBytes = 1024 * 1024;

QString SlowFsBinary() {
    const QString given = qEnvironmentVariable("ZOLT_SLOWFS_BIN");
    if (!given.isEmpty()) return given;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/support/slowfs/zolt-slowfs");
}

bool IsMountPoint(const QString& path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(" " + QFile::encodeName(path) + " ");
}

// zolt-slowfs mounted on a temporary folder, steered through its control folder.
class FarShare {
public:
    FarShare() {
        root_ = QFileInfo(dir_.path()).canonicalFilePath();
        for (const char* folder : {"backing", "share", "control"}) QDir(root_).mkdir(QString::fromLatin1(folder));
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0 || !QFileInfo(SlowFsBinary()).isExecutable()) {
            if (fuse >= 0) ::close(fuse);
            return;
        }
        ::close(fuse);
        fs_.start(SlowFsBinary(), {"--backing=" + root_ + "/backing", "--control=" + root_ + "/control",
                                   "--die-with-parent", Path(), "-f", "-o", "max_threads=16,auto_unmount"});
        QElapsedTimer waited;
        waited.start();
        while (fs_.waitForStarted(1000) && !IsMountPoint(Path()) && waited.elapsed() < 10000) QThread::msleep(10);
    }
    ~FarShare() {
        if (IsMountPoint(Path())) QProcess::execute(QStringLiteral("fusermount3"), {"-u", Path()});
        if (fs_.state() != QProcess::NotRunning && !fs_.waitForFinished(5000)) {
            fs_.kill();
            fs_.waitForFinished(5000);
        }
    }
    bool Mounted() const { return IsMountPoint(Path()); }
    QString Path() const { return root_ + QStringLiteral("/share"); }
    void Set(const char* name, qint64 value) {
        QSaveFile file(root_ + "/control/" + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(value) + "\n");
            file.commit();
        }
    }
    qint64 WriteCalls() const {
        QFile file(root_ + QStringLiteral("/control/write_calls"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

private:
    // In memory where it can be, so that the backing disk's own flushes (shared with whatever
    // else the machine does) do not blur the share's pace.
    QTemporaryDir dir_{QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/zolt-bench-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/zolt-bench-XXXXXX")};
    QString root_;
    QProcess fs_;
};

void BM_ShareCopyOf1MiBAt1MBps(benchmark::State& state) {
    const int callMs = int(state.range(0));
    FarShare share;
    if (!share.Mounted()) {
        state.SkipWithError("zolt-slowfs could not be mounted (no FUSE, or ZOLT_SLOWFS_BIN unset)");
        return;
    }
    QTemporaryDir station;
    const QString source = station.filePath(QStringLiteral("S01_2026.MDB"));
    {
        QFile file(source);
        QByteArray bytes(FileBytes, '\0');
        for (int i = 0; i < FileBytes; ++i) bytes[i] = char((unsigned(i) * 7919u) >> 3);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != FileBytes) {
            state.SkipWithError("the source could not be written");
            return;
        }
    }
    share.Set("bytes_per_s", Rate);
    share.Set("delay_ms", callMs);
    const QString destination = share.Path() + QStringLiteral("/S01_2026.MDB");
    qint64 calls = 0;
    for (auto _ : state) {
        const qint64 callsBefore = share.WriteCalls();
        ShareCopier copier;  // a lane that knows nothing of the share yet
        QElapsedTimer took;
        took.start();
        const auto pending = copier.SendDatabase(share.Path(), source, destination);
        if (!pending->WaitFor(std::chrono::minutes(10)) || !pending->Outcome().copied) {
            state.SkipWithError("the copy failed or took over ten minutes");
            return;
        }
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
        calls += share.WriteCalls() - callsBefore;
    }
    share.Set("delay_ms", 0);
    state.counters["writes"] = double(calls) / double(state.iterations());
    state.counters["callMs"] = callMs;
}
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(300)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace share_copy_bench
