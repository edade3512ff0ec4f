#include "archive/FileCopy.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Copies what is left of `in` to the end of `out`: in the kernel where both files allow it,
// else through a buffer. false with errno set when it failed.
bool CopyAll(int in, int out) {
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0) return true;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return true;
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
    }
}
}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

bool Snapshot(const QString& sourceName, QTemporaryFile& snapshot, QString* error) {
    const QString source = ExistingSpelling(sourceName);
    if (!QFileInfo(source).isFile()) {
        if (error) *error = QStringLiteral("Soubor %1 neexistuje.").arg(sourceName);
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    // In the temporary folder, not beside the source: the archive's folders are published
    // whole ("NET"), and a snapshot there would be published with them. The kernel copies
    // without our buffers where the two file systems allow it.
    snapshot.setFileTemplate(QDir::temp().filePath(QStringLiteral("zolt-share-XXXXXX")));
    if (!snapshot.open()) {
        if (error) *error = snapshot.errorString();
        return false;
    }
    if (!CopyAll(in.handle(), snapshot.handle())) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool SameFile(const QString& sourceName, const QString& destinationName) {
    const QFileInfo source(ExistingSpelling(sourceName));
    const QFileInfo destination(ExistingSpelling(destinationName));
    return source.exists() && destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath();
}

bool WriteReplacing(const QString& snapshot, const QString& destinationName, QString* error) {
    const QString destination = ExistingSpelling(destinationName);
    // Written beside the destination, then renamed over it in one step: readers never see
    // half a file. One writer at a time per destination: within the station every copy into
    // the shared folder holds the file's lock (ShareCopier), and a second instance is refused
    // at start-up. So a fixed name serves, and one left by a copy cut off is written over.
    const QByteArray partial = QFile::encodeName(destination + QStringLiteral(".part"));
    const auto failed = [&] {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(partial.constData());
        return false;
    };
    const auto open = [&] {
        // Never through a link: the share is written by others too.
        return ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    };
    int fd = open();
    if (fd < 0 && errno == ELOOP && ::unlink(partial.constData()) == 0) fd = open();
    if (fd < 0) return failed();
    QFile in(snapshot);
    if (!in.open(QIODevice::ReadOnly) || !CopyAll(in.handle(), fd)) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return failed();
    }
    if (::close(fd) != 0) return failed();
    if (::rename(partial.constData(), QFile::encodeName(destination).constData()) != 0) return failed();
    return true;
}
}  // namespace filecopy

namespace {
double CopyWaitMs(const Station& station, CopyWait wait) {
    if (wait != CopyWait::Cycle) return OwnCopyLimitMs;
    constexpr double Longest = 2000;
    const double period = station.cycle.DataPeriod;
    return period > 0 ? std::min(Longest, period * 1000.0 / 4) : Longest;
}

// The station's events go on meanwhile (it has one thread); the time is measured on the
// station's monotonic clock. When the program is ending, only the end's own copy is waited for.
bool AwaitCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait) {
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
}  // namespace

bool AwaitShareCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait) {
    return AwaitCopy(station, copy, wait);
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
