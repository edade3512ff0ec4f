#include "support/SlowShare.h"
#include <QDir>
#include "support/PatientWait.h"
#include "support/TestLife.h"
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rest limits (PatientWait): a busy machine never counts.
constexpr int MountRestLimitMs = 10000;
constexpr int UnmountRestLimitMs = 5000;
constexpr int BusyRestLimitMs = 2000;
constexpr int HangWatchLookMs = 100;

QString SlowFsBinary() { return qEnvironmentVariable("ZOLT_SLOWFS_BIN"); }

// Read from the kernel's table rather than by a stat, which a hung mount would not answer.
bool IsMountPoint(const QString& path) {
    QFile table("/proc/self/mountinfo");
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray wanted = QFile::encodeName(path);
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4] == wanted) return true;
    }
    return false;
}

// fusermount3 with the arguments given; false when it failed or did not end.
bool FuseUnmount(const QStringList& arguments) {
    QProcess unmount;
    unmount.start("fusermount3", arguments);
    if (!WaitForEnd(unmount, UnmountRestLimitMs)) {
        unmount.kill();
        unmount.waitForFinished(-1);
        return false;
    }
    return unmount.exitStatus() == QProcess::NormalExit && unmount.exitCode() == 0;
}

// A rename, or where `to` lies on another file system a copy of the file or of the folder with
// all it holds, and what was moved then removed.
bool MoveAcross(const QString& from, const QString& to) {
    if (QDir().rename(from, to)) return true;
    std::error_code error;
    const std::filesystem::path source = QFile::encodeName(from).toStdString();
    std::filesystem::copy(source, QFile::encodeName(to).toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    return !error && std::filesystem::remove_all(source, error) > 0 && !error;
}

}  // namespace

bool SlowShare::Available() {
    const QString binary = SlowFsBinary();
    if (binary.isEmpty() || !QFileInfo(binary).isExecutable()) return false;
    if (QStandardPaths::findExecutable("fusermount3").isEmpty()) return false;
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

SlowShare::SlowShare(int delayMs, Reach reach)
    : root_(QString::fromStdString(testlife::MemoryFolder()) + QStringLiteral("/share-XXXXXX")) {
    if (!root_.isValid()) {
        error_ = "no temporary folder";
        return;
    }
    rootPath_ = QFileInfo(root_.path()).canonicalFilePath();
    for (const char* folder : {"backing", "share", "control"}) QDir(root_.path()).mkdir(folder);
    SetDelayMs(delayMs);
    // Threads enough that operations held by a hang leave room for the ones after them.
    QString options = "max_threads=64,max_idle_threads=10,auto_unmount,fsname=zolt-slowfs";
    if (reach == Reach::EveryUser) {
        // The way to the mount point is open to all, and the mount lets others in; the file
        // system does every operation as the test's user, whoever asks.
        ::chmod(QFile::encodeName(rootPath_).constData(), 0755);
        options += ",allow_other";
    }
    fs_.setProcessChannelMode(QProcess::MergedChannels);
    fs_.start(SlowFsBinary(), {"--backing=" + Backing(), "--control=" + rootPath_ + "/control",
                               "--die-with-parent", Path(), "-f", "-o", options});
    if (!fs_.waitForStarted(-1)) {
        error_ = "zolt-slowfs did not start: " + fs_.errorString();
        return;
    }
    WaitMounted();
}

SlowShare::~SlowShare() {
    // Never a hung mount left behind: it would hang whatever touches it later.
    {
        std::lock_guard<std::mutex> lock(hangMutex_);
        ending_ = true;
    }
    hangChanged_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    if (rootPath_.isEmpty()) return;
    Release();
    Unmount();
}

bool SlowShare::WaitMounted() {
    if (WaitPatiently([&] { return IsMountPoint(Path()) || fs_.state() == QProcess::NotRunning; }, MountRestLimitMs,
                      {}, 10) &&
        IsMountPoint(Path()))
        return true;
    error_ = fs_.state() == QProcess::NotRunning
                 ? "zolt-slowfs ended: " + QString::fromLocal8Bit(fs_.readAll())
                 : "zolt-slowfs did not mount, resting " + QString::number(MountRestLimitMs) + " ms";
    return false;
}

void SlowShare::Unmount() {
    // Operations a hang held end moments after its release; until then the mount is busy.
    WaitPatiently([&] { return !IsMountPoint(Path()) || FuseUnmount({"-u", Path()}); }, BusyRestLimitMs);
    if (fs_.state() != QProcess::NotRunning && !WaitForEnd(fs_, UnmountRestLimitMs)) {
        fs_.terminate();
        if (!WaitForEnd(fs_, UnmountRestLimitMs)) fs_.kill();
        fs_.waitForFinished(-1);
    }
    // Busy or its process gone: detached now, freed once the last user lets go.
    if (IsMountPoint(Path()) && !FuseUnmount({"-u", "-z", Path()}))
        ::umount2(QFile::encodeName(Path()).constData(), MNT_DETACH);
    // The helper that unmounts when the file system's process goes (auto_unmount) ends a moment
    // after it: the share goes with it.
    const std::string point = QFile::encodeName(Path()).toStdString();
    WaitPatiently([&] {
        for (const testlife::Process& p : testlife::OwnProcesses())
            if (p.command.find(point) != std::string::npos) return false;
        return true;
    });
}

bool SlowShare::Mounted() const { return fs_.state() == QProcess::Running && IsMountPoint(Path()); }

QString SlowShare::Error() const { return error_; }

QString SlowShare::Path() const { return rootPath_ + "/share"; }

QString SlowShare::Backing() const { return rootPath_ + "/backing"; }

QString SlowShare::ControlFile(const QString& name) const { return rootPath_ + "/control/" + name; }

void SlowShare::SetControl(const QString& name, qint64 value) {
    // Replaced whole: the file system never reads half a number.
    QSaveFile file(ControlFile(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(value) + "\n");
        file.commit();
    }
}

void SlowShare::SetDelayMs(int ms) { SetControl("delay_ms", ms); }

void SlowShare::SetBytesPerSecond(qint64 rate) { SetControl("bytes_per_s", rate); }

qint64 SlowShare::Told(const QString& name) const {
    QFile file(ControlFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

qint64 SlowShare::BytesWritten() const { return Told("written_bytes"); }

qint64 SlowShare::WriteCalls() const { return Told("write_calls"); }

qint64 SlowShare::BytesRead() const { return Told("read_bytes"); }

qint64 SlowShare::BytesOfAWriteUnderWay() const { return Told("writing_bytes"); }

void SlowShare::DropInAWriteOf(qint64 bytes, qint64 rate, int delayMs) {
    SetControl("drop_to_bytes_per_s", rate);
    SetControl("drop_to_delay_ms", delayMs);
    SetControl("drop_at_write_bytes", bytes);
}

qint64 SlowShare::Dropped() const { return Told("dropped"); }

bool SlowShare::MoveIn(const QString& local, const QString& name) {
    const QString backing = Backing() + u'/' + name;
    if (!QDir().mkpath(QFileInfo(backing).path())) return false;
    if (QFileInfo::exists(local) && !MoveAcross(local, backing)) return false;
    return QFile::link(Path() + u'/' + name, local);
}

void SlowShare::Hang() {
    {
        std::lock_guard<std::mutex> lock(hangMutex_);
        hung_ = true;
        ++hangs_;
        if (!watchdog_.joinable()) watchdog_ = std::thread([this] { WatchHang(); });
    }
    hangChanged_.notify_all();
    QFile file(ControlFile("hang"));
    if (file.open(QIODevice::WriteOnly)) file.close();
}

void SlowShare::Release() {
    {
        std::lock_guard<std::mutex> lock(hangMutex_);
        hung_ = false;
    }
    QFile::remove(ControlFile("hang"));
}

bool SlowShare::Expired() const {
    std::lock_guard<std::mutex> lock(hangMutex_);
    return expired_;
}

void SlowShare::WatchHang() {
    // This thread's looks never count itself: it stands for the server that went away.
    const int watchdogMs = int(std::chrono::milliseconds(Watchdog).count());
    std::unique_lock<std::mutex> lock(hangMutex_);
    while (!ending_) {
        hangChanged_.wait_for(lock, std::chrono::milliseconds(HangWatchLookMs), [this] { return ending_ || hung_; });
        if (ending_ || !hung_) continue;
        // Each hang counts its own time afresh: one released, or followed by another, ends this one.
        const int hang = hangs_;
        const bool over = WaitPatientlyOn(
            hangChanged_, lock, [&] { return ending_ || !hung_ || hangs_ != hang; }, watchdogMs, HangWatchLookMs);
        if (!over) {
            expired_ = true;
            hung_ = false;
            QFile::remove(ControlFile("hang"));
        }
    }
}
