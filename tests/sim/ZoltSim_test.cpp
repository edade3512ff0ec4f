// The zolt-sim process as end-to-end tests drive it: script in, "ready" out, control lines on
// standard input, SIGTERM to end with its COM symlinks removed.
#include "sim/SimFrame.h"
#include "support/PatientWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Waits for the simulator's line as long as the test's processes work (PatientWait).
QByteArray ReadLine(QProcess& process) {
    WaitPatiently([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 5000,
                  [&](int ms) { process.waitForReadyRead(ms); });
    return process.readLine().trimmed();
}

// The simulator's answer; none when the test's processes rested waitMs without it.
QByteArray Exchange(QUdpSocket& socket, const QByteArray& request, quint16 port, int waitMs = 3000) {
    socket.writeDatagram(request, QHostAddress("127.0.0.2"), port);
    if (!WaitPatiently([&] { return socket.hasPendingDatagrams(); }, waitMs, [&](int ms) { socket.waitForReadyRead(ms); }))
        return {};
    return socket.receiveDatagram().data();
}

TEST(ZoltSim, ServesItsScriptTakesControlLinesAndCleansUp) {
    // Beside the test executables when the environment does not name it.
    QString program = qEnvironmentVariable("ZOLT_SIM_BIN");
    if (program.isEmpty()) program = QCoreApplication::applicationDirPath() + "/sim/zolt-sim";
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "zolt-sim not built";
    QTemporaryDir folder;
    const QString scriptPath = folder.filePath("sim.txt");
    QFile script(scriptPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("udp net 127.0.0.2 0\n"
                                "device net 5 generic devicecode=\"E2E\"\n"
                                "device net 6 trv3d\n"
                                "turn net 6 D 2 set net 6 doserate=1500\n"
                                "pty bus COM7 \"%1\"\n"
                                "requestlog \"%1/requests.log\"\n")
                     .arg(folder.path())
                     .toUtf8());
    script.close();

    QProcess sim;
    sim.start(program, {scriptPath});
    ASSERT_TRUE(sim.waitForStarted());
    const QList<QByteArray> udpLine = ReadLine(sim).split(' ');
    ASSERT_EQ(udpLine.size(), 5);
    EXPECT_EQ(udpLine[0] + udpLine[1] + udpLine[2] + udpLine[3], "linenetudp127.0.0.2");
    const quint16 port = static_cast<quint16>(udpLine[4].toUInt());
    EXPECT_TRUE(ReadLine(sim).startsWith("line bus pty " + folder.filePath("COM7").toUtf8()));
    EXPECT_EQ(ReadLine(sim), "ready");
    EXPECT_TRUE(QFileInfo(folder.filePath("COM7")).isSymLink());

    QUdpSocket station;
    ASSERT_TRUE(station.bind(QHostAddress("127.0.0.1"), 0));
    EXPECT_EQ(Exchange(station, sim::EncodeFrame(5, 0, "C"), port), sim::EncodeFrame(0, 5, "CE2E"));
    sim.write("fault net 5 C silence\n");
    EXPECT_EQ(ReadLine(sim), "ok");
    sim.write("fault net 5 C nonsense\n");
    EXPECT_TRUE(ReadLine(sim).startsWith("error: "));
    EXPECT_EQ(Exchange(station, sim::EncodeFrame(5, 0, "C"), port, 200), QByteArray());

    // The second "D" takes the turn's reading; the test reads what arrived, in order.
    const QByteArray first = Exchange(station, sim::EncodeFrame(6, 0, "D"), port);
    const QByteArray second = Exchange(station, sim::EncodeFrame(6, 0, "D"), port);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.contains(sim::EncodeDecimalFloat16(1500).value())) << second.toHex().toStdString();
    // The log is written beside the answers: it is read once it holds the four requests.
    QByteArray logged;
    WaitPatiently([&] {
        QFile log(folder.filePath("requests.log"));
        logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return logged.count('\n') >= 4;
    });
    EXPECT_EQ(logged, "net 5 \"C\" 43\n"
                             "net 5 \"C\" 43\n"
                             "net 6 \"D\" 44\n"
                             "net 6 \"D\" 44\n");

    sim.terminate();
    ASSERT_TRUE(WaitForEnd(sim, 5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(folder.filePath("COM7")).isSymLink());
}

}  // namespace
