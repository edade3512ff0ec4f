#include "common/AtomicFile.h"
#include "common/MarkedName.h"
#include "common/OwnedDescriptor.h"
#include "common/SystemErrorText.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new file's name until its rename: "<name>.novy-" and six random letters or digits.
const MarkedName NewFileName(QStringLiteral(".novy-"));

// What a save cut off left beside the name is removed, never opened (it may be anything by now).
// The station saves a file from one thread at a time, so none of these is being written now.
void RemoveCutOffNewFiles(int folder, const QString& name) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries))
        if (NewFileName.IsOf(QFile::decodeName(entry->d_name), name)) ::unlinkat(folder, entry->d_name, 0);
    ::closedir(entries);
}

// The owner and group of the file replaced.
struct FileOwners {
    uid_t user;
    gid_t group;
};

// The permissions the new file is made with, and those it is given once made (an old file's
// own, which the making would cut by the process's mask), with the old file's owners.
struct NewFileMode {
    mode_t made = 0666;
    std::optional<mode_t> kept;
    std::optional<FileOwners> owners;
};

// What stands at the name decides: nothing, a link, a pipe, a device or a socket is replaced; a
// regular file is replaced when the station may write it, keeping its permissions; a folder is
// refused. errno tells a refusal.
std::optional<NewFileMode> ModeReplacing(int folder, const QByteArray& name, bool ownerOnly) {
    NewFileMode mode;
    if (ownerOnly) mode.made = 0600;
    struct stat standing {};
    if (::fstatat(folder, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional(mode) : std::nullopt;
    if (S_ISDIR(standing.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    if (!S_ISREG(standing.st_mode)) return mode;
    if (::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0) return std::nullopt;
    mode.owners = FileOwners{standing.st_uid, standing.st_gid};
    if (!ownerOnly) {
        mode.made = 0600;  // nobody else reads it before it has the old file's permissions
        mode.kept = standing.st_mode & 0777;
    }
    return mode;
}

// A name of its own beside the file, created for this write alone: an existing name (a link, a
// pipe, another's file) is never opened. Invalid with errno set when none could be made.
OwnedDescriptor CreateNewFile(int folder, const QString& name, mode_t mode, QByteArray& newName) {
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        newName = QFile::encodeName(NewFileName.Make(name));
        const int fd = ::openat(folder, newName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return OwnedDescriptor(fd);
    }
    return OwnedDescriptor();
}

// The new file gets the old one's owner and group, so that whoever saved it before still may: the
// operators of a group that shares the station's files. Only root may give a file to another
// owner; a station that may not keeps the group where it is in that group, else the file is its
// own. Neither is a failure of the save: false tells only that nothing was kept.
bool KeepOwners(int file, const FileOwners& owners) {
    return ::fchown(file, owners.user, owners.group) == 0 || ::fchown(file, uid_t(-1), owners.group) == 0;
}

// The bytes on the disk before the rename: a crash then leaves the old file or the new one
// under the name, never an empty one. A file system that cannot sync says EINVAL.
bool WriteToDisk(OwnedDescriptor& file, const QByteArray& bytes, const NewFileMode& mode) {
    // Owners first: a change of owner may clear permission bits set before it.
    if (mode.owners) KeepOwners(file.Get(), *mode.owners);
    if (mode.kept && ::fchmod(file.Get(), *mode.kept) != 0) return false;
    if (!OwnedDescriptor::WriteAll(file.Get(), bytes)) return false;
    if (::fdatasync(file.Get()) != 0 && errno != EINVAL) return false;
    return file.Close();
}

bool SaveFailed(QString* error) {
    if (error) *error = systemerror::Errno(errno);
    return false;
}

}  // namespace

bool SaveAtomically(const QString& path, const QByteArray& bytes, QString* error, bool ownerOnly) {
    const QFileInfo where(path);
    const QString name = where.fileName();
    if (name.isEmpty()) {
        errno = EISDIR;
        return SaveFailed(error);
    }
    const OwnedDescriptor folder(
        ::open(QFile::encodeName(where.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return SaveFailed(error);
    const QByteArray fileName = QFile::encodeName(name);
    const std::optional<NewFileMode> mode = ModeReplacing(folder.Get(), fileName, ownerOnly);
    if (!mode) return SaveFailed(error);
    RemoveCutOffNewFiles(folder.Get(), name);
    QByteArray newName;
    OwnedDescriptor file = CreateNewFile(folder.Get(), name, mode->made, newName);
    if (!file.Valid()) return SaveFailed(error);
    // The rename replaces whatever stands at the name (a link itself, not what it leads to) in
    // one step; a folder put there meanwhile refuses it.
    if (!WriteToDisk(file, bytes, *mode) ||
        ::renameat(folder.Get(), newName.constData(), folder.Get(), fileName.constData()) != 0) {
        const int why = errno;
        ::unlinkat(folder.Get(), newName.constData(), 0);
        errno = why;
        return SaveFailed(error);
    }
    return true;
}
