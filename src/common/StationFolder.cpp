#include "common/StationFolder.h"
#include <QDir>
#include <QFileInfo>

StationFolder::StationFolder(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString StationFolder::File(const QString& name) const { return Join(root_, name); }

QString StationFolder::Join(const QString& folder, const QString& name) {
    if (folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString StationFolder::FindCaseInsensitive(const QString& folder, const QString& name) {
    const QString exact = Join(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return Join(folder, entry);
    return exact;
}

QString StationFolder::FindCaseInsensitiveEntry(const QString& folder, const QString& name) {
    const QString exact = Join(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return Join(folder, entry);
    return exact;
}

bool StationFolder::StaysInside(const QString& relativeName) {
    if (relativeName.isEmpty() || QDir::isAbsolutePath(relativeName)) return false;
    if (relativeName.contains(u'\\') || relativeName.contains(u':')) return false;
    const QString clean = QDir::cleanPath(relativeName);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}
