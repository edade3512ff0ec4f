#pragma once
#include <QLockFile>
#include <QString>

// One running station per station folder: a lock file in the folder. A lock left behind by
// a station that died is taken over (the process that made it no longer runs).
class SingleInstance {
public:
    static constexpr const char* LockFileName = ".zolt.lock";

    explicit SingleInstance(const QString& stationFolder);
    // False when another running program holds this folder.
    bool TryLock();
    void Release() { lock_.unlock(); }

    // The warning of the second instance: the program file's name without its extension,
    // then " již běží!".
    static QString AlreadyRunningText(const QString& programFile);
    static constexpr const char* AlreadyRunningTitle = "Varování";

private:
    QLockFile lock_;
};
