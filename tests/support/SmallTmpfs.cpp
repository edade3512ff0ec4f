/*
 * Mounts a tmpfs of the given size, with nosuid and nodev, over this object's own temporary
 * folder, keeping the strerror text when mounting fails. It unmounts on destruction and can fill
 * the file system until the kernel refuses room.
 */
#include "support/SmallTmpfs.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallTmpfs::SmallTmpfs(qint64 bytes) {
    if (!mountPoint_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", QFile::encodeName(Path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
    if (!mounted_) error_ = QString::fromLocal8Bit(std::strerror(errno));
}

SmallTmpfs::~SmallTmpfs() {
    if (!mounted_) return;
    const QByteArray path = QFile::encodeName(Path());
    // A plain unmount first; when that fails, as while a file there is still held open, the mount
    // is detached instead.
    if (::umount2(path.constData(), 0) != 0) ::umount2(path.constData(), MNT_DETACH);
}

bool SmallTmpfs::TakeAllRoom(const QString& name) const {
    const int fd = ::open(QFile::encodeName(File(name)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray chunk(4096, 'f');
    ssize_t n = 0;
    // Keeps writing while writes succeed and retries those cut short by a signal; a return of 0 or
    // any other error ends the loop.
    do n = ::write(fd, chunk.constData(), std::size_t(chunk.size()));
    while (n > 0 || (n < 0 && errno == EINTR));
    // Only ENOSPC counts as full, so any other error makes TakeAllRoom return false.
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}
