/*
 * Owns a descriptor: Close ends it at once and stores -1, so the destructor skips it; Release
 * closes it without changing errno; WriteAll retries interrupted writes.
 */
#include "common/OwnedDescriptor.h"
#include <cerrno>
#include <unistd.h>

bool OwnedDescriptor::Close() { return ::close(std::exchange(fd_, -1)) == 0; }

void OwnedDescriptor::Release() {
    if (fd_ < 0) return;
    const int saved = errno;
    ::close(fd_);
    errno = saved;
}

bool OwnedDescriptor::WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}
