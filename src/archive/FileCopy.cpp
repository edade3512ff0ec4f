#include "archive/FileCopy.h"
#include "archive/CopyPiece.h"
#include "archive/HotJournal.h"
#include "common/MarkedName.h"
#include "common/StationFolder.h"
#include "common/SystemErrorText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

QString ErrnoText() { return systemerror::Errno(errno); }

// What a kernel copy says when it cannot copy between these two files at all: the next way
// is tried from where it stopped.
bool CannotCopyThisWay(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// A snapshot goes into memory: the pieces are as large as make the copy cheap.
constexpr off_t SnapshotPiece = 1024 * 1024;

// The file systems whose writes go to another machine (network mounts, and FUSE, which may be
// one): their clients may keep written bytes in memory and send them only when the file is
// flushed, a flush that would then move the whole file unseen.
bool WritesGoElsewhere(int fd) {
    constexpr unsigned long Nfs = 0x6969, Smb = 0x517B, Cifs = 0xFF534D42, Smb2 = 0xFE534D42, Fuse = 0x65735546,
                            NineP = 0x01021997, Ceph = 0x00C36400, Afs = 0x5346414F, Coda = 0x73757245;
    struct statfs info{};
    if (::fstatfs(fd, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL) {
    case Nfs: case Smb: case Cifs: case Smb2: case Fuse: case NineP: case Ceph: case Afs: case Coda: return true;
    default: return false;
    }
}

// Sends the piece just written on to the other machine and waits until it is there. false with
// errno set when the file system reported a failure to write it.
bool FlushPiece(int fd, off_t from, off_t length) {
    if (::sync_file_range(fd, from, length,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
        return true;
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == ESPIPE;
}

// SQLite's database files begin with this.
bool IsDatabase(int fd) {
    static constexpr char Header[] = "SQLite format 3";  // its closing zero is the header's 16th byte
    char head[sizeof Header] = {};
    return ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, Header, sizeof Header) == 0;
}

// The ways of copying, tried in this order until the two files allow one: in the kernel
// within a file system (copy_file_range), in the kernel between others (sendfile), through a
// buffer.
enum class Way { CopyRange, SendFile, Buffer };

// Writes the bytes of `in` from `offset` to `end` at the end of `out` through a buffer. The
// file ending early is no failure: `offset` then stays where it ended.
bool CopyThroughBuffer(int in, off_t& offset, off_t end, int out, std::vector<char>& buffer) {
    if (buffer.size() < size_t(end - offset)) buffer.resize(size_t(end - offset));
    while (offset < end) {
        const ssize_t got = ::pread(in, buffer.data(), size_t(std::min<off_t>(end - offset, off_t(buffer.size()))), offset);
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
        offset += got;
    }
    return true;
}

enum class KernelCopy { Done, NotThisWay, Failed };

// Runs one way of copying in the kernel until `end` is reached; `step` copies at most the
// bytes it is given from `offset` on and moves it.
template <typename Step>
KernelCopy CopyInKernel(off_t& offset, off_t end, const Step& step) {
    while (offset < end) {
        const ssize_t copied = step(size_t(end - offset));
        if (copied > 0) continue;
        if (copied < 0 && errno == EINTR) continue;
        if (copied == 0 || CannotCopyThisWay(errno)) return KernelCopy::NotThisWay;
        return KernelCopy::Failed;
    }
    return KernelCopy::Done;
}

// Copies bytes `offset` to `end` of `in` to the end of `out` the way given, taking the next
// way (kept for the pieces after) where the files do not allow it. false with errno set.
bool CopyPart(int in, int out, off_t& offset, off_t end, Way& way, std::vector<char>& buffer) {
    if (way == Way::CopyRange) {
        const KernelCopy copied = CopyInKernel(offset, end, [&](size_t left) {
            return ::copy_file_range(in, &offset, out, nullptr, left, 0);
        });
        if (copied != KernelCopy::NotThisWay) return copied == KernelCopy::Done;
        way = Way::SendFile;
    }
    if (way == Way::SendFile) {
        const KernelCopy copied =
            CopyInKernel(offset, end, [&](size_t left) { return ::sendfile(out, in, &offset, left); });
        if (copied != KernelCopy::NotThisWay) return copied == KernelCopy::Done;
        way = Way::Buffer;
    }
    return CopyThroughBuffer(in, offset, end, out, buffer);
}

enum class Copied { Whole, Stopped, Failed };

// Copies the whole of `in`, from its start whatever its position, to the end of `out` a piece
// at a time, each flushed on to its file system's machine when `flushEach` says so, telling
// `written` after each piece. Failed with errno set.
Copied CopyAll(int in, int out, CopyPiece& piece, bool flushEach, const ChunkWritten& written) {
    struct stat info{};
    if (::fstat(in, &info) != 0) return Copied::Failed;
    off_t offset = 0;
    Way way = Way::CopyRange;
    std::vector<char> buffer;
    while (offset < info.st_size) {
        const off_t before = offset;
        const auto started = std::chrono::steady_clock::now();
        if (!CopyPart(in, out, offset, std::min<off_t>(info.st_size, offset + piece.Size()), way, buffer))
            return Copied::Failed;
        if (flushEach && offset > before && !FlushPiece(out, before, offset - before)) return Copied::Failed;
        piece.Written(offset - before, std::chrono::steady_clock::now() - started);
        if (!written()) return Copied::Stopped;
        if (offset == before) break;  // the file ended early: nothing more to copy
    }
    return Copied::Whole;
}

// The names a copy writes under before its rename: "<shared name>.zolt-" and six random
// letters or digits, so that a name found there again is known to be a copy of ours cut off.
const MarkedName ScratchName(QStringLiteral(".zolt-"));

bool IsScratchNameOf(const QString& entry, const QString& fileName) {
    return ScratchName.IsOf(entry, fileName, Qt::CaseInsensitive);
}

// A name of its own beside the destination, created for this copy alone: an existing name
// (a link, a pipe, another's file) is never opened. -1 with errno set when none could be made.
int CreateScratch(const QString& destination, QByteArray& scratch) {
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        scratch = QFile::encodeName(ScratchName.Make(destination));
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
        if (error) *error = systemerror::OfFile(*in);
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
    CopyPiece piece(SnapshotPiece);
    if (!snapshot.Taken() || CopyAll(in->handle(), snapshot.Fd(), piece, false, ChunkWritten()) != Copied::Whole) {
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

// Read with O_NOFOLLOW and O_NONBLOCK: the share is written by others too, and what stands
// under the name may have become a link or a pipe since it was looked at.
std::optional<ContentMark> MarkOf(const QString& pathName) {
    constexpr off_t CounterAt = 24, CounterBytes = 4;
    const QByteArray path = QFile::encodeName(ExistingSpelling(pathName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info{};
    std::optional<ContentMark> mark;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const bool hasCounter = info.st_size >= CounterAt + CounterBytes;
        QByteArray bytes(hasCounter ? CounterBytes : qsizetype(info.st_size), Qt::Uninitialized);
        if (::pread(fd, bytes.data(), size_t(bytes.size()), hasCounter ? CounterAt : 0) == bytes.size())
            mark = ContentMark{qint64(info.st_size), bytes};
    }
    ::close(fd);
    return mark;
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

std::optional<QString> ScratchOwner(const QString& entry) {
    const qsizetype owner = ScratchName.OwnerLength(entry);
    if (owner <= 0 || !IsScratchNameOf(entry, entry.left(owner))) return std::nullopt;
    return entry.left(owner);
}

bool WriteReplacing(int from, const QString& destinationName, const ChunkWritten& written, QString* error) {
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
    const auto stopped = [&] {
        ::unlink(scratch.constData());
        if (error) *error = QStringLiteral("Soubor se během kopírování změnil.");
        return false;
    };
    CopyPiece ownPiece;
    CopyPiece& piece = written.Piece() ? *written.Piece() : ownPiece;
    const Copied copied = CopyAll(from, fd, piece, WritesGoElsewhere(fd), written);
    if (copied != Copied::Whole) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return copied == Copied::Stopped ? stopped() : failed();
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
    if (!written()) return stopped();
    if (IsDatabase(from)) hotjournal::RemoveJournalsBeside(destination);
    if (::rename(scratch.constData(), QFile::encodeName(destination).constData()) != 0) return failed();
    return true;
}
}  // namespace filecopy
