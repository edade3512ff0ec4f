#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <optional>

// The real station measuring a demonstration probe and simulated devices over UDP: what it
// publishes in DIDU.AKT, cycle after cycle.
using namespace e2e;

namespace {

TEST(CycleMainRoad, DemoSimulatedSilentAndSwitchedOffProbesInDiduAkt) {
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());

    // Address 6 answers its dose rate crossing limits 1, 2 and 3 and back, two cycles each;
    // address 7 never answers.
    const QString script = work.filePath(QStringLiteral("devices.sim"));
    QByteArray sim = "udp net 127.0.0.2 0\ndevice net 6 scripted\ndevice net 7 scripted\n";
    for (int reading : {50, 50, 150, 150, 250, 250, 350, 350, 60})
        sim += "answer net 6 D \"D\" f16:" + QByteArray::number(reading) + "\n";
    WriteAll(script, sim);
    auto devices = std::make_unique<Simulator>(script);
    const int port = devices->WaitReady(QStringLiteral("net"));
    ASSERT_GT(port, 0) << devices->Output().toStdString();

    const QByteArray net = "127.0.0.2:" + QByteArray::number(port);
    QMap<int, Row> rows;
    rows[1] = Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                  .name = "Demo", .connection = "RANDOM"};
    rows[2] = Row{.type = "TRV3D", .address = "6", .name = "Sim", .connection = net};
    rows[3] = Row{.type = "TRV3D", .address = "7", .name = "Silent", .connection = net};
    rows[4] = Row{.type = "TRV3D", .name = "Off", .connection = "RANDOM", .active = "NE"};
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 150, 1));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    QStringList slot2, slot3;  // "status value" as published, repeats dropped
    QList<QDateTime> stamps;   // of the lines up to the silent probe's failure state
    int silentLinesBeforeFailure = 0;
    bool silentFailed = false;
    PatientWait wait(90000, 40);
    QByteArray last;
    int lines = 0;
    while (zolt.Running()) {
        const QByteArray file = ReadAll(station.filePath("DIDU.AKT"));
        if (!file.isEmpty() && file != last) {
            last = file;
            const auto p = ParsePublished(file);
            ASSERT_TRUE(p) << "bad DIDU.AKT: " << file.toStdString();
            ++lines;
            // Stamped with the time of the cycle, from the very first (start-up) cycle on.
            EXPECT_LT(std::abs(p->stamp.secsTo(QDateTime::currentDateTime())), 120)
                << p->stamp.toString().toStdString();
            if (!silentFailed) {
                stamps << p->stamp;
                if (p->status.at(2) == QLatin1Char('0')) ++silentLinesBeforeFailure;
                silentFailed = p->status.at(2) == QLatin1Char('P');
            }
            // The demonstration probe: a whole value 1..101 below its limit 1.
            EXPECT_EQ(p->status.at(0), QLatin1Char('M'));
            const double demo = p->values[0].toDouble();
            EXPECT_TRUE(demo >= 1 && demo <= 101 && demo == std::floor(demo)) << demo;
            // Switched off, never measured: "S" and 0.
            EXPECT_EQ(p->status.at(3), QLatin1Char('S'));
            EXPECT_EQ(p->values[3], "0.0000E+00");
            // The empty slots.
            EXPECT_EQ(p->status.mid(4), QString(60, QLatin1Char('0')));
            for (int slot = 5; slot <= 64; ++slot) EXPECT_EQ(p->values[slot - 1], "0.0000E+00");
            const QString s2 = p->status.at(1) + QLatin1Char(' ') + p->values[1];
            const QString s3 = p->status.at(2) + QLatin1Char(' ') + p->values[2];
            if (slot2.isEmpty() || slot2.last() != s2) slot2 << s2;
            if (slot3.isEmpty() || slot3.last() != s3) slot3 << s3;
            if (slot3.size() >= 2 && slot2.size() >= 5) break;
        }
        if (!wait.Poll()) break;
    }
    EXPECT_EQ(slot2, (QStringList{"M 5.0000E+01", "1 1.5000E+02", "2 2.5000E+02", "3 3.5000E+02",
                                  "M 6.0000E+01"}))
        << zolt.Errors().toStdString();
    // Six failed answers change nothing; the seventh is the failure state.
    EXPECT_EQ(slot3, (QStringList{"0 0.0000E+00", "P 0.0000E+00"}));
    // The failure state comes with the seventh failed answer: six lines before it. A line
    // the polling missed (a gap of more than one period between stamps) only lowers the count.
    EXPECT_LE(silentLinesBeforeFailure, 6);
    bool everyCycleSeen = stamps.size() >= 2;
    for (qsizetype k = 1; k < stamps.size(); ++k)
        everyCycleSeen = everyCycleSeen && stamps[k - 1].secsTo(stamps[k]) == 1;
    if (everyCycleSeen) EXPECT_EQ(silentLinesBeforeFailure, 6);
    EXPECT_GE(lines, 7);

    EXPECT_EQ(zolt.Stop(), 0);
    const QByteArray off = ReadAll(station.filePath("DIDU.AKT"));
    EXPECT_TRUE(off.endsWith("\r\nOFF\r\n")) << off.toStdString();
}

}  // namespace
