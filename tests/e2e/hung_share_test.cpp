#include "KeptPeriod.h"
#include "SharePipe.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The real station publishing into a shared folder whose writes hang. A named pipe stands
// where each copy writes beside its shared file (the current data, probe 1's database): a
// copy opening it for writing blocks until somebody reads, as a write into a network mount
// whose server went away blocks. The station must keep its period meanwhile, store every
// record and write DIDU.AKT; once the pipes are read, the share catches up.
// Named rather than anonymous: the e2e files are built as one unit.
namespace hungshare {
using namespace e2e;

constexpr int Period = 2;
constexpr int HungCycles = 5;  // cycles seen while the share hangs
constexpr int CaughtUpCycles = 2;

TEST(HungShare, StationKeepsItsPeriodAndRecordsAndTheShareCatchesUp) {
    QTemporaryDir station, share, work;
    ASSERT_TRUE(station.isValid() && share.isValid() && work.isValid());
    const int year = QDate::currentDate().year();
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.path(), year)));
    const QString sharedCurrent = share.filePath("didu.akt");
    const QString sharedDatabase = archivefiles::DbFile(share.path(), 1, year);
    const QStringList pipes = {sharedCurrent + ".part", sharedDatabase + ".part"};
    for (const QString& pipe : pipes) ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QMap<int, e2e::Row> rows;
    rows[1] = e2e::Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000", .name = "Areal",
                  .connection = "RANDOM", .normalPeriod = QByteArray::number(Period)};
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 300, Period));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("CESTY.CFG"), share.path().toUtf8() + "\r\n 1 \r\n");

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QList<QDateTime> cycles;
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), HungCycles, cycles)) << zolt.Errors().toStdString();
    EXPECT_FALSE(IsRegularFile(sharedCurrent));  // nothing got through meanwhile
    EXPECT_FALSE(IsRegularFile(sharedDatabase));

    for (const QString& pipe : pipes) ReadPipeToItsEnd(pipe);
    // Each pipe was renamed over its file by the copy that wrote into it; the copies handed
    // over meanwhile replace it with the file.
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), CaughtUpCycles, cycles));
    EXPECT_TRUE(IsRegularFile(sharedCurrent));
    EXPECT_TRUE(IsRegularFile(sharedDatabase));
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

    ExpectPeriodKeptAndEveryCycleRecorded(cycles, archivefiles::DbFile(station.path(), 1, year), Period);
    // Caught up: the shared database is the station's, and the shared current data says the
    // station is off.
    EXPECT_EQ(ReadAll(sharedDatabase), ReadAll(archivefiles::DbFile(station.path(), 1, year)));
    EXPECT_TRUE(ReadAll(sharedCurrent).endsWith("\r\nOFF\r\n"));
}

}  // namespace hungshare
