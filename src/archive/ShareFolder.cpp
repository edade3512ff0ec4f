#include "archive/ShareFolder.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace sharefolder {

namespace {

// The kernel's mount points, as its table names them: read from the table, never by looking
// at the folders, which a mount that stopped answering would not answer.
QStringList MountPoints() {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return {};
    QStringList points;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() <= 4) continue;
        // Blanks, tabs, line breaks and backslashes in a name are written as \ooo.
        QByteArray point;
        const QByteArray& escaped = fields[4];
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\\' && i + 3 < escaped.size()) {
                bool isNumber = false;
                const int code = escaped.mid(i + 1, 3).toInt(&isNumber, 8);
                if (isNumber) {
                    point += char(code);
                    i += 3;
                    continue;
                }
            }
            point += escaped[i];
        }
        points << QFile::decodeName(point);
    }
    return points;
}

// The entry of `folder` named `name`, or in another letter case; read from the folder's list
// alone, so that no entry (a mount point among them) is looked at.
std::optional<QString> EntryIn(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return std::nullopt;
    std::optional<QString> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (entryName == name) {
            found = entryName;
            break;
        }
        if (!found && entryName.compare(name, Qt::CaseInsensitive) == 0) found = entryName;
    }
    ::closedir(dir);
    return found;
}

QString Joined(const QString& path, const QStringList& names, qsizetype from) {
    QString joined = path;
    for (qsizetype i = from; i < names.size(); ++i) joined += u'/' + names[i];
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

// An absolute path resolved name by name: links followed, letter case as found; from the first
// name that is not there, or a mount point of `notEntered`, the rest as spelled.
QString ResolvedPath(const QString& absolute, const QStringList& notEntered, int linksLeft = 40) {
    const QStringList names = QDir::cleanPath(absolute).split(u'/', Qt::SkipEmptyParts);
    QString path;  // resolved so far; empty for the root
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString candidate =
            path + u'/' + EntryIn(path.isEmpty() ? QStringLiteral("/") : path, names[i]).value_or(names[i]);
        struct stat info{};
        if (notEntered.contains(candidate) || ::lstat(QFile::encodeName(candidate).constData(), &info) != 0)
            return Joined(candidate, names, i + 1);
        if (S_ISLNK(info.st_mode) && linksLeft > 0) {
            QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
            const ssize_t length = ::readlink(QFile::encodeName(candidate).constData(), target.data(), size_t(target.size()));
            if (length < 0) return Joined(candidate, names, i + 1);
            const QString linked = QFile::decodeName(target.left(length));
            const QString next = QDir::isAbsolutePath(linked) ? linked : path + u'/' + linked;
            return ResolvedPath(Joined(next, names, i + 1), notEntered, linksLeft - 1);
        }
        path = candidate;
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// The station folder and its archive, resolved, and the mount points not to be entered: every
// one the station folder does not lie in.
struct StationPaths {
    QString root;
    QString archive;
    QStringList foreignMounts;

    explicit StationPaths(const QString& stationRoot) {
        const QStringList mounts = MountPoints();
        root = ResolvedPath(QDir(stationRoot).absolutePath(), {});
        archive = ResolvedPath(root + u'/' + QLatin1String(StationFolder::DatabaseFolder), {});
        for (const QString& mount : mounts)
            if (mount != QLatin1String("/") && root != mount && !root.startsWith(mount + u'/')) foreignMounts << mount;
    }

    QString Share(const QString& folder) const { return ResolvedPath(QDir(folder).absolutePath(), foreignMounts); }
};

}  // namespace

bool IsStationFolder(const QString& stationRoot, const QString& folder) {
    const StationPaths station(stationRoot);
    return station.Share(folder) == station.root;
}

bool InsideArchive(const QString& stationRoot, const QString& folder) {
    const StationPaths station(stationRoot);
    const QString share = station.Share(folder);
    return share == station.archive || share.startsWith(station.archive + u'/');
}

}  // namespace sharefolder
