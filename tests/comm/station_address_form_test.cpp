#include "comm/ProbeTransaction.h"
#include "comm/StationAddressForm.h"
#include "comm/CommStation.h"
#include "sim/GenericDevice.h"
#include "sim/SimServer.h"
#include <QUdpSocket>
#include <gtest/gtest.h>

using stationaddressform::AddressBoxes;

TEST(StationAddressForm, SplitsTheAddressIntoItsFourBoxes) {
    struct Case {
        const char* address;
        AddressBoxes boxes;
    } cases[] = {
        {"192.168.1.100", {"192", "168", "1", "100"}},
        {"127.000.000.001", {"127", "0", "0", "1"}},
        {"10.1.2", {"10", "1", "0", "0"}},  // a part after the last dot but no third dot
        {"10.1", {"10", "0", "0", "0"}},
        {"1.2.3.4.5", {"1", "2", "3", "4.5"}},
        {"a.b.c.d", {"0", "0", "0", "0"}},
        {".1.2.3", {}},  // no dot after the first character
        {"localhost", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(stationaddressform::SplitAddress(QString::fromLatin1(c.address)), c.boxes);
    }
}

TEST(StationAddressForm, OutOfRangeValuesNameTheirBoxAndStoreNothing) {
    CommStation s;
    const QByteArray file = s.temp.ReadFile("IP_adresa_S.ini");
    struct Case {
        AddressBoxes boxes;
        const char* port;
        const char* named;
    } cases[] = {
        {{"256", "0", "0", "1"}, "10000", "IP adresa: 1. část"},
        {{"127", "-1", "0", "1"}, "10000", "IP adresa: 2. část"},
        {{"127", "0", "", "1"}, "10000", "IP adresa: 3. část"},
        {{"127", "0", "0", "x"}, "10000", "IP adresa: 4. část"},
        {{"127", "0", "0", "1"}, "-1", "Port: "},
        {{"127", "0", "0", "1"}, "65536", "Port: "},
        {{"127", "0", "0", "1"}, "port", "Port: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const auto result = stationaddressform::Apply(*s.station, c.boxes, QString::fromLatin1(c.port));
        EXPECT_FALSE(result.stored);
        // The box is named as the operator sees it, never by the window's inner names.
        EXPECT_TRUE(result.problem.startsWith(QString::fromUtf8(c.named))) << result.problem.toStdString();
        EXPECT_FALSE(result.problem.contains(QStringLiteral("Text"))) << result.problem.toStdString();
        EXPECT_EQ(s.comm().LocalAddress, "127.0.0.1");
        EXPECT_EQ(s.comm().LocalPort, 0);
        EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), file);
    }
}

// Port 0 (any free port) is what IP_adresa_S.ini may hold and what the window then shows:
// "&Ok" takes it, with the rest of the range, so an address change needs no port change.
TEST(StationAddressForm, OkTakesEveryPortFrom0To65535) {
    CommStation s;  // its IP_adresa_S.ini holds port 0
    ASSERT_EQ(s.comm().LocalPort, 0);
    struct Case {
        const char* port;
        int stored;
    } cases[] = {{"0", 0}, {" 0 ", 0}, {"1", 1}, {"65535", 65535}, {"00", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        s.comm().LocalPort = -1;
        const auto result = stationaddressform::Apply(*s.station, {"127", "0", "0", "3"}, QString::fromLatin1(c.port));
        EXPECT_TRUE(result.stored);
        EXPECT_EQ(result.problem, "");
        EXPECT_EQ(s.comm().LocalAddress, "127.0.0.3");
        EXPECT_EQ(s.comm().LocalPort, c.stored);
        EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.3\r\n " + QByteArray::number(c.stored) + " \r\n");
    }
}

// "&Ok" writes the two lines and the next request already comes from the new port, also
// when it goes to the same device as before (the socket is bound again).
TEST(StationAddressForm, OkStoresTheAddressAndTheNextRequestUsesIt) {
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* line = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(line, nullptr) << server.lastError().toStdString();
    line->addDevice(std::make_unique<sim::GenericDevice>(5, "TRV3D"));
    auto ask = [&] {
        QByteArray command = "C", answer;
        QString folder;
        ProbeTransaction(*s.station, command, answer, 5, "x", int(line->port()),
                         QStringLiteral("127.0.0.2"), folder);
        return answer;
    };
    ASSERT_EQ(ask(), "TRV3D");

    QUdpSocket probe;  // a free port above 32767 for the station
    ASSERT_TRUE(probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int newPort = probe.localPort();
    probe.close();
    ASSERT_NE(newPort, int(server.requests().back().peerPort));

    const auto result =
        stationaddressform::Apply(*s.station, {"127", "0", "0", "1"}, QString::number(newPort));
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.1\r\n " + QByteArray::number(newPort) + " \r\n");
    EXPECT_EQ(ask(), "TRV3D");
    EXPECT_EQ(server.requests().back().peerPort, newPort);

    // Back to 0: the socket is bound again, to a free port.
    EXPECT_TRUE(stationaddressform::Apply(*s.station, {"127", "0", "0", "1"}, "0").stored);
    EXPECT_EQ(s.temp.ReadFile("IP_adresa_S.ini"), "127.0.0.1\r\n 0 \r\n");
    EXPECT_EQ(ask(), "TRV3D");
}
