#include "SharedDatabases.h"
#include "SharingStation.h"
#include "archive/CopyPiece.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/QStringPrinter.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The real station stopped (SIGTERM, as a service manager stops it) while it copies a database
// into a far share: zolt-slowfs slow by its rate or by the time each write call takes, from the
// start or from the middle of a piece under way, a fast share dropping with all of that piece's
// bytes still to go. A write under way cannot be called back, and the name it writes under
// cannot be removed before it returns, so the end waits for the piece it cuts. On a share of
// 2 kB a second or faster whose write calls take up to a second, also one that drops to that in
// the middle of the largest piece, the end leaves no scratch name; on any share the station's
// own waits end 20 s after the stop, and half a second later when a copy still hangs (on a file
// system that cannot interrupt a write, such as this one, the process then ends when the write
// under way returns: a fast share whose calls cost nothing writes pieces of 8 KiB, some 16 s at
// 500 B/s, and one whose calls take a few milliseconds the largest, some 65 s there); whatever
// scratch name a slower share kept is removed by the next start. The share says "OFF"
// afterwards. The time each end took is recorded (endRestMs) for the README's table.
// Named rather than anonymous: the e2e files are built as one unit.
namespace farshareend {
using namespace e2e;

constexpr int Period = 1;
constexpr qint64 FastRate = 10 * 1000 * 1000;
// When the station gives its copies up: 20 s after the stop, then half a second for a sweep of
// what still hangs. The margin is the signal's way in and the process's way out. Both counted as
// the test's processes' own time (RestWatch): a loaded machine never counts, and an end waiting for
// the far share rests all the while.
constexpr qint64 EndGivesUpMs = 20000 + 500;
constexpr qint64 MarginMs = 8000;

struct Case {
    const char* name;
    qint64 rate;            // bytes a second into the share once it is slow; 0: no limit
    int callMs;             // what each write call takes once it is slow
    qint64 dropInAWriteOf;  // fast until a write of this many bytes is under way, slow from its middle; 0: slow throughout
    int fastCallMs;         // what each write call takes while it is fast: a few milliseconds give the largest pieces
    int rows;               // the database's: its copy outlasts the end's time
    bool leavesNothing;     // a share the end promises to leave no scratch name on
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

constexpr qint64 LargestPiece = CopyPiece::Largest;
constexpr qint64 CallFreePiece = CopyPiece::CallFree;

const Case Cases[] = {
    {"OneSecondAWriteCall", 0, 1000, 0, 0, 5000, true},
    {"TwoKilobytesASecondAnd300msAWriteCall", 2000, 300, 0, 0, 600, true},
    {"TwoKilobytesASecondAndOneSecondAWriteCall", 2000, 1000, 0, 0, 600, true},
    {"FastThenTwoKilobytesASecondWithTheLargestPieceUnderWay", 2000, 0, LargestPiece, 5, 40000, true},
    {"FastThenOneSecondAWriteCallWithTheLargestPieceUnderWay", 0, 1000, LargestPiece, 5, 40000, true},
    {"FiveHundredBytesASecond", 500, 0, 0, 0, 600, false},
    {"HundredBytesASecond", 100, 0, 0, 0, 600, false},
    {"ThreeSecondsAWriteCall", 0, 3000, 0, 0, 5000, false},
    {"FastThenFiveHundredBytesASecondWithAPieceUnderWay", 500, 0, CallFreePiece, 0, 40000, false},
    {"FastThenFiveHundredBytesASecondWithTheLargestPieceUnderWay", 500, 0, LargestPiece, 5, 40000, false},
};

class FarShareEnd : public ::testing::TestWithParam<Case> {};

TEST_P(FarShareEnd, TheEndLeavesNoScratchNameWhereItPromisesAndEndsInItsTime) {
    const Case& c = GetParam();
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    ASSERT_TRUE(QDir().mkpath(share.Backing() + "/DATABASE"));
    WriteSharingStation(station.path(), 1, Period, share.Path());
    StoreRows(archivefiles::DbFile(station.path(), 1, QDate::currentDate().year()), c.rows);
    if (c.dropInAWriteOf > 0) {
        share.SetBytesPerSecond(FastRate);
        share.SetDelayMs(c.fastCallMs);
        share.DropInAWriteOf(c.dropInAWriteOf, c.rate, c.callMs);
    } else {
        share.SetBytesPerSecond(c.rate);
        share.SetDelayMs(c.callMs);
    }

    QStringList left;
    {
        StationProcess zolt(station.path(), work.filePath("prompts.log"));
        ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
        // The database's copy under way: in the piece the share dropped in, or under its
        // scratch name.
        const auto underWay = [&] {
            return c.dropInAWriteOf > 0 ? share.Dropped() > 0
                                        : !ScratchNamesUnder(share.Backing() + "/DATABASE").isEmpty();
        };
        ASSERT_TRUE(Reached(underWay)) << "no database copy under way; " << zolt.Errors().toStdString();

        RestWatch ending(50);
        QElapsedTimer endWall;
        endWall.start();
        zolt.Terminate();
        // When the write the share dropped in returned: until then it may hold the process.
        qint64 droppedWriteEndedMs = 0;
        const bool ended = Reached([&] {
            if (c.dropInAWriteOf > 0 && droppedWriteEndedMs == 0 &&
                share.BytesOfAWriteUnderWay() < c.dropInAWriteOf)
                droppedWriteEndedMs = ending.Rested();
            return !zolt.Running();
        });
        const qint64 took = ending.Stop();
        const qint64 tookWall = endWall.elapsed();
        ASSERT_TRUE(ended) << "the station did not end";
        EXPECT_EQ(zolt.Finish(), 0) << zolt.Errors().toStdString();
        EXPECT_LT(took, std::max(EndGivesUpMs, droppedWriteEndedMs) + MarginMs)
            << "the write the share dropped in returned after " << droppedWriteEndedMs << " ms of rest";
        EXPECT_TRUE(ReadAll(share.Backing() + "/didu.akt").endsWith("\r\nOFF\r\n"))
            << ReadAll(share.Backing() + "/didu.akt").toStdString();
        left = ScratchNamesUnder(share.Backing());
        if (c.leavesNothing) EXPECT_TRUE(left.isEmpty()) << "left in the share: " << left.join(u' ').toStdString();
        RecordProperty("scratchNamesLeft", int(left.size()));
        RecordProperty("endRestMs", int(took));
        RecordProperty("endMs", int(tookWall));  // as the clock went, a busy machine's delays included
        RecordProperty("droppedInAWriteOf", int(share.Dropped()));
    }
    if (left.isEmpty()) return;

    // The next start, on a share fast again, removes what the end left.
    share.SetBytesPerSecond(0);
    share.SetDelayMs(0);
    StationProcess again(station.path(), work.filePath("prompts2.log"));
    ASSERT_TRUE(again.WaitRunning()) << again.Errors().toStdString();
    const auto removed = [&] {
        const QStringList now = ScratchNamesUnder(share.Backing());
        for (const QString& name : left)
            if (now.contains(name)) return false;
        return true;
    };
    EXPECT_TRUE(Reached(removed)) << left.join(u' ').toStdString();
    EXPECT_EQ(again.Stop(), 0) << again.Errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shares, FarShareEnd, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace farshareend
