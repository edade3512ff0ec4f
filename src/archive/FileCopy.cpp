#include "archive/FileCopy.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace filecopy {
namespace {
// The station folders came from a file system that ignores letter case: "didu.akt" is
// the file the cycle wrote as "DIDU.AKT", and a copy replaces a "DIDU.AKT" already there
// instead of putting a second file beside it.
QString ExistingSpelling(const QString& path) {
    if (QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    return StationFolder::FindCaseInsensitive(info.path(), info.fileName());
}
}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

bool CopyReplacing(const QString& sourceName, const QString& destinationName, QString* error) {
    const QString source = ExistingSpelling(sourceName);
    const QString destination = ExistingSpelling(destinationName);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile()) {
        if (error) *error = QStringLiteral("Soubor %1 neexistuje.").arg(sourceName);
        return false;
    }
    const QFileInfo destinationInfo(destination);
    if (destinationInfo.exists() &&
        destinationInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
        if (error) *error = QStringLiteral("Soubor %1 nelze kopírovat sám na sebe.").arg(sourceName);
        return false;
    }
    // Copied beside the destination (the system clones or copies it in the kernel where
    // it can), then renamed over it in one step.
    // One writer at a time per destination: within the station every copy into the shared
    // folder holds the file's lock (ShareCopier::Copy), and a second instance is refused at
    // start-up. So a fixed name serves, and a copy cut off by a kill is replaced by the next.
    const QString partial = destination + QStringLiteral(".part");
    QFile::remove(partial);
    QFile in(source);
    if (!in.copy(partial)) {
        if (error) *error = in.errorString();
        QFile::remove(partial);
        return false;
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        return false;
    }
    return true;
}
}  // namespace filecopy

void CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report) {
    const bool copied =
        station.shareCopier.Copy(filecopy::TrimBlanks(source), filecopy::TrimBlanks(destination), nullptr);
    result = copied ? 1 : 0;
    StatusModel& status = station.status;
    status.SetPanelText(5, QStringLiteral("NET ON"));
    status.SetPanelText(6, QStringLiteral("NET OFF"));
    status.SetPanelVisible(5, copied);
    status.SetPanelVisible(6, !copied);
    if (report != 1) return;
    if (copied)
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" byl překopírován do ") + destination, 1);
    else
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" nelze kopírovat !"), 3);
}
