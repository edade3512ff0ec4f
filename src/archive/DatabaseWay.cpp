#include "archive/DatabaseWay.h"
#include "archive/HotJournal.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace databaseway {
namespace {

// What stands at the name itself, a link not followed; nullopt where nothing does (or it cannot
// be looked at, which the opening then tells).
std::optional<mode_t> StandingAt(const QString& path) {
    struct stat standing {};
    if (::lstat(QFile::encodeName(path).constData(), &standing) != 0) return std::nullopt;
    return standing.st_mode & S_IFMT;
}

// What stands there, in the words of the refusal.
QString KindWord(mode_t kind) {
    switch (kind) {
    case S_IFLNK: return QStringLiteral("odkaz");
    case S_IFIFO: return QStringLiteral("roura");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("zařízení");
    case S_IFSOCK: return QStringLiteral("soket");
    case S_IFDIR: return QStringLiteral("složka");
    default: return QStringLiteral("neznámý druh souboru");
    }
}

bool IsNotAFile(const std::optional<mode_t>& kind) { return kind && *kind != S_IFREG; }

}  // namespace

QString FolderRefusal(const QString& within, const QString& folder) {
    // The station's own folders are named from its root, so the way inside is what follows
    // the root; a name given otherwise is worked out (the records of every cycle come here).
    const QString root = within.endsWith(u'/') ? within : within + u'/';
    const QString inside = folder.startsWith(root) && QDir::cleanPath(folder) == folder
                               ? folder.sliced(root.size())
                               : QDir(within).relativeFilePath(folder);
    if (inside.isEmpty() || inside == u".") return {};
    QString way = within;
    for (const QString& part : inside.split(u'/', Qt::SkipEmptyParts)) {
        way += u'/' + part;
        const std::optional<mode_t> kind = StandingAt(way);
        if (kind == S_IFDIR) continue;
        // A missing folder is made later; a file in its place fails the making, opening nothing.
        if (kind != S_IFLNK) return {};
        return QStringLiteral("Složka %1 není obyčejná složka (%2); program ji nepoužije.")
            .arg(QDir::toNativeSeparators(way), KindWord(*kind));
    }
    return {};
}

QString FileRefusal(const QString& path) {
    if (const std::optional<mode_t> kind = StandingAt(path); IsNotAFile(kind))
        return QStringLiteral("Soubor %1 není obyčejný soubor (%2); program jej neotevře.")
            .arg(QDir::toNativeSeparators(path), KindWord(*kind));
    for (const QString& journal : hotjournal::JournalsOf(path))
        if (const std::optional<mode_t> kind = StandingAt(journal); IsNotAFile(kind))
            return QStringLiteral("Soubor %1 není obyčejný soubor (%2); program databázi %3 neotevře.")
                .arg(QDir::toNativeSeparators(journal), KindWord(*kind), QDir::toNativeSeparators(path));
    return {};
}

QString Refusal(const QString& within, const QString& path) {
    if (!within.isEmpty())
        if (QString refused = FolderRefusal(within, QFileInfo(path).path()); !refused.isEmpty()) return refused;
    return FileRefusal(path);
}

}  // namespace databaseway
