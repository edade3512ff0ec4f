#include "archive/DatabaseWay.h"
#include "archive/HotJournal.h"
#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace databaseway {
namespace {

// What stands at the name itself, a link not followed; nullopt where nothing does (or it cannot
// be looked at, which the opening then tells). The name as the file system takes it: every
// record a cycle writes looks at its way, so it is encoded once, not at each look.
std::optional<mode_t> StandingAt(const QByteArray& path) {
    struct stat standing {};
    if (::lstat(path.constData(), &standing) != 0) return std::nullopt;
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

// The folder a file's name stands in, as QFileInfo::path() gives it, without a look at the file.
QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.first(slash);
}

bool IsNotAFile(const std::optional<mode_t>& kind) { return kind && *kind != S_IFREG; }

// A way of folder names alone: no empty part, "." or "..", so that it names the folders it
// seems to.
bool IsClean(QStringView way) {
    for (const QStringView part : way.tokenize(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..") return false;
    return true;
}

}  // namespace

QString FolderRefusal(const QString& within, const QString& folder) {
    // The station's own folders are named from its root, so the way inside is what follows
    // the root; a name given otherwise is worked out (the records of every cycle come here).
    const qsizetype rootLength = within.size() + (within.endsWith(u'/') ? 0 : 1);
    const bool named = folder.size() > rootLength && folder.startsWith(within) && folder[rootLength - 1] == u'/' &&
                       IsClean(QStringView(folder).sliced(rootLength));
    const QString inside = named ? folder.sliced(rootLength) : QDir(within).relativeFilePath(folder);
    if (inside.isEmpty() || inside == u".") return {};
    QByteArray way = QFile::encodeName(within);
    const QByteArray parts = QFile::encodeName(inside);
    for (qsizetype from = 0; from < parts.size();) {
        qsizetype slash = parts.indexOf('/', from);
        if (slash < 0) slash = parts.size();
        if (slash > from) {
            way.append('/').append(parts.constData() + from, slash - from);
            const std::optional<mode_t> kind = StandingAt(way);
            // A missing folder is made later; a file in its place fails the making, opening nothing.
            if (kind != S_IFDIR && kind != S_IFLNK) return {};
            if (kind == S_IFLNK)
                return QStringLiteral("Složka %1 není obyčejná složka (%2); program ji nepoužije.")
                    .arg(QDir::toNativeSeparators(QFile::decodeName(way)), KindWord(*kind));
        }
        from = slash + 1;
    }
    return {};
}

QString FileRefusal(const QString& path) {
    QByteArray name = QFile::encodeName(path);
    if (const std::optional<mode_t> kind = StandingAt(name); IsNotAFile(kind))
        return QStringLiteral("Soubor %1 není obyčejný soubor (%2); program jej neotevře.")
            .arg(QDir::toNativeSeparators(path), KindWord(*kind));
    const qsizetype databaseLength = name.size();
    for (const char* suffix : hotjournal::JournalSuffixes) {
        name.truncate(databaseLength);
        name.append(suffix);
        if (const std::optional<mode_t> kind = StandingAt(name); IsNotAFile(kind))
            return QStringLiteral("Soubor %1 není obyčejný soubor (%2); program databázi %3 neotevře.")
                .arg(QDir::toNativeSeparators(QFile::decodeName(name)), KindWord(*kind), QDir::toNativeSeparators(path));
    }
    return {};
}

QString Refusal(const QString& within, const QString& path) {
    if (!within.isEmpty())
        if (QString refused = FolderRefusal(within, FolderOf(path)); !refused.isEmpty()) return refused;
    return FileRefusal(path);
}

}  // namespace databaseway
