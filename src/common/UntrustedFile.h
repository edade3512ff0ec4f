#pragma once
#include <QByteArray>
#include <QString>

// A file that another station, or anyone with a hand in its folder, put under a name this
// station reads: its database of a year, its current data, its probe configuration, a file an
// operator picks. Anything may stand at that name: a named pipe, whose opening blocks until
// somebody writes into it, a device or a link to one, which never ends, a socket. Only a regular
// file is opened, and only once it is known to be one: what stands at the name is looked at
// through a descriptor that opens nothing, and the file it stands for is then opened through that
// descriptor, without waiting. A pipe, device or socket put at the name at any moment is never
// opened; the reader is given this very descriptor, never the name again. Opening through the
// descriptor takes the kernel's /proc; without it nothing is opened, and the failure says so.
namespace untrusted {

class UntrustedFile {
public:
    enum class Opened { Yes, Missing, NotRegular, Unreadable };

    UntrustedFile() = default;
    ~UntrustedFile();
    UntrustedFile(const UntrustedFile&) = delete;
    UntrustedFile& operator=(const UntrustedFile&) = delete;

    // Opens `path` for reading when a regular file stands there (a link to one is followed);
    // why not, in words after the file's name, into `why`.
    Opened Open(const QString& path, QString* why);
    int Descriptor() const { return fd_; }
    // As it was when opened.
    qint64 Size() const { return size_; }
    // When its content was last written, in milliseconds since the epoch of the system's clock
    // (the file system's own time), as it was when opened.
    qint64 ModifiedMs() const { return modifiedMs_; }
    // Up to `size` bytes from `offset`; fewer at the end of the file or when the read fails,
    // which `failed` (when given) tells apart.
    QByteArray Read(qint64 offset, int size, bool* failed = nullptr) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 modifiedMs_ = 0;
};

}  // namespace untrusted
