#include "shell/SingleInstance.h"
#include "common/SystemErrorText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// What keeps a new file from being written in the folder, as far as the folder tells it; 0 when
// it tells nothing. The lock's own failure is not told (Qt keeps only its kind).
int WhyNoFileIn(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs room {};
    if (::statvfs(path.constData(), &room) == 0) {
        if (room.f_flag & ST_RDONLY) return EROFS;
        if (room.f_bavail == 0 || (room.f_files > 0 && room.f_favail == 0)) return ENOSPC;
    }
    if (::access(path.constData(), W_OK) != 0) return errno;
    return 0;
}
}  // namespace

SingleInstance::SingleInstance(const QString& stationFolder)
    : folder_(stationFolder), lock_(QDir(stationFolder).filePath(QString::fromLatin1(LockFileName))) {
    // Never stale by age: a station runs for months. A lock whose process is gone is
    // still recognised as stale and taken over.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::TryLock() { return lock_.tryLock(0); }

QString SingleInstance::AlreadyRunningText(const QString& programFile) {
    return QFileInfo(programFile).completeBaseName() + QStringLiteral(" již běží!");
}

QString SingleInstance::NotWrittenText(const QString& programFile) const {
    const QString text = QStringLiteral("%1 nelze spustit: soubor %2 nelze zapsat")
                             .arg(QFileInfo(programFile).completeBaseName(),
                                  QDir::toNativeSeparators(QDir(folder_).filePath(QString::fromLatin1(LockFileName))));
    const int why = WhyNoFileIn(folder_);
    return why == 0 ? text + u'.' : QStringLiteral("%1 (%2).").arg(text, systemerror::Errno(why));
}
