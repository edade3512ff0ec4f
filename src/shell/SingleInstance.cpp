#include "shell/SingleInstance.h"
#include <QDir>
#include <QFileInfo>

SingleInstance::SingleInstance(const QString& stationFolder)
    : lock_(QDir(stationFolder).filePath(QString::fromLatin1(LockFileName))) {
    // Never stale by age: a station runs for months. A lock whose process is gone is
    // still recognised as stale and taken over.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::TryLock() { return lock_.tryLock(0); }

QString SingleInstance::AlreadyRunningText(const QString& programFile) {
    return QFileInfo(programFile).completeBaseName() + QStringLiteral(" již běží!");
}
