#include "common/AppendedFile.h"
#include "common/OwnedDescriptor.h"
#include "common/SystemErrorText.h"
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace appendedfile {

namespace {

bool Failed(const QString& why, QString* error) {
    if (error) *error = why;
    return false;
}

QString SystemError() { return systemerror::Errno(errno); }

QString NotARegularFile() { return QStringLiteral("není obyčejný soubor"); }

// The bytes at the end of the open file, or none of them: when a full disk takes only a part,
// the file is cut back to the size it had before.
bool AppendWhole(int fd, off_t sizeBefore, const QByteArray& bytes) {
    if (OwnedDescriptor::WriteAll(fd, bytes)) return true;
    const int why = errno;
    while (::ftruncate(fd, sizeBefore) != 0 && errno == EINTR) {
    }
    errno = why;
    return false;
}

// A folder inside the open folder `at`; a link standing at its name is not followed.
int OpenFolderIn(int at, const QString& name) {
    return ::openat(at, QFile::encodeName(name).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsPlainName(const QString& part) { return part != u"." && part != u".."; }

}  // namespace

bool Append(const QString& folder, const QString& name, const QByteArray& bytes, QString* error) {
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !std::all_of(parts.begin(), parts.end(), IsPlainName))
        return Failed(QStringLiteral("neplatný název souboru"), error);
    OwnedDescriptor at(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.Valid()) return Failed(SystemError(), error);
    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
        OwnedDescriptor inner(OpenFolderIn(at.Get(), parts[k]));
        if (!inner.Valid())
            return Failed(errno == ENOTDIR ? parts[k] + QStringLiteral(" není obyčejná složka") : SystemError(), error);
        at = std::move(inner);
    }
    // Without waiting: a pipe nobody reads refuses at once instead of blocking the opening.
    OwnedDescriptor file(::openat(at.Get(), QFile::encodeName(parts.last()).constData(),
                             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                             0666));
    if (!file.Valid())
        return Failed(errno == ENXIO || errno == ELOOP ? NotARegularFile() : SystemError(), error);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Failed(NotARegularFile(), error);
    if (!AppendWhole(file.Get(), info.st_size, bytes)) return Failed(SystemError(), error);
    if (!file.Close()) return Failed(SystemError(), error);
    return true;
}

bool Append(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    return Append(info.path(), info.fileName(), bytes, error);
}

}  // namespace appendedfile
