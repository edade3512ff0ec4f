#include "archive/ShareFolder.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>

namespace sharefolder {

namespace {
// Each name of an absolute path that is not there as spelled, as the entry there whatever
// its letter case; from the first name that is not there at all, as spelled.
QString WithExistingLetterCase(const QString& absolute) {
    QString path;
    for (const QString& name : absolute.split(u'/', Qt::SkipEmptyParts))
        path = QDir::cleanPath(StationFolder::FindCaseInsensitiveEntry(path.isEmpty() ? QStringLiteral("/") : path, name));
    return path.isEmpty() ? QStringLiteral("/") : path;
}
}  // namespace

QString Resolved(const QString& folder) {
    const QString spelled = WithExistingLetterCase(QDir::cleanPath(QDir(folder).absolutePath()));
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(QFile::encodeName(spelled).toStdString(), error);
    return QDir::cleanPath(error ? spelled : QFile::decodeName(resolved.c_str()));
}

bool IsStationFolder(const QString& stationRoot, const QString& folder) {
    return Resolved(folder) == Resolved(stationRoot);
}

bool InsideArchive(const QString& stationRoot, const QString& folder) {
    const QString archive = Resolved(QDir(stationRoot).filePath(QLatin1String(StationFolder::DatabaseFolder)));
    const QString share = Resolved(folder);
    return share == archive || share.startsWith(archive + u'/');
}

}  // namespace sharefolder
