#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A shared folder on a file system of our own that is slow or hangs, as a share whose
// server is far away or gone. zolt-slowfs (ZOLT_SLOWFS_BIN) mirrors the backing folder at the
// mount point and is steered through a control folder beside them, outside the mount.
class SlowShare {
public:
    // Who may use the share: the test's own user, or every user as well (a station run as
    // another user, by a test run as root, which alone may let others into a FUSE mount).
    enum class Reach { TestUser, EveryUser };
    static bool Available();              // /dev/fuse usable and zolt-slowfs built; else tests GTEST_SKIP()
    // Backing, mount and control folders in the test's folder in memory: a far share's disk is
    // another machine's, which this machine's busy disk never slows. Mounts.
    explicit SlowShare(int delayMs = 0, Reach reach = Reach::TestUser);
    ~SlowShare();                          // releases a hang, unmounts (lazily if busy: fusermount3 -u -z), ends the process
    SlowShare(const SlowShare&) = delete;
    SlowShare& operator=(const SlowShare&) = delete;
    bool Mounted() const;
    QString Error() const;                 // why not mounted
    QString Path() const;                  // the share as the station sees it (the mount point)
    QString Backing() const;               // the same files seen directly, without delay or hang
    void SetDelayMs(int ms);               // each create, open, rename, write and mkdir
    void SetBytesPerSecond(qint64 rate);   // each read and write takes its bytes at this rate; 0: no limit
    qint64 BytesWritten() const;           // through the mount since it was mounted
    qint64 WriteCalls() const;             // write calls through the mount since it was mounted
    qint64 BytesRead() const;              // through the mount since it was mounted, each read's once its bytes went
    qint64 BytesOfAWriteUnderWay() const;  // of the largest write whose bytes go now; 0: none
    // The link drops in the middle of the first write of at least `bytes` from now on: all of
    // that write's bytes and everything after it go at `rate` (0: no limit), each call after
    // it waiting `delayMs`. Dropped(): the size of the write it dropped in, 0 before.
    void DropInAWriteOf(qint64 bytes, qint64 rate, int delayMs);
    qint64 Dropped() const;
    // Moves what stands at `local` (a file, a folder, or nothing yet) into the share as `name`
    // and leaves a link at `local` through the mount: only what goes through that link then
    // waits for the share, as one file or folder of a station on a network mount. False when
    // it could not be moved or linked.
    bool MoveIn(const QString& local, const QString& name);
    // Every operation on the mount blocks from now on. So that a test of a fault still ends, a
    // watchdog releases a hang the test has not released once the test's processes spent
    // Watchdog of own time since the hang (WaitPatientlyOn: a busy machine, which slows what the
    // test waits for, never counts), which the test sees as Expired().
    void Hang();
    void Release();                        // they go on; from any thread
    bool Expired() const;
    static constexpr std::chrono::seconds Watchdog{60};  // of rest

private:
    bool WaitMounted();
    void Unmount();
    QString ControlFile(const QString& name) const;
    void SetControl(const QString& name, qint64 value);
    qint64 Told(const QString& name) const;  // a number the file system tells; 0 when none yet
    void WatchHang();

    QTemporaryDir root_;
    QString rootPath_;  // canonical, as the kernel's mount table names it
    QProcess fs_;
    QString error_;
    mutable std::mutex hangMutex_;
    std::condition_variable hangChanged_;
    int hangs_ = 0;  // hangs begun: each counts its rest afresh
    bool hung_ = false;
    bool expired_ = false;
    bool ending_ = false;
    std::thread watchdog_;  // from the first hang on, until the share goes
};

// A test that needs the slow share is skipped where it cannot be mounted.
#define SKIP_WITHOUT_SLOW_SHARE() \
    if (!SlowShare::Available()) GTEST_SKIP() << "no FUSE here or zolt-slowfs not built"
