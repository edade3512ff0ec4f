#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

// The slow share the end-to-end tests put the station's shared folder on: slow where asked,
// hung until released, and never left mounted.
namespace {

constexpr int DelayMs = 300;
constexpr int HeldMs = 500;  // how long a hung operation is watched not to return

// From the kernel's table: a stat of a mount left hung would never return.
bool Mounted(const QString& path) {
    QFile table("/proc/self/mountinfo");
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(" " + QFile::encodeName(path) + " ");
}

bool WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The data in one write call.
bool WriteAtOnce(const QString& path, const QByteArray& data) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && written;
}

// A stat of the path on a thread of its own, so that the test can watch it being held.
class BackgroundStat {
public:
    explicit BackgroundStat(const QString& path)
        : thread_([this, name = QFile::encodeName(path)] {
              struct stat st;
              found_ = ::stat(name.constData(), &st) == 0;
              done_ = true;
          }) {}
    ~BackgroundStat() { thread_.join(); }
    bool Done() const { return done_; }
    bool Found() const { return found_; }
    // False once the test's processes rested `restMs` without it (PatientWait): a stat held
    // by the hang rests, one a busy machine keeps from a processor does not.
    bool WaitDone(int restMs) const {
        return WaitPatiently([this] { return done_.load(); }, restMs, {}, 10);
    }

private:
    std::atomic<bool> done_{false}, found_{false};
    std::thread thread_;
};

TEST(SlowShare, WritesThroughTheMountWaitTheDelayAndReachTheBacking) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(DelayMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    EXPECT_TRUE(Mounted(share.Path()));
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(WriteFile(share.Path() + "/a.txt", "abc"));
    // Created and written: the delay twice at least.
    EXPECT_GE(took.elapsed(), 2 * DelayMs);
    QFile backing(share.Backing() + "/a.txt");
    ASSERT_TRUE(backing.open(QIODevice::ReadOnly));
    EXPECT_EQ(backing.readAll(), "abc");
}

// Slow by throughput: a write takes as long as its bytes take at the link's rate, whatever the
// number of files.
TEST(SlowShare, WritesGoAtTheRateOfTheLink) {
    constexpr qint64 Rate = 256 * 1024;
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    share.SetBytesPerSecond(Rate);
    const QByteArray data(int(Rate / 2), 'x');  // half a second at the rate
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(WriteFile(share.Path() + "/half.bin", data));
    EXPECT_GE(took.elapsed(), 500);
    EXPECT_EQ(share.BytesWritten(), data.size());
    QFile backing(share.Backing() + "/half.bin");
    ASSERT_TRUE(backing.open(QIODevice::ReadOnly));
    EXPECT_EQ(backing.readAll(), data);
}

// A link that drops in the middle of a write, as when a share slows while a piece is under way:
// a write smaller than asked goes on at once, the first one as large drops the link before its
// bytes go, and all of them then go at the new rate; a rate changed while they go applies to
// the rest of them. The write under way is told with its size while it lasts, and the calls are
// counted.
TEST(SlowShare, ALinkThatDropsInAWriteTakesAllItsBytesAtTheNewRate) {
    constexpr int Bytes = 20000;
    SKIP_WITHOUT_SLOW_SHARE();
    std::atomic<bool> written{false};
    std::jthread writer;  // joined after the share is gone, which ends a write it still holds
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    share.DropInAWriteOf(Bytes, 1, 0);  // the bytes would take hours
    ASSERT_TRUE(WriteAtOnce(share.Path() + "/small.bin", QByteArray(Bytes - 1, 's')));
    EXPECT_EQ(share.Dropped(), 0);
    writer = std::jthread([&] { written = WriteAtOnce(share.Path() + "/piece.bin", QByteArray(Bytes, 'p')); });
    WaitPatiently([&] { return share.BytesOfAWriteUnderWay() == Bytes; }, PatientWait::DefaultRestLimitMs, {}, 10);
    EXPECT_EQ(share.BytesOfAWriteUnderWay(), Bytes);
    EXPECT_EQ(share.Dropped(), Bytes);
    EXPECT_FALSE(written);
    share.SetBytesPerSecond(0);  // fast again: the rest of the bytes go at once
    ASSERT_TRUE(WaitPatiently([&] { return written.load(); }, PatientWait::DefaultRestLimitMs, {}, 10));
    EXPECT_EQ(share.BytesOfAWriteUnderWay(), 0);
    EXPECT_EQ(share.WriteCalls(), 2);
}

TEST(SlowShare, HungOperationsWaitUntilReleased) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    ASSERT_TRUE(WriteFile(share.Backing() + "/b.txt", "b"));
    share.Hang();
    BackgroundStat stat(share.Path() + "/b.txt");
    EXPECT_FALSE(stat.WaitDone(HeldMs));
    share.Release();
    EXPECT_TRUE(stat.WaitDone(10000));
    EXPECT_TRUE(stat.Found());
}

// As on a network mount, a program held by the hang can still be killed: a station must be
// able to end while its share hangs.
TEST(SlowShare, AProgramHeldByTheHangCanBeKilled) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    share.Hang();
    QProcess held;
    held.start("stat", {share.Path() + "/d.txt"});
    ASSERT_TRUE(held.waitForStarted());
    EXPECT_FALSE(held.waitForFinished(HeldMs));
    held.kill();
    EXPECT_TRUE(WaitForEnd(held));
}

TEST(SlowShare, EndingWhileHungLeavesNoMountBehind) {
    SKIP_WITHOUT_SLOW_SHARE();
    QString mountPoint;
    std::unique_ptr<BackgroundStat> held;
    {
        SlowShare share;
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        mountPoint = share.Path();
        share.Hang();
        held = std::make_unique<BackgroundStat>(share.Path() + "/c.txt");
        EXPECT_FALSE(held->WaitDone(HeldMs));
    }
    // The held stat was let go, and nothing is mounted there any more.
    EXPECT_TRUE(held->WaitDone(10000));
    EXPECT_FALSE(Mounted(mountPoint));
}

}  // namespace
