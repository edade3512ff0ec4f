#include "support/E2eFiles.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

// Two stations: the server polls a simulated TRV3D and publishes into a shared folder; the
// client shows that probe through its file link, and sees the server stop.
namespace {

using namespace e2e;

// The status character and value text of a slot in a current-data file; empty when the
// file holds no current-data line.
QString SlotOf(const QByteArray& file, int slot) {
    const QString line = QString::fromLatin1(file.left(file.indexOf("\r\n")));
    if (line.size() < 19 + 64 + 64 * 11) return {};
    return line.at(18 + slot) + QLatin1Char(' ') + line.mid(84 + 11 * (slot - 1), 10);
}

int FreeHighPort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
    return probe.localPort();
}

// Waits until the client's slot shows `want`, for at most 60 s.
bool WaitForSlot(const QString& file, int slot, const QString& want, QString& seen) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        seen = SlotOf(ReadAll(file), slot);
        if (seen == want) return true;
        QThread::msleep(100);
    }
    return false;
}

}  // namespace

TEST(ServedProbe, ClientShowsTheServersReadingAndItsShutDown) {
    QTemporaryDir server, client, share, work;
    ASSERT_TRUE(server.isValid() && client.isValid() && share.isValid() && work.isValid());

    // The device answers 150 nSv/h: above limit 1 (100) at the server.
    const QString script = work.filePath(QStringLiteral("devices.sim"));
    QByteArray sim = "udp net 127.0.0.2 0\ndevice net 6 scripted\n";
    for (int k = 0; k < 400; ++k) sim += "answer net 6 D \"D\" f16:150\n";
    WriteAll(script, sim);
    Simulator devices(script);
    const int devicePort = devices.WaitReady(QStringLiteral("net"));
    ASSERT_GT(devicePort, 32767) << devices.Output().toStdString();
    const int ownPort = FreeHighPort();
    ASSERT_GT(ownPort, 32767);

    QMap<int, Row> serverRows;
    serverRows[3] = Row{.type = "TRV3D", .address = "6", .name = "Areal",
                        .connection = "127.0.0.2:" + QByteArray::number(devicePort)};
    WriteAll(server.filePath("DIDU.CFG"), ProbeConfig(serverRows, 300, 1));
    WriteAll(server.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n" + QByteArray::number(ownPort) + "\r\n");
    WriteAll(server.filePath("CESTY.CFG"), share.path().toUtf8() + "\r\n 1 \r\n");

    QMap<int, Row> clientRows;
    clientRows[2] = Row{.type = "TRV3D", .address = "6", .alarm1 = "1000", .alarm2 = "2000",
                        .alarm3 = "3000", .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                        .connection = "FILE:" + share.path().toUtf8()};
    WriteAll(client.filePath("DIDU.CFG"), ProbeConfig(clientRows, 300, 1));
    WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zoltServer(server.path(), work.filePath("server-prompts.log"));
    ASSERT_TRUE(zoltServer.WaitRunning()) << zoltServer.Errors().toStdString();
    StationProcess zoltClient(client.path(), work.filePath("client-prompts.log"));
    ASSERT_TRUE(zoltClient.WaitRunning()) << zoltClient.Errors().toStdString();

    // The server's status ("1": its own limit 1) and value, not the client's limits.
    QString seen;
    EXPECT_TRUE(WaitForSlot(share.filePath("didu.akt"), 3, "1 1.5000E+02", seen)) << seen.toStdString();
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), 2, "1 1.5000E+02", seen))
        << seen.toStdString() << zoltClient.Errors().toStdString();

    EXPECT_EQ(zoltServer.Stop(), 0);
    EXPECT_TRUE(ReadAll(share.filePath("didu.akt")).endsWith("\r\nOFF\r\n"));
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), 2, "S 0.0000E+00", seen)) << seen.toStdString();
    EXPECT_EQ(zoltClient.Stop(), 0);
    EXPECT_TRUE(QString::fromUtf8(zoltClient.Errors()).contains(QStringLiteral("zolt: ZOLT server je vypnutý !")))
        << zoltClient.Errors().toStdString();
}
