#include "comm/CommStation.h"
#include "comm/LanEcho.h"
#include "comm/NetScan.h"
#include "comm/NetScanForms.h"
#include "sim/SimServer.h"
#include "sim/SimUdpLine.h"
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cstring>
#include <set>

namespace {

// Answers the addresses it is given, is silent to the rest; remembers what was pinged.
class TestEcho final : public LAN::EchoSender {
public:
    // The addresses that answer. Any other address gets a time-out.
    std::set<QString> answering;
    // Set to false to act as a missing ICMP socket.
    bool available = true;
    QStringList pinged;
    bool Available() override { return available; }
    void Send(const QString& address, LAN::EchoReply& reply) override {
        pinged << address;
        // The reply is reset before the status is set, so no field from an earlier ping carries
        // over.
        reply = LAN::EchoReply{};
        reply.Status = answering.count(address) ? LAN::EchoOk : LAN::EchoTimedOut;
    }
};

// Collects the addresses ForEachScanAddress visits. The callback returns true for every address so
// that the whole range is listed.
QStringList Addresses(std::array<int, 4> start, std::array<int, 4> stop) {
    QStringList seen;
    ForEachScanAddress(start, stop, [&](const QString& ip) {
        seen << ip;
        return true;
    });
    return seen;
}

}  // namespace

TEST(LanTools, EchoStatusTexts) {
    const struct {
        qint32 status;
        const char* text;
    } cases[] = {
        {0, "0   [ IP response Ok. ]"},
        {42, "42   [ unknown  msg returned ]"},
        {11010, "11010   [ IP neodpovídá (time out) ]"},
        {11003, "11003   [ ip dest host unreachable ]"},
        {11013, "11013   [ ip ttl expired transit ]"},
        {11050, "11050   [ ip general failure ]"},
        {200, "200   [ Ping TIMEOUT ! ]"},
    };
    // Codes without their own text, such as 42, fall to the "unknown msg" text.
    for (const auto& c : cases)
        EXPECT_EQ(LAN::EchoStatusText(c.status), QString::fromUtf8(c.text)) << c.status;
}

TEST(LanTools, DottedAddressesAndBytes) {
    const struct {
        const char* text;
        quint32 value;
    } cases[] = {
        {"10.20.30.40", 0x281E140Au},  // bytes in memory 10, 20, 30, 40
        {"127.0.0.1", 0x0100007Fu},
        {"10.0.1.300", 0x2C01000Au},   // 300 keeps its last two hexadecimal digits: 44
        {"10.0.1", 0},
        {"1.2.3.4.5", 0},
        {"", 0},
    };
    // Addresses with three or five parts, or none, give 0.
    for (const auto& c : cases) EXPECT_EQ(LAN::DottedToAddress(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(LAN::HighByteOf(0x1234), 0x12);
    EXPECT_EQ(LAN::LowByteOf(0x1234), 0x34);
    // 40000 is 0x9C40, so the high byte is 0x9C.
    EXPECT_EQ(LAN::HighByteOf(40000), 0x9C);
}

TEST(NetScanForm, AddressLoopsRunOctetOneOutermost) {
    EXPECT_EQ(Addresses({127, 0, 0, 1}, {127, 0, 0, 3}),
              QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(Addresses({127, 0, 1, 1}, {127, 0, 2, 3}),
              QStringList({"127.0.1.1", "127.0.1.2", "127.0.1.3", "127.0.2.1", "127.0.2.2",
                           "127.0.2.3"}));
    // A start above the stop in any octet yields no address at all.
    EXPECT_TRUE(Addresses({127, 0, 0, 5}, {127, 0, 0, 3}).isEmpty());
    EXPECT_TRUE(Addresses({127, 0, 2, 1}, {127, 0, 1, 9}).isEmpty());
}

TEST(NetScanForm, BusRangeKeysAndRefusals) {
    // A start above the stop falls back to the full bus range 1 to 32.
    EXPECT_EQ(ScanBusRange("5", "3"), std::make_pair(1, 32));
    EXPECT_EQ(ScanBusRange("2", "7"), std::make_pair(2, 7));
    EXPECT_EQ(ScanBusRange("4", "4"), std::make_pair(4, 4));

    // Digits, backspace and p, =, (, ), - and . are accepted; letters other than p, capital P,
    // space and the other punctuation are refused.
    for (QChar key : QStringLiteral("0123456789\bp=()-."))
        EXPECT_TRUE(NetScanKeyAccepted(key)) << int(key.unicode());
    for (QChar key : QStringLiteral("aPx ,/;"))
        EXPECT_FALSE(NetScanKeyAccepted(key)) << int(key.unicode());

    // A refusal names the box by its label, as the operator sees it.
    const struct {
        NetScanForm form;
        const char* names;  // the start of the refusal; "" when accepted
    } cases[] = {
        {ScanForm("127.0.0.1", "127.0.0.4", "40000"), ""},
        {ScanForm("127.0.0.300", "127.0.0.4", "40000"), "IP start: 4. část"},
        {ScanForm("127.0.0.1", "127.0.x.4", "40000"), "IP stop: 3. část"},
        {ScanForm("127.0.0.1", "127.0.0.4", "0"), "Port: "},
        {ScanForm("127.0.0.1", "127.0.0.4", "65536"), "Port: "},
        {ScanForm("127.0.0.1", "127.0.0.4", "?"), "Port: "},
        {ScanForm("127.0.0.1", "127.0.0.4", "65535"), ""},
        {ScanForm("-1.0.0.1", "127.0.0.4", "1"), "IP start: 1. část"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        const QString refusal = CheckNetScanForm(c.form);
        // An empty expectation means the form must pass; otherwise the refusal must start with the
        // label of the bad box.
        if (*c.names == 0)
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.names))) << refusal.toStdString();
        // No refusal may contain "Text".
        EXPECT_FALSE(refusal.contains(QStringLiteral("Text"))) << refusal.toStdString();
    }
}

// The port box is read by its leading number: the design text "1000?" is port 1000, so the
// window as it opens scans without a word about its own port.
TEST(NetScanForm, PortIsTheLeadingNumberOfItsBox) {
    const struct {
        const char* text;
        std::optional<int> port;
    } cases[] = {{"1000?", 1000}, {" 40000", 40000}, {"2.5", 2}, {"65535", 65535},
                 {"?", std::nullopt}, {"", std::nullopt}, {"0", std::nullopt}, {"70000", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the leading number counts: "2.5" is 2, a leading space is skipped, and 0, 70000 or
        // no number give no port.
        EXPECT_EQ(ScanPort(QString::fromLatin1(c.text)), c.port);
    }
    // A default-constructed form must pass the check.
    EXPECT_EQ(CheckNetScanForm(NetScanForm{}), QString());
}

TEST(NetScanForm, RangesFileKeepsTheEightBoxes) {
    CommStation s;
    // Before anything is saved there is no file, so nothing is loaded.
    EXPECT_FALSE(LoadScanRanges(*s.station).has_value());
    std::array<QString, 8> octets{"127", "0", "0", "1", "127", "0", "0", "4"};
    ASSERT_TRUE(SaveScanRanges(*s.station, octets));
    // The eight boxes are written one per line with CRLF endings.
    EXPECT_EQ(s.temp.ReadFile("IPadresy.ini"),
              QByteArray("127\r\n0\r\n0\r\n1\r\n127\r\n0\r\n0\r\n4\r\n"));
    EXPECT_EQ(LoadScanRanges(*s.station), octets);
    // A short file repeats its last line in the boxes that remain.
    s.temp.WriteFile("IPadresy.ini", "10\r\n1\r\n");
    const std::array<QString, 8> filled{"10", "1", "1", "1", "1", "1", "1", "1"};
    // "10","1" fills boxes three to eight with the last line, "1".
    EXPECT_EQ(LoadScanRanges(*s.station), filled);
}

// Two devices behind 127.0.0.2, one behind 127.0.0.3, all on one port; 127.0.0.4 is silent.
struct ScanFixture : ::testing::Test {
    // Requests from the server are told apart by line name. LineAddress maps the first line's name
    // to its IP, while the second line is named by its IP directly.
    void SetUp() override {
        s.comm().AnswerTimeout = 150.0f;
        auto* two = server.addUdpLine(QStringLiteral("127.0.0.2"));
        ASSERT_NE(two, nullptr) << server.lastError().toStdString();
        port = two->port();
        names[two->name()] = QStringLiteral("127.0.0.2");
        auto* three = server.addUdpLine(QStringLiteral("127.0.0.3"), port, QStringLiteral("127.0.0.3"));
        ASSERT_NE(three, nullptr) << server.lastError().toStdString();
        two->addDevice(QStringLiteral("trv4t"), 1);
        two->addDevice(QStringLiteral("trv3d"), 3);
        three->addDevice(QStringLiteral("trv4t"), 2);
        echo.answering = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    }
    // Counts the requests the simulated server received on the line of the given IP address.
    int Sent(const char* ip) const {
        int n = 0;
        for (const auto& r : server.requests()) n += LineAddress(r.line) == QLatin1String(ip);
        return n;
    }
    QString LineAddress(const QString& line) const {
        // A name that is not in the map is returned as it is, which covers lines named by their
        // IP.
        return names.contains(line) ? names.value(line) : line;
    }
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    QHash<QString, QString> names;
    TestEcho echo;
    quint16 port = 0;
};

TEST_F(ScanFixture, PingsTheRangeAndAsksEveryAnsweringAddressForItsDevices) {
    const QString error = RunNetScan(*s.station, echo, ScanForm("127.0.0.1", "127.0.0.4",
                                                            QString::number(port), "1", "3"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // All four addresses are pinged in order, whether or not they answer.
    EXPECT_EQ(echo.pinged, QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    const QString requests = s.comm().monitor.Requests();
    const QString answers = s.comm().monitor.Answers();
    for (const char* ip : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
        EXPECT_TRUE(requests.contains(QStringLiteral(" PING %1\r\n").arg(QLatin1String(ip)))) << ip;
    EXPECT_TRUE(answers.contains("127.0.0.2 -> 0   [ IP response Ok. ]\r\n"));
    EXPECT_TRUE(answers.contains("127.0.0.4 -> 11010   [ IP neodpovídá (time out) ]\r\n"));
    EXPECT_TRUE(answers.contains("A: 1 TRV4T")) << answers.toStdString();
    EXPECT_TRUE(answers.contains("A: 3 TRV3D")) << answers.toStdString();
    EXPECT_TRUE(answers.contains("A: 2 TRV4T")) << answers.toStdString();
    // A silent bus address leaves no line; the silent IP address is not asked at all.
    EXPECT_FALSE(answers.contains("ERR"));
    EXPECT_EQ(Sent("127.0.0.2"), 3);
    EXPECT_EQ(Sent("127.0.0.3"), 3);
    EXPECT_EQ(Sent("127.0.0.4"), 0);
    // Both scan flags are cleared when the scan ends.
    EXPECT_FALSE(s.comm().QuietScan);
    EXPECT_FALSE(s.comm().ScanRunning);
    // A successful scan saves its range boxes to the file.
    EXPECT_EQ(s.temp.ReadFile("IPadresy.ini"),
              QByteArray("127\r\n0\r\n0\r\n1\r\n127\r\n0\r\n0\r\n4\r\n"));
}

// The port box is read as the operator typed it, with the text after its number left aside
// as the design text "1000?" has it: the devices behind that port are asked.
TEST_F(ScanFixture, PortBoxWithTextAfterItsNumberAsksThatPort) {
    const QString error = RunNetScan(*s.station, echo, ScanForm("127.0.0.2", "127.0.0.2",
                                                            QString::number(port) + "?", "1", "1"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Only bus address 1 is asked, and its device answers, which shows that port+"?" reached the
    // line's port.
    EXPECT_EQ(Sent("127.0.0.2"), 1);
    EXPECT_TRUE(s.comm().monitor.Answers().contains("A: 1 TRV4T")) << s.comm().monitor.Answers().toStdString();
}

TEST_F(ScanFixture, StopEndsTheScanAfterTheRunningTransaction) {
    echo.answering = {"127.0.0.4"};
    // A line without devices: every bus address times out, and every request is seen.
    ASSERT_NE(server.addUdpLine(QStringLiteral("127.0.0.4"), port, QStringLiteral("127.0.0.4")), nullptr)
        << server.lastError().toStdString();
    // The operator's stop comes while the first of the 32 bus addresses waits for its answer.
    QObject::connect(&server, &sim::SimServer::requestArrived, &server, [&] { s.comm().ScanRunning = false; });
    RunNetScan(*s.station, echo, ScanForm("127.0.0.4", "127.0.0.9", QString::number(port), "1", "32"));
    // Only .4 answers the ping, and the scan stops before pinging .5 to .9.
    EXPECT_EQ(echo.pinged, QStringList({"127.0.0.4"}));
    EXPECT_FALSE(s.comm().QuietScan);
    EXPECT_FALSE(s.comm().monitor.Answers().contains("ERR"));
    // Exactly one request is seen, so no further bus address is asked after the stop.
    EXPECT_EQ(Sent("127.0.0.4"), 1);
}

TEST_F(ScanFixture, RefusedFormsAndMissingSocketsSendNothing) {
    EXPECT_FALSE(RunNetScan(*s.station, echo, ScanForm("127.0.0.300", "127.0.0.4",
                                                   QString::number(port))).isEmpty());
    EXPECT_TRUE(echo.pinged.isEmpty());
    // A refused form is not saved, so no ranges file appears.
    EXPECT_FALSE(QFileInfo::exists(s.temp.File("IPadresy.ini")));

    echo.available = false;
    RunNetScan(*s.station, echo, ScanForm("127.0.0.1", "127.0.0.3", QString::number(port)));
    EXPECT_TRUE(echo.pinged.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(s.temp.prompt.asked.size(), 1);
    // With no socket the scan warns the operator once, in a prompt and in the monitor, and neither
    // pings nor sends.
    EXPECT_TRUE(s.temp.prompt.asked.value(0).startsWith("Varování|Ping nelze odeslat"));
    EXPECT_EQ(s.comm().monitor.Answers().count(QStringLiteral("Ping nelze odeslat")), 1);
}

namespace {
// A minimal 20-byte IPv4 header: 0x45 is version 4 with five 32-bit words, protocol 1 is ICMP, and
// the destination is copied in memory order at offset 16, as DottedToAddress returns it.
QByteArray Ipv4Header(quint32 destination) {
    QByteArray ip(20, '\0');
    ip[0] = char(0x45);
    ip[9] = char(1);  // ICMP
    std::memcpy(ip.data() + 16, &destination, 4);
    return ip;
}
// An 8-byte ICMP header with type, code, and identifier and sequence high byte first. The checksum
// bytes are left zero.
QByteArray Icmp(int type, int code, quint16 id, quint16 seq) {
    QByteArray m(8, '\0');
    m[0] = char(type);
    m[1] = char(code);
    m[4] = char(id >> 8);
    m[5] = char(id);
    m[6] = char(seq >> 8);
    m[7] = char(seq);
    return m;
}
}  // namespace

// What comes back on the socket, with and without the IP header a raw socket delivers.
TEST(LanTools, EchoAnswersAreMatchedToTheRequestSent) {
    const quint32 asked = LAN::DottedToAddress(QStringLiteral("127.0.0.2"));
    const quint32 other = LAN::DottedToAddress(QStringLiteral("127.0.0.3"));
    const QByteArray request = Ipv4Header(asked) + Icmp(8, 0, 0x1234, 7);
    const struct {
        const char* name;
        QByteArray icmp;
        quint32 from;
        bool matched;
        qint32 status;
    } cases[] = {
        {"reply", Icmp(0, 0, 0x1234, 7), asked, true, 0},
        {"reply from another host", Icmp(0, 0, 0x1234, 7), other, false, 0},
        {"reply to an earlier request", Icmp(0, 0, 0x1234, 6), asked, false, 0},
        {"reply to another program", Icmp(0, 0, 0x9999, 7), asked, false, 0},
        {"our own request on loopback", Icmp(8, 0, 0x1234, 7), asked, false, 0},
        {"net unreachable", Icmp(3, 0, 0, 0) + request, other, true, 11002},
        {"host unreachable", Icmp(3, 1, 0, 0) + request, other, true, 11003},
        {"port unreachable", Icmp(3, 3, 0, 0) + request, other, true, 11005},
        {"time exceeded", Icmp(11, 0, 0, 0) + request, other, true, 11013},
        {"parameter problem", Icmp(12, 0, 0, 0) + request, other, true, 11015},
        {"error about another request", Icmp(3, 1, 0, 0) + Ipv4Header(other) + Icmp(8, 0, 0x1234, 7),
         other, false, 0},
        {"error cut short", (Icmp(3, 1, 0, 0) + request).left(30), other, false, 0},
        {"too short", QByteArray(5, '\0'), asked, false, 0},
    };
    // Error rows match only when the quoted request went to the asked host. "error cut short"
    // keeps 30 bytes, which is 8 + 20 + 2, so the quoted ICMP header is incomplete. The
    // own-request row is type 8 and is not a reply.
    for (const auto& c : cases) {
        for (bool raw : {false, true}) {
            // The raw road sees an extra IP header in front, as a raw socket delivers it.
            const QByteArray packet = raw ? Ipv4Header(0) + c.icmp : c.icmp;
            const LAN::EchoVerdict v = LAN::ReadEchoAnswer(
                reinterpret_cast<const unsigned char*>(packet.constData()), size_t(packet.size()),
                raw, c.from, asked, 0x1234, 7, raw);
            // A datagram socket's identifier is the kernel's: only the raw road checks it.
            const bool expected = c.matched || (!raw && std::string(c.name) == "reply to another program");
            EXPECT_EQ(v.matched, expected) << c.name << (raw ? " (raw)" : "");
            // The status is compared only when both sides say matched. It is 0 for a reply and
            // 11002 to 11015 for the error types.
            if (v.matched && c.matched) EXPECT_EQ(v.status, c.status) << c.name;
        }
    }
}
