#pragma once
#include <QLockFile>
#include <QString>

// One running station per station folder: a lock file in the folder. A lock left behind by
// a station that died is taken over (the process that made it no longer runs).
class SingleInstance {
public:
    static constexpr const char* LockFileName = ".zolt.lock";

    explicit SingleInstance(const QString& stationFolder);
    // False when another running program holds this folder, or when the lock file cannot be
    // written there (a full disk, a folder the station may not write).
    bool TryLock();
    void Release() { lock_.unlock(); }
    // Whether a failed TryLock met another running program, not a lock file it could not write.
    bool HeldByAnother() const { return lock_.error() == QLockFile::LockFailedError; }

    // The warning of the second instance: the program file's name without its extension,
    // then " již běží!".
    static QString AlreadyRunningText(const QString& programFile);
    static constexpr const char* AlreadyRunningTitle = "Varování";
    // Why the program does not start when the lock file could not be written, naming the file
    // and, where the folder tells it, the reason ("na disku není volné místo").
    QString NotWrittenText(const QString& programFile) const;

private:
    QString folder_;
    QLockFile lock_;
};
