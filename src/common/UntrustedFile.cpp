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

// Where the kernel shows the process's descriptors, each as a name that opens the very file.
constexpr char OwnDescriptors[] = "/proc/self/fd/";

// The file a path descriptor stands for, opened for reading through the descriptor itself: the
// very file that was looked at, whatever stands at its name by now.
int ReopenForReading(int pathDescriptor) {
    const QByteArray itself = OwnDescriptors + QByteArray::number(pathDescriptor);
    return ::open(itself.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Why the file looked at could not be opened. The descriptor exists, so its name missing means
// the kernel's process file system is not there (a chroot or a container without /proc): no
// other way opens only the file looked at, since whatever is swapped in at the name meanwhile
// would be opened by it, a pipe or a device too.
QString WhyNotReopened(int error) {
    if (error != ENOENT) return SystemError(error);
    return QStringLiteral("soubor nelze bezpečně otevřít, chybí %1 (souborový systém proc není připojen)")
        .arg(QLatin1String(OwnDescriptors));
}

}  // namespace

UntrustedFile::~UntrustedFile() {
    if (fd_ >= 0) ::close(fd_);
}

UntrustedFile::Opened UntrustedFile::Open(const QString& path, QString* why) {
    // A path descriptor opens nothing: no pipe waits for a writer, no device is woken, whatever
    // stands at the name. What it stands for is looked at first, and only a regular file is
    // then opened, through this descriptor, never by the name again.
    const int looked = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (looked < 0) {
        const int error = errno;
        *why = SystemError(error);
        return error == ENOENT || error == ENOTDIR ? Opened::Missing : Opened::Unreadable;
    }
    struct stat status {};
    const bool regular = ::fstat(looked, &status) == 0 && S_ISREG(status.st_mode);
    if (regular) fd_ = ReopenForReading(looked);
    const int error = errno;
    ::close(looked);
    if (!regular) {
        *why = QStringLiteral("není obyčejný soubor");
        return Opened::NotRegular;
    }
    if (fd_ < 0) {
        *why = WhyNotReopened(error);
        return Opened::Unreadable;
    }
    size_ = status.st_size;
    modifiedMs_ = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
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
