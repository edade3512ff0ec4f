#include "KeptPeriod.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The real client station with one probe served by another station whose folder stopped
// answering: that station's folder lies on a mount of zolt-slowfs that hangs, as a network
// mount whose server went away does. The station must keep
// its period, store every record of its own probe, show the served one as failed, and end.
// Named rather than anonymous: the e2e files are built as one unit.
namespace hungservedfolder {
using namespace e2e;

constexpr int Period = 2;
constexpr int Cycles = 5;

TEST(HungServedFolder, ClientKeepsItsPeriodAndRecordsAndEnds) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare server;
    ASSERT_TRUE(server.Mounted()) << server.Error().toStdString();
    // A good current-data line behind the hang: only the hang fails the served probe.
    QByteArray line = "12.12.2026 10:20:30" + QByteArray(64, 'M');
    for (int slot = 1; slot <= 64; ++slot) line += "|1.0000E+00";
    WriteAll(server.Backing() + "/DIDU.AKT", line + "\r\n");
    server.Hang();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());

    QMap<int, Row> rows;
    rows[1] = Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000", .name = "Areal",
                  .connection = "RANDOM", .normalPeriod = QByteArray::number(Period)};
    rows[2] = Row{.type = "TRV3D", .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                  .connection = "FILE:" + server.Path().toUtf8()};
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 300, Period));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QList<QDateTime> cycles;
    ASSERT_TRUE(SeeCycles(station.filePath("DIDU.AKT"), Cycles, cycles, Period)) << zolt.Errors().toStdString();
    const auto published = ParsePublished(ReadAll(station.filePath("DIDU.AKT")));
    ASSERT_TRUE(published);
    EXPECT_EQ(published->status.at(1), u'P');  // the served probe: a failed read
    // A read still hanging in the mount does not keep the station from ending.
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    EXPECT_FALSE(server.Expired()) << "the served folder answered before the end";

    ExpectPeriodKeptAndEveryCycleRecorded(
        cycles, archivefiles::DbFile(station.path(), 1, QDate::currentDate().year()), Period);
}

}  // namespace hungservedfolder
