#include "common/AppendedFile.h"
#include "common/SystemErrorText.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace appendedfile {

namespace {

bool Failed(const QString& why, QString* error) {
    if (error) *error = why;
    return false;
}

QString SystemError() { return systemerror::Errno(errno); }

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool Append(const QString& path, const QByteArray& bytes, QString* error) {
    // Without waiting: a pipe nobody reads refuses at once instead of blocking the opening.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(errno == ENXIO ? QStringLiteral("není obyčejný soubor") : SystemError(), error);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failed(QStringLiteral("není obyčejný soubor"), error);
    }
    const bool written = WriteAll(fd, bytes);
    const QString why = written ? QString() : SystemError();
    if (::close(fd) != 0 && written) return Failed(SystemError(), error);
    return written || Failed(why, error);
}

}  // namespace appendedfile
