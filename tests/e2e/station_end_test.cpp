#include "KeptPeriod.h"
#include "SharePipe.h"
#include "archive/FileCopy.h"
#include "support/E2eFiles.h"
#include "support/StationProcess.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

// The real station stopped by SIGTERM, as a service manager stops it, while a copy of its
// current data into the shared folder waits for the share. The station ends through _exit
// right after its exit road: whatever that road did not wait for never reaches the share,
// and nothing else (the copier's own wait at its destruction) takes part in the end.
// Named rather than anonymous: the e2e files are built as one unit.
namespace stationend {
using namespace e2e;

void WriteSharingStation(const QString& station, const QString& share, const QMap<int, Row>& rows,
                         int answerTimeoutMs, int period) {
    WriteAll(station + "/DIDU.CFG", ProbeConfig(rows, answerTimeoutMs, period));
    WriteAll(station + "/IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
    WriteAll(station + "/CESTY.CFG", share.toUtf8() + "\r\n 1 \r\n");
}

Row OwnProbe(int period) {
    return Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000", .name = "Areal",
               .connection = "RANDOM", .normalPeriod = QByteArray::number(period)};
}

// From now on the share's current data hangs; true once a cycle's copy waits in it.
bool HangTheSharedCurrentData(const QString& share, const QString& station) {
    const QString pipe = share + "/didu.akt.part";
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0) return false;
    QList<QDateTime> cycles;
    return SeeCycles(station + "/DIDU.AKT", 2, cycles);
}

// A share that works, slowly: the copy waiting when the station is stopped gets through
// 1.5 s later, six times the quarter period a cycle gives its copy. The end's "OFF" copy,
// queued behind it, is waited for, and is what client stations then read.
TEST(StationEnd, StoppedWhileACopyWaitsForASlowShareItsOffStillReachesTheShare) {
    constexpr int Period = 1;
    constexpr int ShareAnswersAfterMs = 1500;
    QTemporaryDir station, share, work;
    ASSERT_TRUE(station.isValid() && share.isValid() && work.isValid());
    WriteSharingStation(station.path(), share.path(), {{1, OwnProbe(Period)}}, 300, Period);

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    ASSERT_TRUE(HangTheSharedCurrentData(share.path(), station.path())) << zolt.Errors().toStdString();
    std::thread slowShare([&] {
        QThread::msleep(ShareAnswersAfterMs);
        ReadPipeToItsEnd(share.filePath("didu.akt.part"));
    });
    const int exitCode = zolt.Stop();
    slowShare.join();

    EXPECT_EQ(exitCode, 0) << zolt.Errors().toStdString();
    const QString shared = share.filePath("didu.akt");
    EXPECT_TRUE(IsRegularFile(shared));
    EXPECT_TRUE(ReadAll(shared).endsWith("\r\nOFF\r\n")) << ReadAll(shared).left(40).toStdString();
    EXPECT_TRUE(ReadAll(station.filePath("DIDU.AKT")).endsWith("\r\nOFF\r\n"));
}

// Everything hangs: the cycle waits for a served station's folder that does not answer, and
// the share does not answer either. Stopped, the station waits for its "OFF" copy as long as
// it may, OwnCopyLimitMs, and then ends, its copy left behind, with exit code 0.
TEST(StationEnd, StoppedMidCycleWithAHungServedFolderAndAHungShareItEndsAfterTheCopyLimit) {
    constexpr int Period = 2;
    constexpr int AnswerTimeoutMs = 1500;  // the cycle mostly waits for the served folder
    constexpr qint64 MarginMs = 10000;     // the signal's way in and the process's way out
    QTemporaryDir station, server, share, work;
    ASSERT_TRUE(station.isValid() && server.isValid() && share.isValid() && work.isValid());
    ASSERT_EQ(::mkfifo(QFile::encodeName(server.filePath("DIDU.AKT")).constData(), 0600), 0);
    const QMap<int, Row> rows = {
        {1, OwnProbe(Period)},
        {2, Row{.type = "TRV3D", .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                .connection = "FILE:" + server.path().toUtf8()}},
    };
    WriteSharingStation(station.path(), share.path(), rows, AnswerTimeoutMs, Period);

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    ASSERT_TRUE(HangTheSharedCurrentData(share.path(), station.path())) << zolt.Errors().toStdString();
    const QByteArray sharedBefore = ReadAll(share.filePath("didu.akt"));
    QElapsedTimer ending;  // monotonic
    ending.start();
    const int exitCode = zolt.Stop();
    const qint64 took = ending.elapsed();

    EXPECT_EQ(exitCode, 0) << zolt.Errors().toStdString();
    EXPECT_GE(took, OwnCopyLimitMs);
    EXPECT_LT(took, OwnCopyLimitMs + MarginMs);
    EXPECT_EQ(ReadAll(share.filePath("didu.akt")), sharedBefore);
    EXPECT_TRUE(ReadAll(station.filePath("DIDU.AKT")).endsWith("\r\nOFF\r\n"));
}

}  // namespace stationend
