#include "archive/FileCopy.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filecopy {
namespace {
// The station folders came from a file system that ignores letter case: "didu.akt" is
// the file the cycle wrote as "DIDU.AKT", and a copy replaces a "DIDU.AKT" already there
// instead of putting a second file beside it.
QString ExistingSpelling(const QString& path) {
    if (QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    return StationFolder::FindCaseInsensitive(info.path(), info.fileName());
}

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// What a kernel copy says when it cannot copy between these two files at all: the next way
// is tried from where it stopped.
bool CannotCopyThisWay(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Writes the bytes of `in` from `offset` to `size` at the end of `out` through a buffer.
bool CopyThroughBuffer(int in, off_t offset, off_t size, int out) {
    std::vector<char> buffer(1 << 20);
    while (offset < size) {
        const ssize_t got = ::pread(in, buffer.data(), buffer.size(), offset);
        if (got == 0) return true;  // the file ended early: nothing more to copy
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer.data() + done, size_t(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return false;
            done += written;
        }
        offset += got;
    }
    return true;
}

enum class KernelCopy { Done, NotThisWay, Failed };

// Runs one way of copying in the kernel until `size` is reached; `step` copies at most the
// bytes it is given from `offset` on and moves it.
template <typename Step>
KernelCopy CopyInKernel(off_t& offset, off_t size, const Step& step) {
    while (offset < size) {
        const ssize_t copied = step(size_t(size - offset));
        if (copied > 0) continue;
        if (copied < 0 && errno == EINTR) continue;
        if (copied == 0 || CannotCopyThisWay(errno)) return KernelCopy::NotThisWay;
        return KernelCopy::Failed;
    }
    return KernelCopy::Done;
}

// Copies the whole of `in`, from its start whatever its position, to the end of `out`: in the
// kernel where the two files allow (copy_file_range within a file system, sendfile between
// others), else through a buffer. false with errno set when it failed.
bool CopyAll(int in, int out) {
    struct stat info{};
    if (::fstat(in, &info) != 0) return false;
    off_t offset = 0;
    KernelCopy copied = CopyInKernel(offset, info.st_size, [&](size_t left) {
        return ::copy_file_range(in, &offset, out, nullptr, left, 0);
    });
    if (copied == KernelCopy::NotThisWay)
        copied = CopyInKernel(offset, info.st_size, [&](size_t left) { return ::sendfile(out, in, &offset, left); });
    if (copied == KernelCopy::NotThisWay) return CopyThroughBuffer(in, offset, info.st_size, out);
    return copied == KernelCopy::Done;
}

// The names a copy writes under before its rename: "<shared name>.zolt-" and six random
// letters or digits, so that a name found there again is known to be a copy of ours cut off.
const QString ScratchMark = QStringLiteral(".zolt-");
constexpr int ScratchLetters = 6;

QString ScratchName(const QString& destination) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = destination + ScratchMark;
    for (int i = 0; i < ScratchLetters; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

bool IsScratchNameOf(const QString& entry, const QString& fileName) {
    const qsizetype stem = fileName.size() + ScratchMark.size();
    if (entry.size() != stem + ScratchLetters) return false;
    if (!entry.startsWith(fileName + ScratchMark, Qt::CaseInsensitive)) return false;
    return std::all_of(entry.begin() + stem, entry.end(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

// A copy of the file cut off by an end left its scratch name: the name is removed, never
// opened (it may be anything now: a link, a pipe). Only this file's names: its copies hold
// the file's lock, so none of them is being written now.
void RemoveScratchNamesOf(const QString& destination) {
    const QFileInfo info(destination);
    const QDir folder(info.path());
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (IsScratchNameOf(entry, info.fileName())) ::unlink(QFile::encodeName(folder.filePath(entry)).constData());
}

// A name of its own beside the destination, created for this copy alone: an existing name
// (a link, a pipe, another's file) is never opened. -1 with errno set when none could be made.
int CreateScratch(const QString& destination, QByteArray& scratch) {
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        scratch = QFile::encodeName(ScratchName(destination));
        const int fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

std::unique_ptr<QFile> OpenSource(const QString& sourceName, QString* error) {
    const QString source = ExistingSpelling(sourceName);
    if (!QFileInfo(source).isFile()) {
        if (error) *error = QStringLiteral("Soubor %1 neexistuje.").arg(sourceName);
        return nullptr;
    }
    auto in = std::make_unique<QFile>(source);
    if (!in->open(QIODevice::ReadOnly)) {
        if (error) *error = in->errorString();
        return nullptr;
    }
    return in;
}

MemorySnapshot Snapshot(const QString& sourceName, QString* error) {
    const std::unique_ptr<QFile> in = OpenSource(sourceName, error);
    if (!in) return {};
    // In memory, not in a folder: the station folder is published whole ("NET"), and a file
    // in the temporary folder would be written twice and outlive a crash.
    MemorySnapshot snapshot(::memfd_create("zolt-snapshot", MFD_CLOEXEC));
    if (!snapshot.Taken() || !CopyAll(in->handle(), snapshot.Fd())) {
        if (error) *error = ErrnoText();
        return {};
    }
    return snapshot;
}

bool SameFile(const QString& sourceName, const QString& destinationName) {
    const QFileInfo source(ExistingSpelling(sourceName));
    const QFileInfo destination(ExistingSpelling(destinationName));
    return source.exists() && destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath();
}

bool HoldsCopyOf(const QString& destinationName, const QString& sourceName) {
    struct stat source{}, destination{};
    if (::stat(QFile::encodeName(ExistingSpelling(sourceName)).constData(), &source) != 0) return false;
    if (::lstat(QFile::encodeName(ExistingSpelling(destinationName)).constData(), &destination) != 0) return false;
    const auto notBefore = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
    };
    return S_ISREG(destination.st_mode) && destination.st_size == source.st_size &&
           notBefore(destination.st_mtim, source.st_mtim);
}

bool WriteReplacing(int from, const QString& destinationName, const ShareCopier::StillCurrent& current, QString* error) {
    const QString destination = ExistingSpelling(destinationName);
    // Written beside the destination under a name of its own, then renamed over it in one
    // step: readers never see half a file, and nothing standing in the share is written into.
    RemoveScratchNamesOf(destination);
    QByteArray scratch;
    const int fd = CreateScratch(destination, scratch);
    if (fd < 0) {
        if (error) *error = ErrnoText();
        return false;
    }
    const auto failed = [&] {
        if (error) *error = ErrnoText();
        ::unlink(scratch.constData());
        return false;
    };
    if (!CopyAll(from, fd)) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return failed();
    }
    // On the disk before it replaces the shared file: a crash of the share's host then leaves
    // the former copy or this one, never an empty file under the shared name. Where the share
    // is on the station's own disk this also keeps the copy's data out of the next journal
    // commit, which the appends' syncs would otherwise wait for.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return failed();
    }
    if (::close(fd) != 0) return failed();
    if (current && !current()) {
        ::unlink(scratch.constData());
        if (error) *error = QStringLiteral("Soubor se během kopírování změnil.");
        return false;
    }
    if (::rename(scratch.constData(), QFile::encodeName(destination).constData()) != 0) return failed();
    return true;
}
}  // namespace filecopy

double CycleCopyWaitMs(const Station& station) {
    constexpr double Longest = 2000;
    const double period = station.cycle.DataPeriod;
    return period > 0 ? std::min(Longest, period * 1000.0 / 4) : Longest;
}

namespace {
double CopyWaitMs(const Station& station, CopyWait wait) {
    return wait == CopyWait::Cycle ? CycleCopyWaitMs(station) : OwnCopyLimitMs;
}
}  // namespace

// The station's events go on meanwhile (it has one thread); the time is measured on the
// station's monotonic clock. When the program is ending, only the end's own copy is waited for.
bool AwaitShareCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait) {
    constexpr std::chrono::milliseconds Poll(5);
    const double timeoutMs = CopyWaitMs(station, wait);
    const qint64 start = station.clock.MonotonicMs();
    for (;;) {
        if (copy.WaitFor(Poll)) return true;
        QCoreApplication::processEvents();
        if (station.RunState == Station::ProgramEnding && wait != CopyWait::ProgramEnd)
            return copy.WaitFor(std::chrono::milliseconds(0));
        if (double(station.clock.MonotonicMs() - start) >= timeoutMs) return false;
    }
}

void CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report, CopyWait wait) {
    const std::shared_ptr<ShareCopier::Pending> copy =
        station.shareCopier.Send(filecopy::TrimBlanks(source), filecopy::TrimBlanks(destination));
    const bool copied = AwaitShareCopy(station, *copy, wait) && copy->Outcome().copied;
    result = copied ? 1 : 0;
    StatusModel& status = station.status;
    status.SetPanelText(5, QStringLiteral("NET ON"));
    status.SetPanelText(6, QStringLiteral("NET OFF"));
    status.SetPanelVisible(5, copied);
    status.SetPanelVisible(6, !copied);
    if (report != 1) return;
    if (copied)
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" byl překopírován do ") + destination, 1);
    else
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" nelze kopírovat !"), 3);
}
