#include "comm/ConnectionText.h"
#include "comm/SerialPortModule.h"
#include "comm/UdpLink.h"
#include "comm/StationAddressFile.h"
#include "comm/CommStation.h"
#include "common/LineFile.h"
#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QSerialPort>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The tests live in the namespace they test: its names stay out of the other test files.
namespace comm {

TEST(ConnectionText, SplitsAndChoosesTheLink) {
    struct Case {
        const char* text;
        const char* link;
        int port;
        LinkKind kind;
    } cases[] = {
        {"RS485:3", "RS485", 3, LinkKind::SerialLink},
        {"RS232:12", "RS232", 12, LinkKind::SerialLink},
        {"127.0.0.2:10001", "127.0.0.2", 10001, LinkKind::UdpLink},
        {"FILE:/mnt/server", "FILE:/mnt/server", 100, LinkKind::FileLink},
        {"RANDOM", "RANDOM", 100, LinkKind::SimulatedLink},
        {"127.0.0.2:40000", "127.0.0.2", 40000, LinkKind::UdpLink},
        {"127.0.0.2:65535", "127.0.0.2", 65535, LinkKind::UdpLink},
        {"127.0.0.2:65536", "127.0.0.2", 0, LinkKind::UdpLink},
        {"host:99999", "host", 0, LinkKind::UdpLink},
        {"127.0.0.2:port", "127.0.0.2", 0, LinkKind::UdpLink},
        {"", "", 0, LinkKind::UdpLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionParts parts = SplitConnectionText(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.link, QString::fromUtf8(c.link));
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(LinkKindOf(parts.link), c.kind);
    }
}

TEST(StationAddressFile, WrittenWithDefaultsWhenMissingAndReadBack) {
    TempStation temp;
    Station& station = *temp.station;
    ASSERT_TRUE(stationaddress::LoadOrCreate(station));
    EXPECT_EQ(station.comm.LocalAddress, QString::fromLatin1(stationaddress::DefaultAddress));
    EXPECT_EQ(station.comm.LocalPort, 10000);
    EXPECT_EQ(temp.ReadFile("IP_adresa_S.ini"),
              QByteArray(stationaddress::DefaultAddress) + "\r\n 10000 \r\n");
    const struct {
        const char* line2;
        int port;
    } cases[] = {{"  10005 ", 10005}, {"40000", 40000}, {"65535", 65535}, {"0", 0},  // 0: a free port
                 {"65536", 0}, {"-1", 0}, {"port", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line2);
        temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n" + QByteArray(c.line2) + "\r\n");
        ASSERT_TRUE(stationaddress::LoadOrCreate(station));
        EXPECT_EQ(station.comm.LocalAddress, "127.0.0.1");
        EXPECT_EQ(station.comm.LocalPort, c.port);
    }
}

TEST(SerialPortModule, RefusesPortsOutsideTheTableAndDoubleOpens) {
    SerialPortModule serial;
    QString device = "/nowhere";
    EXPECT_EQ(serial.CommOpen(0, device, SerialPortModule::DeviceSettings), SerialPortModule::SubscriptError);
    EXPECT_EQ(serial.CommErrorSource, "CommOpen");
    EXPECT_EQ(serial.CommOpen(17, device, SerialPortModule::DeviceSettings), SerialPortModule::SubscriptError);
    EXPECT_EQ(serial.CommClose(10001), SerialPortModule::SubscriptError);
    EXPECT_EQ(serial.CommErrorSource, "CommClose");
    EXPECT_EQ(serial.CommClose(4), 0);  // not open
    QByteArray data = "x";
    EXPECT_EQ(serial.CommRead(4, data, 128), -1);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_NE(serial.CommOpen(4, device, SerialPortModule::DeviceSettings), 0);
    EXPECT_FALSE(serial.IsOpen(4));
}

TEST(SerialPortModule, ComPortIsTheSymlinkElseTheSystemPort) {
    QTemporaryDir dir;
    EXPECT_EQ(SerialPortModule::DevicePath(dir.path(), 3), "/dev/ttyS2");
    QFile::link("/dev/null", dir.filePath("COM3"));
    EXPECT_EQ(SerialPortModule::DevicePath(dir.path(), 3), "/dev/null");
}

namespace {
// A raw pseudo-terminal: the test writes on the master what the "device" sends.
struct RawPty {
    RawPty() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&master, &slave, name, &raw, nullptr) == 0) path = QString::fromLocal8Bit(name);
    }
    ~RawPty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    void Send(const QByteArray& bytes) const {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) return;
            done += n;
        }
    }
    int master = -1;
    int slave = -1;
    QString path;
};

// Lets the port's notifier take what the terminal holds, until `count` bytes are readable.
void WaitForBytes(SerialPortModule& serial, int port, qint64 count) {
    WaitPatiently([&] { return serial.Device(port)->bytesAvailable() >= count; }, 2000, [&](int ms) {
        QCoreApplication::processEvents();
        serial.Device(port)->waitForReadyRead(ms);
    });
}
}  // namespace

TEST(SerialPortModule, OpenReadAndDiscardOnAPseudoTerminal) {
    RawPty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    SerialPortModule serial;
    QString device = pty.path;
    ASSERT_EQ(serial.CommOpen(2, device, SerialPortModule::DeviceSettings), 0)
        << serial.CommErrorDescription.toStdString();
    // A second open leaves the port as it was.
    EXPECT_EQ(serial.CommOpen(2, device, SerialPortModule::DeviceSettings), -1);
    QString text;
    EXPECT_EQ(serial.DescribeCommError(text), -1);
    EXPECT_EQ(text, "Error (-1): CommOpen - Port in use.");
    EXPECT_TRUE(serial.IsOpen(2));

    QByteArray data = "x";
    EXPECT_EQ(serial.CommRead(2, data, 128), 0);  // nothing waiting: at once, empty
    EXPECT_TRUE(data.isEmpty());

    pty.Send(QByteArray(2000, 'a'));
    WaitForBytes(serial, 2, SerialPortModule::ReadBufferSize);  // the port holds no more
    EXPECT_EQ(serial.CommRead(2, data, 128), 1024);  // one read takes at most 1024
    EXPECT_EQ(data, QByteArray(1024, 'a'));

    pty.Send("late answer");
    WaitForBytes(serial, 2, 976 + 11);
    serial.DiscardInput(2);
    EXPECT_EQ(serial.CommRead(2, data, 128), 0);
    EXPECT_EQ(serial.CommClose(2), 0);
    EXPECT_FALSE(serial.IsOpen(2));
}

// A device that keeps sending while no transaction reads its port (the cycle may be paused for
// hours): the port holds no more than one read of it.
TEST(SerialPortModule, APortNobodyReadsHoldsNoMoreThanOneRead) {
    RawPty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    ASSERT_EQ(::fcntl(pty.master, F_SETFL, O_NONBLOCK), 0);
    SerialPortModule serial;
    QString device = pty.path;
    ASSERT_EQ(serial.CommOpen(1, device, SerialPortModule::DeviceSettings), 0)
        << serial.CommErrorDescription.toStdString();
    const QByteArray chunk(4096, 'a');
    constexpr qint64 Plenty = 1 << 20;
    constexpr int StalledRounds = 100;
    qint64 sent = 0;
    // Sends, letting the station's events run, until the line takes no more or plenty went.
    for (int stalled = 0; sent < Plenty && stalled < StalledRounds;) {
        const ssize_t n = ::write(pty.master, chunk.constData(), std::size_t(chunk.size()));
        QCoreApplication::processEvents();
        if (n > 0) {
            sent += n;
            stalled = 0;
            continue;
        }
        ++stalled;
        pollfd writable{pty.master, POLLOUT, 0};
        ::poll(&writable, 1, 5);
    }
    EXPECT_GT(sent, 0);
    EXPECT_LE(serial.Device(1)->bytesAvailable(), SerialPortModule::ReadBufferSize);
}

TEST(UdpLink, TakesOnlyTheRemoteAndDropsWhatCameBeforeTheRequest) {
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QList<QByteArray> taken;
    UdpLink link([&taken](const QByteArray& d) { taken << d; });
    QString error;
    ASSERT_TRUE(link.SetUp(QHostAddress(QStringLiteral("127.0.0.2")), device.localPort(),
                           QStringLiteral("127.0.0.1"), 0, &error))
        << error.toStdString();
    ASSERT_EQ(link.State(), 1);
    const QHostAddress station(QStringLiteral("127.0.0.1"));

    // Arrived while nobody read the socket: a late answer to an earlier request.
    device.writeDatagram("stale", station, link.BoundPort());
    PassOwnTime(50);
    link.DiscardPending();
    ASSERT_TRUE(link.Send("request", &error)) << error.toStdString();  // its answer is awaited
    // From another address than the device's: never taken.
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    stranger.writeDatagram("foreign", station, link.BoundPort());
    // The device's address from another port than the one asked: taken.
    QUdpSocket devicePort2;
    ASSERT_TRUE(devicePort2.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    devicePort2.writeDatagram("answer", station, link.BoundPort());

    RunEventsPatiently([&] { return !taken.isEmpty(); }, 2000);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(taken, QList<QByteArray>{"answer"});
    EXPECT_EQ(link.DroppedDatagrams(), 1);
}

// Two stations on one computer set to one local port: the second must be told the port is
// taken, never share it, since answers to the first would then reach the second (its own
// devices may answer from the same addresses) and the first would see its probes fall silent.
TEST(UdpLink, APortAnotherStationHoldsIsRefusedAndItsAnswersStayWithThatStation) {
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QList<QByteArray> first, second;
    UdpLink holder([&first](const QByteArray& d) { first << d; });
    UdpLink latecomer([&second](const QByteArray& d) { second << d; });
    QString error;
    ASSERT_TRUE(holder.SetUp(QHostAddress(QStringLiteral("127.0.0.2")), device.localPort(),
                             QStringLiteral("127.0.0.1"), 0, &error))
        << error.toStdString();
    const quint16 port = holder.BoundPort();
    EXPECT_FALSE(latecomer.SetUp(QHostAddress(QStringLiteral("127.0.0.2")), device.localPort(),
                                 QStringLiteral("127.0.0.1"), port, &error));
    EXPECT_EQ(error, QStringLiteral("místní UDP port %1 je obsazen").arg(port));
    EXPECT_EQ(latecomer.State(), 0);

    ASSERT_TRUE(holder.Send("request", &error)) << error.toStdString();
    device.writeDatagram("answer", QHostAddress(QStringLiteral("127.0.0.1")), port);
    RunEventsPatiently([&] { return !first.isEmpty(); }, 2000);
    EXPECT_EQ(first, QList<QByteArray>{"answer"});
    EXPECT_TRUE(second.isEmpty());
}

}  // namespace comm
