/*
 * Builds paths under the station folder and finds names whose letter case on disk may differ from
 * the one asked for. Join puts one slash between folder and name. FindInAnyCase tries the exact
 * path first, then scans the folder's entries of the requested kinds for a case-insensitive match,
 * and falls back to the exact path so the caller still has a path to open or report. StaysInside
 * refuses relative names that could leave a folder.
 */
#include "common/StationFolder.h"
#include <QDir>
#include <QFileInfo>

// cleanPath drops doubled and trailing slashes and "." parts, so "/data//st/" is kept as
// "/data/st".
StationFolder::StationFolder(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString StationFolder::File(const QString& name) const { return Join(root_, name); }

QString StationFolder::Join(const QString& folder, const QString& name) {
    if (folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString StationFolder::FindInAnyCase(const QString& folder, const QString& name, QDir::Filters kinds) {
    const QString exact = Join(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    // Hidden lets names starting with a dot match too; NoDotAndDotDot keeps "." and ".." out of
    // the listing. If several entries differ only in case, the first one listed wins.
    const QStringList entries = QDir(folder).entryList(kinds | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return Join(folder, entry);
    return exact;
}

QString StationFolder::FindCaseInsensitive(const QString& folder, const QString& name) {
    return FindInAnyCase(folder, name, QDir::Files);
}

QString StationFolder::FindCaseInsensitiveEntry(const QString& folder, const QString& name) {
    return FindInAnyCase(folder, name, QDir::Files | QDir::Dirs);
}

QString StationFolder::FindWhateverStands(const QString& folder, const QString& name) {
    return FindInAnyCase(folder, name, QDir::AllEntries | QDir::System);
}

bool StationFolder::StaysInside(const QString& relativeName) {
    if (relativeName.isEmpty() || QDir::isAbsolutePath(relativeName)) return false;
    // A backslash or colon is refused outright rather than treated as an ordinary character of the
    // name.
    if (relativeName.contains(u'\\') || relativeName.contains(u':')) return false;
    const QString clean = QDir::cleanPath(relativeName);
    // After cleaning, "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and is
    // accepted.
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}
