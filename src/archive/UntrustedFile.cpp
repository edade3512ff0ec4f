#include "archive/UntrustedFile.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace untrusteddb {

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What stands at `path` (a link followed), without opening it; false when nothing does.
bool StatusOf(const QString& path, struct stat& status) {
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// The first byte of a rollback journal's header: zero once its transaction is over (a journal
// kept and zeroed instead of deleted), anything else while it holds one.
bool JournalHoldsTransaction(const QString& journal) {
    UntrustedFile file;
    QString ignored;
    // Anything there but a journal that can be read to be over counts as one under way.
    if (file.Open(journal, &ignored) != UntrustedFile::Opened::Yes) return true;
    const QByteArray head = file.Read(0, 1);
    return head.isEmpty() ? file.Size() > 0 : head[0] != '\0';
}

}  // namespace

UntrustedFile::~UntrustedFile() {
    if (fd_ >= 0) ::close(fd_);
}

UntrustedFile::Opened UntrustedFile::Open(const QString& path, QString* why) {
    struct stat named {};
    if (!StatusOf(path, named)) {
        const int error = errno;
        *why = SystemError(error);
        return error == ENOENT || error == ENOTDIR ? Opened::Missing : Opened::Unreadable;
    }
    if (!S_ISREG(named.st_mode)) {
        *why = QStringLiteral("není obyčejný soubor");
        return Opened::NotRegular;
    }
    // Without waiting: should a pipe have been put there since, its opening does not block.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        *why = SystemError(errno);
        return Opened::Unreadable;
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        ::close(fd_);
        fd_ = -1;
        *why = QStringLiteral("není obyčejný soubor");
        return Opened::NotRegular;
    }
    size_ = opened.st_size;
    return Opened::Yes;
}

QByteArray UntrustedFile::Read(qint64 offset, int size) const {
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, std::size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

bool WriteUnderWay(const QString& path, QString* why) {
    const QString journal = path + QStringLiteral("-journal");
    const QString log = path + QStringLiteral("-wal");
    struct stat status {};
    const bool journalHolds = StatusOf(journal, status) && JournalHoldsTransaction(journal);
    const bool logHolds = !journalHolds && StatusOf(log, status) && (!S_ISREG(status.st_mode) || status.st_size > 0);
    if (!journalHolds && !logHolds) return false;
    *why = QStringLiteral("databáze se právě zapisuje (leží u ní %1)")
               .arg(QFileInfo(journalHolds ? journal : log).fileName());
    return true;
}

}  // namespace untrusteddb
