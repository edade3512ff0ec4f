#pragma once
#include <cerrno>
#include <cstdio>
// What may stand at a file's name in another station's folder instead of a file: a named pipe
// (opening it blocks until somebody writes), a link to a device that never ends, a socket, a
// device itself, a folder. Each is made at the name by a test and stays until it is removed.
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

enum class NotAFile { NamedPipe, LinkToDevZero, Socket, Device, Folder };

inline const char* NotAFileName(NotAFile kind) {
    switch (kind) {
    case NotAFile::NamedPipe: return "a named pipe";
    case NotAFile::LinkToDevZero: return "a link to /dev/zero";
    case NotAFile::Socket: return "a socket";
    case NotAFile::Device: return "a device";
    case NotAFile::Folder: return "a folder";
    }
    return "?";
}

// The pipe last: a reader it held would hold the rows after it too.
constexpr NotAFile EveryNotAFile[] = {NotAFile::LinkToDevZero, NotAFile::Device, NotAFile::Socket,
                                      NotAFile::NamedPipe};
constexpr NotAFile EveryNotAFileAndAFolder[] = {NotAFile::Folder, NotAFile::LinkToDevZero, NotAFile::Device,
                                                NotAFile::Socket, NotAFile::NamedPipe};

// Stands `kind` at `path` (nothing there before); false when it cannot be made here (a device
// needs the right to make one). A socket is bound and kept listening for as long as this lives.
class NotAFileAt {
public:
    NotAFileAt(NotAFile kind, const QString& path) : path_(QFile::encodeName(path)) {
        switch (kind) {
        case NotAFile::NamedPipe: made_ = ::mkfifo(path_.constData(), 0600) == 0; break;
        case NotAFile::LinkToDevZero: made_ = ::symlink("/dev/zero", path_.constData()) == 0; break;
        case NotAFile::Socket: made_ = Bind(); break;
        // A device that never ends, as /dev/zero is.
        case NotAFile::Device:
            made_ = ::mknod(path_.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
            noRight_ = !made_ && errno == EPERM;
            break;
        case NotAFile::Folder: made_ = ::mkdir(path_.constData(), 0700) == 0; break;
        }
    }
    ~NotAFileAt() {
        if (socket_ >= 0) ::close(socket_);
    }
    NotAFileAt(const NotAFileAt&) = delete;
    NotAFileAt& operator=(const NotAFileAt&) = delete;

    bool Made() const { return made_; }
    // Not made for want of the right to (a device, for an ordinary user): said once on the
    // error output, and the test goes on without this kind.
    bool NoRightHere() const {
        if (!noRight_) return false;
        static const bool said = [] {
            std::fprintf(stderr, "[privilege] no right to make a device here: the cases of a device are left out\n");
            return true;
        }();
        return said;
    }
    // Takes it away again (a good file may then be put at the name).
    void Remove() { ::remove(path_.constData()); }

private:
    bool Bind() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(path_.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path_.constData(), std::size_t(path_.size()));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return socket_ >= 0 && ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(socket_, 1) == 0;
    }

    const QByteArray path_;
    bool noRight_ = false;
    int socket_ = -1;
    bool made_ = false;
};
