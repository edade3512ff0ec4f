// The simulator as the station's tests see it: real sockets and terminals on the loopback.
#include "sim/GenericDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
#include "sim/SimServer.h"
#include "support/PatientWait.h"
#include "support/SimFrames.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// The station's side of a UDP exchange: one socket on 127.0.0.1 that keeps every datagram.
struct StationSocket {
    // Port 0 lets the system choose a free port. The simulator answers to the sender of each
    // request, so every answer comes back to this socket.
    StationSocket() { EXPECT_TRUE(socket.bind(QHostAddress("127.0.0.1"), 0)); }

    void send(const QByteArray& bytes, const sim::SimUdpLine& line) {
        // address() and port() are read from the line's bound socket, so a line added with port 0
        // already reports the port it really got.
        socket.writeDatagram(bytes, line.address(), line.port());
    }
    // Turns the event loop until `count` datagrams are in, or the test's processes rested
    // timeoutMs (PatientWait).
    bool waitForDatagrams(int count, int timeoutMs = 3000) {
        // All pending datagrams are drained into the list before the check. `count` is therefore a
        // running total over the socket's life, not the number of new arrivals, which is why
        // callers pass growing counts.
        const auto in = [&] {
            while (socket.hasPendingDatagrams()) datagrams.append(socket.receiveDatagram());
            return datagrams.size() >= count;
        };
        // Both this socket and the simulator's socket live on the test's thread, so the wait has
        // to process events for either of them to receive anything.
        return WaitPatiently(in, timeoutMs, [](int ms) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }, 10);
    }
    // Concatenates the payloads in arrival order, for checks on the bytes regardless of how they
    // were split into datagrams.
    QByteArray joined() const {
        QByteArray all;
        for (const auto& d : datagrams) all += d.data();
        return all;
    }

    QUdpSocket socket;
    QList<QNetworkDatagram> datagrams;
};

using simframes::Answer;
using simframes::Request;

// Each exchange first waits for the server to record one more request, so an exchange that gets no
// answer still finishes before the next request is sent.
TEST(SimServer, GenericDeviceAnswersTheGeneralCodesOverUdp) {
    sim::SimServer server;
    sim::SimUdpLine* udp = server.addUdpLine("127.0.0.2");
    ASSERT_NE(udp, nullptr) << server.lastError().toStdString();
    udp->addDevice(std::make_unique<sim::GenericDevice>(5, "TEST v 1.7"));
    StationSocket station;

    struct Exchange {
        int address;
        QByteArray body;
        QByteArray answer;  // empty: none
    } exchanges[] = {
        {5, "C", Answer(5, "CTEST v 1.7")},
        {5, "AR", Answer(5, "A5")},
        {5, "R", Answer(5, "R")},
        {5, QByteArray("AW\x09", 3), Answer(5, QByteArray("AW\x09", 3))},  // answers from the old address
        {9, "AR", Answer(9, "A9")},                                        // then listens on the new one
        {5, "C", {}},
    };
    // Counts only the exchanges that get an answer. The last request, to 5 after the address
    // change, gets none, so six requests yield five datagrams.
    int expected = 0;
    for (const Exchange& e : exchanges) {
        station.send(Request(e.address, e.body), *udp);
        // requests() accumulates over the whole loop, so size()+1 waits for exactly the request
        // just sent.
        ASSERT_TRUE(server.waitForRequests(server.requests().size() + 1));
        if (e.answer.isEmpty()) continue;
        ASSERT_TRUE(station.waitForDatagrams(++expected)) << e.body.toStdString();
        EXPECT_EQ(station.datagrams.back().data(), e.answer) << e.body.toStdString();
        // Answers leave from the line's own socket, so their source port is the port the station
        // sent to.
        EXPECT_EQ(station.datagrams.back().senderPort(), udp->port());
    }
    ASSERT_EQ(server.requests().size(), 6);
    EXPECT_EQ(server.requests()[1].code, "AR");
    EXPECT_EQ(server.requests()[3].code, "AW");
    // The request to 5 after the move is still recorded, but with address -1 because no device
    // took it.
    EXPECT_EQ(server.requests()[5].address, -1);  // nobody at 5 any more
    EXPECT_EQ(station.datagrams.size(), expected);
}

// Both a non-loopback address and text that is not an address fail isLoopback and get nullptr;
// only the first case checks the message.
TEST(SimServer, RefusesAddressesOutsideTheLoopback) {
    sim::SimServer server;
    EXPECT_EQ(server.addUdpLine("192.168.1.10"), nullptr);
    EXPECT_NE(server.lastError().indexOf("loopback"), -1);
    EXPECT_EQ(server.addUdpLine("not an address"), nullptr);
}

TEST(SimServer, IgnoresFramesWithABadChecksum) {
    sim::SimServer server;
    sim::SimUdpLine* udp = server.addUdpLine("127.0.0.2");
    ASSERT_NE(udp, nullptr);
    udp->addDevice(std::make_unique<sim::GenericDevice>(5));
    StationSocket station;
    QByteArray bad = Request(5, "C");
    // Zeroing the last byte spoils the checksum. The frame is recorded with checksumOk false but
    // gets no answer, so the one datagram awaited is the answer to R.
    bad[bad.size() - 1] = 0;
    station.send(bad, *udp);
    station.send(Request(5, "R"), *udp);
    ASSERT_TRUE(station.waitForDatagrams(1));
    EXPECT_EQ(station.datagrams[0].data(), Answer(5, "R"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[0].checksumOk);
}

// One fault together with the exact datagrams the station must receive for a single "C" request.
struct FaultCase {
    const char* name;
    sim::SimFault fault;
    QList<QByteArray> datagrams;  // what the station gets, in order
};

TEST(SimServer, FaultsChangeTheAnswerAsAsked) {
    const QByteArray good = Answer(5, "CTEST");
    QByteArray badSum = good;
    // Adding one to the last byte gives a frame whose checksum no longer matches.
    badSum[badSum.size() - 1] = static_cast<char>(badSum.back() + 1);
    // split(20, {2, 4}) cuts the answer at offsets 2 and 4 into three datagrams: bytes 0–1, bytes
    // 2–3, and byte 4 onward. A garbage fault without a placement replaces the answer, while After
    // appends to it.
    const FaultCase cases[] = {
        {"late", sim::SimFault::late(50), {good}},
        {"split", sim::SimFault::split(20, {2, 4}), {good.left(2), good.mid(2, 2), good.mid(4)}},
        {"short", sim::SimFault::shortBy(2), {good.chopped(2)}},
        {"checksum", sim::SimFault::badChecksum(), {badSum}},
        {"garbage", sim::SimFault::garbageBytes("xyz"), {"xyz"}},
        {"garbage after", sim::SimFault::garbageBytes("!", sim::SimFault::Placement::After), {good + "!"}},
        {"wrong source", sim::SimFault::wrongSource(6), {Answer(6, "CTEST")}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case keeps faults, requests and the device's state from carrying
        // over between cases.
        sim::SimServer server;
        sim::SimUdpLine* udp = server.addUdpLine("127.0.0.2");
        ASSERT_NE(udp, nullptr);
        udp->addDevice(std::make_unique<sim::GenericDevice>(5, "TEST"));
        udp->addFault(5, "C", c.fault.oneShot());
        StationSocket station;
        station.send(Request(5, "C"), *udp);
        ASSERT_TRUE(station.waitForDatagrams(c.datagrams.size()));
        QList<QByteArray> got;
        for (const auto& d : station.datagrams) got.append(d.data());
        EXPECT_EQ(got, c.datagrams);
        // One-shot: the next request gets the plain answer.
        station.send(Request(5, "C"), *udp);
        // Datagrams accumulate on the station socket, so the plain answer is the one at count + 1.
        ASSERT_TRUE(station.waitForDatagrams(c.datagrams.size() + 1));
        EXPECT_EQ(station.datagrams.back().data(), good);
        // oneShot faults are removed once used, which leaves the line with no faults.
        EXPECT_EQ(udp->faultCount(), 0);
    }
}

// On a time the test gives (the station's own clock, in the station's tests), a late answer
// waits for that time however much real time passes, and pieces that fall due together go out
// in their order.
TEST(SimServer, DelaysAreMeasuredOnTheTimeGiven) {
    // The lambda captures `now` by reference, so the test moves the simulator's clock just by
    // changing this variable.
    qint64 now = 1000;
    sim::SimServer server([&now] { return now; });
    sim::SimUdpLine* udp = server.addUdpLine("127.0.0.2");
    ASSERT_NE(udp, nullptr);
    udp->addDevice(std::make_unique<sim::GenericDevice>(5, "TEST"));
    udp->addFault(5, "C", sim::SimFault::late(100).oneShot());
    udp->addFault(5, "R", sim::SimFault::split(20, {2, 4}).oneShot());
    StationSocket station;

    station.send(Request(5, "C"), *udp);
    ASSERT_TRUE(server.waitForRequests(1));
    // atMs is stamped from the given clock (1000), not from real time.
    EXPECT_EQ(server.requests()[0].atMs, 1000);
    now += 99;
    // At 1099 the late(100) answer, due at 1100, must stay back even though 300 ms of real time
    // pass.
    EXPECT_FALSE(station.waitForDatagrams(1, 300)) << "sent on the real clock";
    now += 1;
    ASSERT_TRUE(station.waitForDatagrams(1));
    EXPECT_EQ(station.datagrams[0].data(), Answer(5, "CTEST"));

    station.send(Request(5, "R"), *udp);
    ASSERT_TRUE(server.waitForRequests(2));
    // The first piece of the split goes out at once; together with the earlier "C" answer that
    // makes two datagrams.
    ASSERT_TRUE(station.waitForDatagrams(2));  // the first piece is not late
    EXPECT_FALSE(station.waitForDatagrams(3, 100));
    // Jumping 1000 ms makes both remaining pieces due at the same moment; they still go out in
    // order, as the three checks below show.
    now += 1000;
    ASSERT_TRUE(station.waitForDatagrams(4));
    const QByteArray good = Answer(5, "R");
    EXPECT_EQ(station.datagrams[1].data(), good.left(2));
    EXPECT_EQ(station.datagrams[2].data(), good.mid(2, 2));
    EXPECT_EQ(station.datagrams[3].data(), good.mid(4));
}

TEST(SimServer, SilenceAndWrongSenderKeepToTheirCodeAndDevice) {
    sim::SimServer server;
    sim::SimUdpLine* udp = server.addUdpLine("127.0.0.2");
    ASSERT_NE(udp, nullptr);
    udp->addDevice(std::make_unique<sim::GenericDevice>(5, "FIVE"));
    udp->addDevice(std::make_unique<sim::GenericDevice>(6, "SIX"));
    // With no oneShot, silence stays in force, so both "C" requests to 5 go unanswered: four
    // requests, two datagrams.
    udp->addFault(5, "C", sim::SimFault::silence());  // persistent
    // An empty code makes the fault apply to every code for device 6.
    udp->addFault(6, "", sim::SimFault::wrongSender());
    StationSocket station;

    station.send(Request(5, "C"), *udp);
    station.send(Request(5, "R"), *udp);
    station.send(Request(6, "C"), *udp);
    station.send(Request(5, "C"), *udp);
    ASSERT_TRUE(server.waitForRequests(4));
    ASSERT_TRUE(station.waitForDatagrams(2));
    EXPECT_FALSE(station.waitForDatagrams(3, 100));
    EXPECT_EQ(station.datagrams[0].data(), Answer(5, "R"));
    EXPECT_EQ(station.datagrams[1].data(), Answer(6, "CSIX"));
    EXPECT_EQ(station.datagrams[1].senderAddress(), QHostAddress("127.0.0.3"));
    // Persistent faults remain after use, so both are still counted.
    EXPECT_EQ(udp->faultCount(), 2);
}

}  // namespace
