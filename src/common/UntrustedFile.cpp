#include "common/UntrustedFile.h"
#include "common/SystemErrorText.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace untrusted {

namespace {

QString SystemError(int error) { return systemerror::Errno(error); }

// What stands at `path` (a link followed), without opening it; false when nothing does.
bool StatusOf(const QString& path, struct stat& status) {
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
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

QByteArray UntrustedFile::Read(qint64 offset, int size, bool* failed) const {
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, std::size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && failed) *failed = true;
        if (n <= 0) break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

}  // namespace untrusted
