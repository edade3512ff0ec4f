#include "comm/BusScan.h"
#include "comm/CommStation.h"
#include "comm/DeviceCodeQuery.h"
#include "sim/GenericDevice.h"
#include "sim/SimServer.h"
#include <gtest/gtest.h>

namespace {

struct Slot {
    int slot;
    const char* type;
    int address;
    QString connection;  // "udp" / "com" are replaced by the simulator's lines
    bool active;
    const char* expected;  // DeviceCode afterwards; "keep" when not asked
};

}  // namespace

TEST(QueryDeviceCodes, FillsEveryNetworkProbeOfTheFourTypes) {
    CommStation s;
    s.comm().AnswerTimeout = 150.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* udp = server.addUdpLine(QStringLiteral("127.0.0.4"));
    ASSERT_NE(udp, nullptr);
    auto* com = server.addPtyLine(s.Folder(), 3);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    udp->addDevice(QStringLiteral("trv4t"), 1);
    udp->addDevice(QStringLiteral("vask"), 2);
    udp->addDevice(std::make_unique<sim::GenericDevice>(4, "BAD ASC(2)"));
    com->addDevice(QStringLiteral("trv3d"), 7);
    com->addDevice(std::make_unique<sim::GenericDevice>(8, "KORVIN v 1.0"));

    const QString onUdp = QStringLiteral("127.0.0.4:%1").arg(udp->port());
    const Slot probeSlots[] = {
        {1, "TRV4T", 1, onUdp, true, "TRV4T v 2.1"},
        {2, "VASK", 2, onUdp, true, "VASK v 2.0"},
        {3, "TRV3D", 7, "RS485:3", true, "TRV3D v 3.2"},
        {4, "KORVIN", 8, "RS485:3", true, "KORVIN v 1.0"},
        {5, "TRV4T", 9, onUdp, true, "?"},             // nobody answers
        {6, "TRV4T", 4, onUdp, true, "?"},             // the answer holds "ASC"
        {7, "TRV4T", 1, onUdp, false, "keep"},         // switched off
        {8, "TRV4T ", 1, onUdp, true, "keep"},         // the type text has a trailing blank
        {9, "QN_OMRA", 1, onUdp, true, "keep"},        // a type without a device code
        {10, "TRV4T", 1, "RANDOM", true, "keep"},      // no ":" in the connection
        {11, "TRV4T", 1, "127.0.0.4:0", true, "keep"}, // port below 1
        {12, "TRV4T", 1, "FILE:/x", true, "keep"},     // a folder is no port
    };
    for (const Slot& p : probeSlots) {
        ProbeRecord& r = s.station->probes[p.slot];
        r.Type = QString::fromLatin1(p.type);
        r.Address = qint16(p.address);
        r.Connection = p.connection;
        r.Active = p.active;
        r.DeviceCode = QStringLiteral("keep");
    }
    QueryDeviceCodes(*s.station);
    for (const Slot& p : probeSlots)
        EXPECT_EQ(s.station->probes[p.slot].DeviceCode, QString::fromLatin1(p.expected)) << "slot " << p.slot;
    EXPECT_EQ(s.station->cycle.CurrentProbe, 65);

    // Run while another transaction waits (a window's command taken during a cycle's wait),
    // every request would be refused: the probes keep the codes they have.
    s.comm().InProgress = true;
    QueryDeviceCodes(*s.station);
    s.comm().InProgress = false;
    EXPECT_EQ(s.station->probes[1].DeviceCode, "TRV4T v 2.1");
    EXPECT_EQ(s.station->probes[5].DeviceCode, "?");
}

// --- the bus scan ---------------------------------------------------------------------------

namespace {

QList<int> Addresses(const QList<BusScanFinding>& found) {
    QList<int> out;
    for (const auto& f : found) out.append(f.Address);
    return out;
}

}  // namespace

TEST(BusScan, FindsTheDevicesOnASerialLine) {
    CommStation s;
    s.comm().AnswerTimeout = 100.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 2, /*echo*/ true);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(QStringLiteral("trv4t"), 2);
    com->addDevice(QStringLiteral("vask"), 5);
    s.comm().monitor.AppendAnswer(QStringLiteral("old"));

    const auto found = RunBusScan(*s.station, QStringLiteral("RS485"), 2, 1, 6);
    ASSERT_EQ(Addresses(found), (QList<int>{2, 5}));
    EXPECT_EQ(found.front().DeviceCode, "TRV4T v 2.1");
    EXPECT_EQ(found.back().DeviceCode, "VASK v 2.0");
    EXPECT_EQ(s.station->cycle.CurrentProbe, 7);
    EXPECT_EQ(s.comm().RequestLink, QStringLiteral("RS485"));
    // The monitor starts empty and shows each answer after its address.
    EXPECT_FALSE(s.comm().monitor.Answers().contains(QStringLiteral("old")));
    EXPECT_TRUE(s.comm().monitor.Answers().contains(QStringLiteral("A: 5 VASK v 2.0")));
    EXPECT_EQ(server.requests().size(), 6);
}

TEST(BusScan, FindsTheDevicesOverUdpOnLoopback) {
    CommStation s;
    s.comm().AnswerTimeout = 100.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* udp = server.addUdpLine(QStringLiteral("127.0.0.5"));
    ASSERT_NE(udp, nullptr);
    udp->addDevice(QStringLiteral("omra"), 3);
    udp->addDevice(QStringLiteral("elb8"), 4);
    const auto found = RunBusScan(*s.station, QStringLiteral("127.0.0.5"), int(udp->port()), 1, 4);
    ASSERT_EQ(Addresses(found), (QList<int>{3, 4}));
    EXPECT_EQ(found.back().DeviceCode, "QN_ELB8 v 1.0");
}

TEST(BusScan, StopsAfterTheRunningTransactionAndOnAnEmptyRange) {
    CommStation s;
    s.comm().AnswerTimeout = 100.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 4);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(QStringLiteral("trv4t"), 2);
    com->addDevice(QStringLiteral("trv4t"), 3);
    // The close button sets RunState 6 while the transaction to address 2 waits.
    QObject::connect(&server, &sim::SimServer::requestArrived, [&](const sim::SimRequest& r) {
        if (r.destination == 2) s.station->RunState = 6;
    });
    const auto found = RunBusScan(*s.station, QStringLiteral("RS485"), 4, 1, 64);
    EXPECT_EQ(Addresses(found), (QList<int>{2}));
    EXPECT_EQ(s.station->cycle.CurrentProbe, 2);
    EXPECT_EQ(s.station->RunState, 6);

    // A last address below the first asks nothing; the scan sets RunState back to 1.
    server.clearRequests();
    EXPECT_TRUE(RunBusScan(*s.station, QStringLiteral("RS485"), 4, 9, 8).isEmpty());
    EXPECT_EQ(s.station->RunState, 1);
    EXPECT_EQ(s.station->cycle.CurrentProbe, 9);
    EXPECT_TRUE(server.requests().isEmpty());
}
