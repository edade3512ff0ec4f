/*
 * Sends real ICMP echo requests to loopback addresses through LAN::IcmpEcho, first alone and then
 * inside a full RunNetScan against simulated UDP devices. The general cases skip when the user may
 * not open an ICMP socket. Cases for a datagram socket, a silent host and a missing socket right
 * need the namespace that REQUIRE_NAMESPACE checks for. Each case builds its own CommStation and
 * echo sender.
 */
#include "comm/CommStation.h"
#include "comm/LanEcho.h"
#include "comm/NetScan.h"
#include "comm/NetScanForms.h"
#include "sim/SimServer.h"
#include "sim/SimUdpLine.h"
#include <gtest/gtest.h>

// Real ICMP on loopback. The cases named *InNamespace run only inside the network namespace
// that tests/support/in_netns.sh sets up for them (CTest starts them so); elsewhere they
// skip.

namespace {
// The name of the namespace case the test runner set, or empty when the test runs outside one.
QString NamespaceCase() { return qEnvironmentVariable("ZOLT_NETNS_CASE"); }

// A macro rather than a function, because GTEST_SKIP returns from the enclosing function and must
// return from the test body itself.
#define REQUIRE_NAMESPACE(name)                                                          \
    if (NamespaceCase() != QLatin1String(name))                                          \
        GTEST_SKIP() << "runs in its own network namespace (tests/support/in_netns.sh " \
                     << name << ")"

}  // namespace

TEST(IcmpEcho, LoopbackAddressesAnswer) {
    CommStation s;
    LAN::IcmpEcho echo(*s.station);
    if (!echo.Available()) GTEST_SKIP() << "no ICMP socket for this user";
    for (const char* ip : {"127.0.0.1", "127.0.0.3"}) {
        LAN::EchoReply reply;
        // A non-negative result means an answer came back. A silent host yields -11010, as the
        // namespace case shows.
        const qint32 result = LAN::SendEcho(echo, QString::fromLatin1(ip), reply);
        EXPECT_EQ(reply.Status, LAN::EchoOk) << ip;
        EXPECT_GE(result, 0) << ip;
        // The reply names the address it came from, in the same form DottedToAddress gives.
        EXPECT_EQ(reply.Address, LAN::DottedToAddress(QString::fromLatin1(ip))) << ip;
    }
}

// The whole scan with the real echo: every loopback address answers; the simulated devices
// behind 127.0.0.2 and 127.0.0.3 report their codes.
TEST(IcmpEcho, ScanOfLoopbackFindsTheSimulatedDevices) {
    CommStation s;
    LAN::IcmpEcho echo(*s.station);
    if (!echo.Available()) GTEST_SKIP() << "no ICMP socket for this user";
    s.comm().AnswerTimeout = 150.0f;
    // The simulated server runs on the station's clock, so its timing follows the same monotonic
    // source as the scan.
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* two = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(two, nullptr) << server.lastError().toStdString();
    EXPECT_GT(two->port(), 32767);  // the kernel's free ports lie above the 16-bit signed range
    auto* three = server.addUdpLine(QStringLiteral("127.0.0.3"), two->port());
    ASSERT_NE(three, nullptr) << server.lastError().toStdString();
    two->addDevice(QStringLiteral("trv4t"), 1);
    two->addDevice(QStringLiteral("trv3d"), 3);
    three->addDevice(QStringLiteral("trv4t"), 2);

    // The scan runs from .1 to .4 and asks bus addresses 1 to 3 on each answering address. Devices
    // sit at 1 and 3 behind .2 and at 2 behind .3, giving two TRV4T lines and one TRV3D line.
    RunNetScan(*s.station, echo, ScanForm("127.0.0.1", "127.0.0.4", QString::number(two->port()), "1", "3"));
    const QString answers = s.comm().monitor.Answers();
    for (const char* ip : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
        EXPECT_TRUE(answers.contains(QStringLiteral("%1 -> 0   [ IP response Ok. ]")
                                         .arg(QLatin1String(ip))))
            << answers.toStdString();
    EXPECT_EQ(answers.count(QStringLiteral("TRV4T")), 2) << answers.toStdString();
    EXPECT_EQ(answers.count(QStringLiteral("TRV3D")), 1) << answers.toStdString();
}

TEST(IcmpEcho, DatagramSocketInNamespace) {
    REQUIRE_NAMESPACE("datagram");
    CommStation s;
    LAN::IcmpEcho echo(*s.station);
    ASSERT_TRUE(echo.Available());
    // Inside the "datagram" namespace the sender must use a datagram socket, not a raw one.
    EXPECT_FALSE(echo.UsesRawSocket());
    LAN::EchoReply reply;
    LAN::SendEcho(echo, QStringLiteral("127.0.0.5"), reply);
    EXPECT_EQ(reply.Status, LAN::EchoOk);
}

// A raw socket on loopback also receives the request itself: it must not count as a reply.
TEST(IcmpEcho, SilentHostTimesOutInNamespace) {
    REQUIRE_NAMESPACE("ignore");
    CommStation s;
    s.comm().AnswerTimeout = 150.0f;
    LAN::IcmpEcho echo(*s.station);
    ASSERT_TRUE(echo.Available());
    LAN::EchoReply reply;
    // -11010 is the negated status whose text is the time-out line checked below.
    EXPECT_EQ(LAN::SendEcho(echo, QStringLiteral("127.0.0.2"), reply), -11010);
    EXPECT_EQ(reply.Status, LAN::EchoTimedOut);

    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* line = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(line, nullptr);
    line->addDevice(QStringLiteral("trv4t"), 1);
    RunNetScan(*s.station, echo, ScanForm("127.0.0.2", "127.0.0.2", QString::number(line->port()), "1", "3"));
    EXPECT_TRUE(s.comm().monitor.Answers().contains(
        QStringLiteral("127.0.0.2 -> 11010   [ IP neodpovídá (time out) ]")));
    // A host that does not answer the ping is never asked on UDP, even though a device line exists
    // behind it.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(IcmpEcho, NoSocketRightInNamespace) {
    REQUIRE_NAMESPACE("noraw");
    CommStation s;
    LAN::IcmpEcho echo(*s.station);
    EXPECT_FALSE(echo.Available());
    RunNetScan(*s.station, echo, ScanForm("127.0.0.1", "127.0.0.3", QStringLiteral("40000"), "1", "3"));
    // Without a socket the scan shows one warning and logs no request.
    EXPECT_EQ(s.temp.prompt.asked,
              QStringList({QStringLiteral("Varování|") + LAN::NoIcmpSocketText()}));
    EXPECT_EQ(s.comm().monitor.Requests(), QString());
}
