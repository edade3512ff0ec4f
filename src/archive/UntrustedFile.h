#pragma once
#include <QByteArray>
#include <QString>

// Another station's database file opened by the station itself, before SQLite touches it.
// Anything may stand under a year's name in another station's folder: a named pipe, whose
// opening blocks until somebody writes into it, a device or a link to one, which never ends, a
// socket. Only a regular file is opened, and only without waiting; SQLite is then given this
// very descriptor (countedreads::HandedFile), never the name again, so nothing put there in
// between is read.
namespace untrusteddb {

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
    qint64 Size() const { return size_; }
    // Up to `size` bytes from `offset`; fewer at the end of the file or when the read fails.
    QByteArray Read(qint64 offset, int size) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// Whether a writer of the database at `path` may be under way or was cut off: a rollback
// journal holding a transaction beside it, or a write-ahead log holding frames. The main file
// then may hold pages the journal would undo, or lack those the log holds. What lies there, in
// words after the file's name, into `why`. An emptied journal, as a station's own writes leave
// one after every commit, says nothing.
bool WriteUnderWay(const QString& path, QString* why);

}  // namespace untrusteddb
