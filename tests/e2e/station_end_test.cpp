#include "KeptPeriod.h"
#include "common/WorkProgress.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QDir>

// The real station stopped by SIGTERM, as a service manager stops it, while its cycle waits
// and a copy of its current data into the shared folder hangs. The station ends through
// _exit right after its exit road: whatever that road did not wait for never reaches the
// share, and nothing else (the copier's own wait at its destruction) takes part in the end.
// Named rather than anonymous: the e2e files are built as one unit.
namespace stationend {
using namespace e2e;

// Everything hangs: the cycle waits for a served station's folder that does not answer, and
// the share does not answer either. Stopped, the station waits for its "OFF" copy until the
// share moved nothing for the stall limit, and then ends, its copy left behind, with exit code
// 0. Stopped again meanwhile, as a service manager may, it ends all the same, no later.
TEST(StationEnd, StoppedMidCycleWithAHungServedFolderAndAHungShareItEndsAfterTheCopyLimit) {
    constexpr int Period = 2;
    constexpr int AnswerTimeoutMs = 1500;  // the cycle mostly waits for the served folder
    constexpr qint64 MarginMs = 10000;     // the signal's way in and the process's way out
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    // The served station's folder on a mount of its own that never answers.
    SlowShare server;
    ASSERT_TRUE(server.Mounted()) << server.Error().toStdString();
    server.Hang();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    const QMap<int, Row> rows = {
        {1, Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000", .name = "Areal",
                .connection = "RANDOM", .normalPeriod = QByteArray::number(Period)}},
        {2, Row{.type = "TRV3D", .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                .connection = "FILE:" + server.Path().toUtf8()}},
    };
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, AnswerTimeoutMs, Period));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("CESTY.CFG"), share.Path().toUtf8() + "\r\n 1 \r\n");

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QList<QDateTime> cycles;
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), 1, cycles, Period)) << zolt.Errors().toStdString();
    // From now on the share does not answer, as a mount whose server went away.
    share.Hang();
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), 2, cycles, Period)) << zolt.Errors().toStdString();
    const QByteArray sharedBefore = ReadAll(QDir(share.Backing()).filePath("didu.akt"));
    QElapsedTimer ending;  // monotonic
    ending.start();
    // Bounded by the test's processes' own time (RestWatch): a busy machine never counts, and an
    // end waiting for the hung share rests all the while.
    RestWatch endRest(50);
    zolt.Terminate();
    PassOwnTime(3000);  // the end waits for its "OFF"
    const int exitCode = zolt.Stop();
    const qint64 restedMs = endRest.Stop();
    const qint64 took = ending.elapsed();

    EXPECT_EQ(exitCode, 0) << zolt.Errors().toStdString();
    EXPECT_GE(took, ForeignFolderStallLimitMs);
    EXPECT_LT(restedMs, ForeignFolderStallLimitMs + MarginMs);
    EXPECT_EQ(ReadAll(QDir(share.Backing()).filePath("didu.akt")), sharedBefore);
    EXPECT_TRUE(ReadAll(station.filePath("DIDU.AKT")).endsWith("\r\nOFF\r\n"));
    EXPECT_FALSE(server.Expired()) << "the served folder answered before the end";
}

}  // namespace stationend
