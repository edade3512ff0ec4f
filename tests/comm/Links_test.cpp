#include "comm/ConnectionText.h"
#include "comm/SerialPortModule.h"
#include "comm/StationAddressFile.h"
#include "comm/CommStation.h"
#include "common/LineFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace comm;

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
        {"host:99999", "host", 0, LinkKind::UdpLink},  // no 16-bit port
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
              QByteArray(stationaddress::DefaultAddress) + "\r\n10000\r\n");
    temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n  10005 \r\n");
    ASSERT_TRUE(stationaddress::LoadOrCreate(station));
    EXPECT_EQ(station.comm.LocalAddress, "127.0.0.1");
    EXPECT_EQ(station.comm.LocalPort, 10005);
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
