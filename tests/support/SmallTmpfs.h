#pragma once
#include <QString>
#include <QTemporaryDir>

// A file system of a few pages of memory, mounted on a temporary folder of its own: a disk
// that really fills up. Mounting needs the right to (root); where it is missing, Mounted() is
// false and the test that needs it is skipped. Unmounted when it goes (lazily while a program
// still holds a file there).
class SmallTmpfs {
public:
    explicit SmallTmpfs(qint64 bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    QString Error() const { return error_; }
    QString Path() const { return mountPoint_.path(); }
    QString File(const QString& name) const { return mountPoint_.filePath(name); }

    // Appends to the file `name` until the file system refuses more for want of room: every
    // page that is free now, or freed since the last call, is taken. False when something
    // else went wrong.
    bool TakeAllRoom(const QString& name) const;

private:
    QTemporaryDir mountPoint_;
    bool mounted_ = false;
    QString error_;
};

// A test that needs a full disk is skipped where none can be mounted.
#define SKIP_WITHOUT_SMALL_TMPFS(fs) \
    if (!(fs).Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << (fs).Error().toStdString()
