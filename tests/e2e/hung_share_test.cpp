#include "KeptPeriod.h"
#include "SharingStation.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The real station publishing into a shared folder that stops answering: every operation on
// the share, a look-up or a stat included, blocks until the test releases it, as on a network
// mount whose server went away. The station must keep its period meanwhile, store every
// record, write DIDU.AKT and be able to end; once the share answers again, it catches up.
// Named rather than anonymous: the e2e files are built as one unit.
namespace hungshare {
using namespace e2e;

constexpr int Period = 2;
constexpr int HungCycles = 5;  // cycles seen while the share hangs
constexpr int CaughtUpCycles = 2;
// The end's own copy of "OFF" into a share that does not answer is given up after
// ForeignFolderStallLimitMs (20 s); the end may take a little longer than that, never much.
// Counted as the test's processes' own time (RestWhile): a busy machine never counts, and an end
// waiting for the hung share rests all the while.
constexpr qint64 HungEndLimitMs = 25000;

bool EndsOff(const QByteArray& currentData) { return currentData.endsWith("\r\nOFF\r\n"); }

TEST(HungShare, StationKeepsItsPeriodAndRecordsAndTheShareCatchesUp) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    const int year = QDate::currentDate().year();
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.Backing(), year)));
    const QString sharedCurrent = QDir(share.Backing()).filePath("didu.akt");
    const QString sharedDatabase = archivefiles::DbFile(share.Backing(), 1, year);
    const QString ownDatabase = archivefiles::DbFile(station.path(), 1, year);
    WriteSharingStation(station.path(), 1, Period, share.Path());

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    share.Hang();
    QList<QDateTime> cycles;
    // A copy already past the share's gate when it hung still lands; none after it.
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), 1, cycles, Period)) << zolt.Errors().toStdString();
    const QByteArray sharedWhenHung = ReadAll(sharedCurrent);
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), HungCycles, cycles, Period)) << zolt.Errors().toStdString();
    EXPECT_EQ(ReadAll(sharedCurrent), sharedWhenHung);  // nothing got through meanwhile

    share.Release();
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), CaughtUpCycles, cycles, Period));
    const auto shared = ParsePublished(ReadAll(sharedCurrent));
    ASSERT_TRUE(shared) << "the share has no current data";
    EXPECT_GT(shared->stamp, cycles[HungCycles]);  // a cycle after the hang reached it
    EXPECT_TRUE(QFileInfo(sharedDatabase).isFile());
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

    ExpectPeriodKeptAndEveryCycleRecorded(cycles, ownDatabase, Period);
    // Caught up: the shared database is the station's, and the shared current data says the
    // station is off.
    EXPECT_EQ(ReadAll(sharedDatabase), ReadAll(ownDatabase));
    EXPECT_TRUE(EndsOff(ReadAll(sharedCurrent)));
}

// The share hangs before the station starts (its server went away overnight): the station
// starts and measures all the same, its start-up looking at the share only off its thread,
// and ends.
TEST(HungShare, StationStartsRunsAndEndsWhileTheShareHangs) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    WriteSharingStation(station.path(), 1, Period, share.Path());
    share.Hang();

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QList<QDateTime> cycles;
    // Cycles whose copies are held in the share, so that the end finds copies under way.
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), 3, cycles, Period)) << zolt.Errors().toStdString();

    int exitCode = -1;
    const qint64 restedMs = RestWhile([&] { exitCode = zolt.Stop(); }, 50);
    EXPECT_EQ(exitCode, 0) << zolt.Errors().toStdString();
    EXPECT_LE(restedMs, HungEndLimitMs) << "the end rested " << restedMs << " ms";
    RecordProperty("endRestMs", int(restedMs));
    EXPECT_TRUE(EndsOff(ReadAll(station.filePath("DIDU.AKT"))));
}

}  // namespace hungshare
