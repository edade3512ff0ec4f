// Appends in a child process that is killed, or runs out of file space, at random moments:
// every database must pass SQLite's integrity check with no record lost but the one being
// written when the kill came.
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivetest;

namespace {

struct ChildReport {
    qint64 appended = 0;
    qint64 failed = 0;
    bool netOffShown = false;
    char firstError[256] = {};
};

void Send(int fd, const ChildReport& report) {
    [[maybe_unused]] auto n = ::write(fd, &report, sizeof report);
}

// Reads the reports the child wrote; the last complete one counts.
ChildReport LastReport(int fd, ChildReport last = {}) {
    ChildReport next;
    while (::read(fd, &next, sizeof next) == ssize_t(sizeof next)) last = next;
    return last;
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(share.isValid());
        QDir().mkpath(ts.File("DATABASE"));
        QDir().mkpath(share.filePath("DATABASE"));
        Station& s = *ts.station;
        s.probes[7].Active = true;
        s.cycle.DataPeriod = 10;
        s.archive.SharePath = share.path();
        s.archive.ShareEnabled[0] = 1;
    }

    // Runs `appends` records in a forked child (forever when 0); returns its pid and the
    // read end of its report pipe.
    pid_t StartChild(qint64 firstMinute, qint64 appends, int& readFd, rlim_t fileSizeLimit = 0) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (fileSizeLimit) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            Station& s = *ts.station;
            ChildReport report;
            const QDateTime base = At(2026, 1, 1, 0, 0);
            for (qint64 i = 0; appends == 0 || i < appends; ++i) {
                s.status.SetPanelText(1, "");
                s.archive.RecordTime = base.addSecs((firstMinute + i) * 60);
                s.archive.RecordValue = float(i % 1000);
                s.archive.RecordMeasuringTime = 60;
                AppendArchiveRecord(s, 7, 0);
                const QString error = s.status.PanelText(1);
                if (error.isEmpty()) {
                    ++report.appended;
                } else {
                    if (report.failed++ == 0)
                        qstrncpy(report.firstError, error.toUtf8().constData(), sizeof report.firstError);
                    report.netOffShown = s.status.PanelVisible(6) && !s.status.PanelVisible(5);
                }
                Send(fds[1], report);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        readFd = fds[0];
        return pid;
    }

    QString Db() { return archivefiles::DbFile(ts.dir.path(), 7, 2026); }
    QString SharedDb() { return archivefiles::DbFile(share.path(), 7, 2026); }

    void ExpectWholeAndNumbered(size_t rows) {
        EXPECT_EQ(IntegrityOf(Db()), "ok");
        const auto stored = ReadRows(Db());
        ASSERT_EQ(stored.size(), rows);
        for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i].id, qint64(i + 1));
        if (QFileInfo::exists(SharedDb())) EXPECT_EQ(IntegrityOf(SharedDb()), "ok");
    }

    TempStation ts;
    QTemporaryDir share;
};

TEST_F(CrashTest, KilledAtRandomMomentsLosesOnlyTheRecordBeingWritten) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 80000);
    size_t stored = 0;
    for (int round = 0; round < 25; ++round) {
        int fd = -1;
        const pid_t pid = StartChild(qint64(stored) + 1000 * round, 0, fd);
        // Every third round lets the child finish one append first, so that however slow
        // a loaded machine runs it, the rounds build on stored records.
        ChildReport first;
        const bool waited = round % 3 == 2 && ::read(fd, &first, sizeof first) == ssize_t(sizeof first);
        ::usleep(useconds_t(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const ChildReport report = LastReport(fd, waited ? first : ChildReport{});
        ::close(fd);
        ASSERT_EQ(report.failed, 0) << report.firstError;

        const size_t rows = QFileInfo::exists(Db()) ? ReadRows(Db()).size() : 0;
        // Every append reported done is there; the one cut off may or may not be.
        ASSERT_GE(rows, stored + size_t(report.appended)) << "round " << round;
        ASSERT_LE(rows, stored + size_t(report.appended) + 1) << "round " << round;
        if (rows > 0) ExpectWholeAndNumbered(rows);
        stored = rows;
    }
    EXPECT_GT(stored, 0u);
}

TEST_F(CrashTest, FullDiskIsShownAndLosesNothingStored) {
    int fd = -1;
    const pid_t pid = StartChild(0, 300, fd, 24 * 1024);
    const ChildReport report = LastReport(fd);  // to the end, so the child never blocks
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status));  // the appends went on after the failures
    EXPECT_GT(report.appended, 0);
    EXPECT_GT(report.failed, 0);
    EXPECT_TRUE(report.netOffShown);
    EXPECT_TRUE(QString::fromUtf8(report.firstError).contains("S07_2026.MDB")) << report.firstError;
    ExpectWholeAndNumbered(size_t(report.appended));
}
}  // namespace
