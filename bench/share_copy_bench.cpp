// A database of 1 MiB copied into a far share: zolt-slowfs at 1 MB a second, each write call
// taking 0, 50 ms, 300 ms or 1 s besides its bytes (the round trip and the flush across a slow
// link), as each piece of the copy is one write. The wall time of the copy, from a share
// copier that has learnt nothing of the share yet, and the write calls it took. And a database
// of 118,784 bytes copied into a share crawling at 2 kB a second with write calls of 0, 300 ms
// or 1 s, in pieces sized to the share (a piece size that has learnt nothing of it yet) and in
// fixed pieces of 8 KiB, which the sized pieces must never be slower than. The file system's
// binary is ZOLT_SLOWFS_BIN, else the one built beside the benchmarks; without FUSE the
// benchmark is skipped.
#include "BenchSupport.h"
#include "archive/CopyPiece.h"
#include "archive/FileCopy.h"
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

// A file of `size` bytes that no file system compresses away; false when it could not be written.
bool WriteSource(const QString& path, int size) {
    QFile file(path);
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char((unsigned(i) * 7919u) >> 3);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size;
}

// Copies a source of `fileBytes` into the far share at `rate`, each write call taking range(0)
// ms, once an iteration by `copy` (false with the reason when it failed), timing each copy and
// counting the write calls it took.
template <typename Copy>
void TimeCopies(benchmark::State& state, qint64 rate, int fileBytes, const Copy& copy) {
    const int callMs = int(state.range(0));
    FarShare share;
    if (!share.Mounted()) {
        state.SkipWithError("zolt-slowfs could not be mounted (no FUSE, or ZOLT_SLOWFS_BIN unset)");
        return;
    }
    QTemporaryDir station;
    const QString source = station.filePath(QStringLiteral("S01_2026.MDB"));
    if (!WriteSource(source, fileBytes)) {
        state.SkipWithError("the source could not be written");
        return;
    }
    share.Set("bytes_per_s", rate);
    share.Set("delay_ms", callMs);
    const QString destination = share.Path() + QStringLiteral("/S01_2026.MDB");
    qint64 calls = 0;
    for (auto _ : state) {
        const qint64 callsBefore = share.WriteCalls();
        QElapsedTimer took;
        took.start();
        QString error;
        if (!copy(source, destination, share.Path(), &error)) {
            const std::string why = ("the copy failed: " + error).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
        calls += share.WriteCalls() - callsBefore;
    }
    share.Set("delay_ms", 0);
    share.Set("bytes_per_s", 0);
    state.counters["writes"] = double(calls) / double(state.iterations());
    state.counters["callMs"] = callMs;
}

void BM_ShareCopyOf1MiBAt1MBps(benchmark::State& state) {
    TimeCopies(state, Rate, FileBytes, [](const QString& source, const QString& destination, const QString& folder,
                                          QString* error) {
        ShareCopier copier;  // a lane that knows nothing of the share yet
        const auto pending = copier.SendDatabase(folder, source, destination);
        if (pending->WaitFor(std::chrono::minutes(10)) && pending->Outcome().copied) return true;
        *error = QStringLiteral("failed or took over ten minutes");
        return false;
    });
}
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(300)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareCopyOf1MiBAt1MBps)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr qint64 CrawlingRate = 2000;
constexpr int CrawlingFileBytes = 118784;

// range(0): the write call's time in ms; range(1): the piece, 0 for pieces sized to the share.
void BM_ShareCopyOf116KiBAt2kBps(benchmark::State& state) {
    const off_t fixedPiece = off_t(state.range(1));
    TimeCopies(state, CrawlingRate, CrawlingFileBytes,
               [&](const QString& source, const QString& destination, const QString&, QString* error) {
                   QFile in(source);
                   if (!in.open(QIODevice::ReadOnly)) {
                       *error = in.errorString();
                       return false;
                   }
                   CopyPiece sized;  // knows nothing of the share yet
                   CopyPiece fixed(fixedPiece > 0 ? fixedPiece : CopyPiece::Smallest);
                   const filecopy::ChunkWritten written([] { return true; }, fixedPiece > 0 ? &fixed : &sized);
                   return filecopy::WriteReplacing(in.handle(), destination, written, error);
               });
}
BENCHMARK(BM_ShareCopyOf116KiBAt2kBps)
    ->Args({0, 0})
    ->Args({0, 8192})
    ->Args({300, 0})
    ->Args({300, 8192})
    ->Args({1000, 0})
    ->Args({1000, 8192})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace share_copy_bench
