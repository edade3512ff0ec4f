#include "comm/AnswerFrame.h"
#include "comm/CommandTable.h"
#include "comm/DecimalFloat16.h"
#include "comm/Exchange.h"
#include "comm/ProbeTransaction.h"
#include "comm/SerialPortModule.h"
#include "comm/UdpLink.h"
#include "comm/Wait.h"
#include "comm/CommStation.h"
#include "common/Cp1250.h"
#include "sim/GenericDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimServer.h"
#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include <QDir>
#include <QFile>
#include <QUdpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using sim::SimAnswer;
using sim::SimFault;

namespace {

constexpr int kAddress = 5;
const QByteArray kDeviceCode = "SIM v 1.7";

// One exchange as a caller makes it: the shared request variables, AnswerBuffer as Answer.
struct Call {
    QByteArray command;
    QByteArray answer;
    QString folder;
};

Call Transact(Station& station, const QByteArray& code, const QString& link, int port,
         QByteArray answerIn = {}, qint16 address = kAddress) {
    Call call{code, std::move(answerIn), {}};
    ProbeTransaction(station, call.command, call.answer, address, QStringLiteral("Kod sondy"),
                     port, link, call.folder);
    return call;
}

// Adds a test code whose decoder reads a DecimalFloat16 at body bytes 1-2 into a reply
// variable, to see what a short answer leaves behind.
struct ValueReplies {
    float Value = -1.0f;
};

void AddValueCode(TransactionState& comm) {
    comm.commands.Add({.code = "V_TEST",
                       .build = comm::CommandTable::FixedBody("V"),
                       .decode = [](comm::Exchange& ex) {
                           ex.RequireBody(3);
                           ex.state.Replies<ValueReplies>().Value = float(ex.BodyDecimalFloat16(1));
                           ex.answer = QByteArray::number(ex.state.Replies<ValueReplies>().Value);
                           ex.SetResultLine(ex.answer);
                           return ex.FinishCleared();
                       }});
}

}  // namespace

// --- RANDOM: the request is built and nothing is sent -----------------------------------

TEST(ProbeTransactionSimulated, BuildsTheRequestAndSendsNothing) {
    CommStation s;
    const Call call = Transact(*s.station, "C", QStringLiteral("RANDOM"), 100, "stale");
    EXPECT_EQ(call.command, QByteArray("@\x05\x00\x01" "CI", 6));
    EXPECT_TRUE(s.comm().monitor.Requests().isEmpty());
    EXPECT_TRUE(s.comm().monitor.Answers().isEmpty());
    EXPECT_FALSE(s.comm().HasUdp());
}

// --- Answer on every link ---------------------------------------------------------------

// Whatever the link, the request's parameter never stays in Answer to pass for the device's
// answer (a window would show its bytes as the device's text): Answer holds what a decoder
// or a failure wrote, else nothing. How the transaction ended tells an answer decoded to
// nothing from a fault, which both leave it empty.
TEST(ProbeTransactionAnswer, TheParameterNeverStaysOnAnyLink) {
    CommStation s;
    s.comm().AnswerTimeout = 300;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* udp = server.addUdpLine(QStringLiteral("127.0.0.6"));
    sim::SimLine* com = server.addPtyLine(s.Folder(), 6);
    ASSERT_TRUE(udp && com) << server.lastError().toStdString();
    for (sim::SimLine* line : {static_cast<sim::SimLine*>(udp), com})
        static_cast<sim::ScriptedDevice*>(line->addDevice(std::make_unique<sim::ScriptedDevice>(7)))
            ->script("W", {SimAnswer::body("WOK")});
    ASSERT_TRUE(QDir(s.Folder()).mkdir("server"));  // another station's folder, no DIDU.AKT yet
    const QString served = "FILE:" + s.Folder() + "/server";
    QFile::link(s.Folder() + "/nowhere", s.Folder() + "/COM9");
    const QString udpLink = QStringLiteral("127.0.0.6");
    const int udpPort = int(udp->port());
    const QByteArray write("\x06\x01\x02", 3);  // a limit for W_TRV3D

    using End = TransactionEnd;
    struct Case {
        const char* name;
        QString link;
        int port;
        QByteArray code;
        QByteArray parameter;
        bool silent;        // the device keeps quiet this time
        qint16 address;
        QByteArray answer;  // Answer afterwards
        End end;
    } cases[] = {
        {"simulated probe", "RANDOM", 100, "W_TRV3D", write, false, 7, "", End::NothingSent},
        {"file link without a folder", "FILE:", 100, "W_TRV3D", write, false, 7, "", End::NothingSent},
        {"file link refusing a write", served, 100, "W_TRV3D", write, false, 7, "", End::NothingSent},
        {"file link to a folder without its file", served, 100, "R_TRV3D", "\x02", false, 7, "",
         End::NothingSent},
        {"UDP, answered, the decoder writes no text", udpLink, udpPort, "W_TRV3D", write, false, 7, "",
         End::Completed},
        {"UDP, a feed that is never answered", udpLink, udpPort, "S_PANEL", "AAP", false, 7, "",
         End::Completed},
        {"UDP, no answer", udpLink, udpPort, "W_TRV3D", write, true, 7, "ERR3", End::Failed},
        {"serial, answered, the decoder writes no text", "RS485", 6, "W_TRV3D", write, false, 7, "",
         End::Completed},
        {"serial port that cannot be opened", "RS232", 9, "W_TRV3D", write, false, 7, "ERR2",
         End::Failed},
        {"run-time fault", "RANDOM", 100, "W_TRV3D", write, false, 256, "", End::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.silent) udp->addFault(7, "W", SimFault::silence().oneShot());
        QByteArray command = c.code;
        QByteArray answer = c.parameter;
        QString folder;
        const End end = ProbeTransaction(*s.station, command, answer, c.address, QStringLiteral("x"),
                                         c.port, c.link, folder);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(int(end), int(c.end));
    }
}

TEST(ProbeTransactionRefusals, UnknownCodeAndBadHeaderSendNothing) {
    CommStation s;
    // An unknown code is refused, not sent framed with the previous code's length.
    Transact(*s.station, "C", QStringLiteral("RANDOM"), 100);
    Call unknown = Transact(*s.station, "NOSUCH", QStringLiteral("RANDOM"), 100, "x");
    EXPECT_EQ(unknown.answer, AnswerResultCodes::UnknownCommand);
    EXPECT_EQ(unknown.command, "NOSUCH");
    // An address that is no byte ends in the fault handler with an empty Answer.
    Call bad = Transact(*s.station, "C", QStringLiteral("RANDOM"), 100, "x", 256);
    EXPECT_EQ(bad.answer, "");
    EXPECT_TRUE(s.comm().monitor.Requests().trimmed().endsWith(QStringLiteral(" ERROR !")));
}

// --- UDP against the simulator -----------------------------------------------------------

class UdpTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        line = server.addUdpLine(QStringLiteral("127.0.0.2"));
        ASSERT_NE(line, nullptr) << server.lastError().toStdString();
        line->addDevice(std::make_unique<sim::GenericDevice>(kAddress, kDeviceCode));
        port = int(line->port());
        ASSERT_GT(port, 0);
    }
    Call Ask(const QByteArray& code, QByteArray answerIn = "stale") {
        return Transact(*s.station, code, QStringLiteral("127.0.0.2"), port, std::move(answerIn));
    }

    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* line = nullptr;
    int port = 0;
};

TEST_F(UdpTransaction, DecodesTheDeviceCode) {
    const Call call = Ask("C");
    EXPECT_EQ(call.answer, kDeviceCode);
    EXPECT_EQ(call.command, QByteArray("@\x05\x00\x01" "CI", 6));
    EXPECT_TRUE(s.comm().ReceiveResult.isEmpty());
    EXPECT_EQ(s.comm().LastResultLine, "A: 5 " + kDeviceCode + "\r\n");
    EXPECT_TRUE(s.station->status.PanelText(1).endsWith(" - Odp Ok! :" + kDeviceCode));
    EXPECT_TRUE(s.comm().monitor.Requests().startsWith(
        QStringLiteral("A: 5  64 5 0 1 67 73  IP: 127.0.0.2 : %1").arg(port)));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].code, "C");
}

// Ports above 32767 on both ends: the device's (a free port the system hands out lies
// there) and the station's own, which the request must come from.
TEST_F(UdpTransaction, HighPortsOnBothEnds) {
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int ownPort = probe.localPort();
    probe.close();
    ASSERT_GT(ownPort, 32767);
    ASSERT_GT(port, 32767);
    s.comm().LocalPort = ownPort;
    EXPECT_EQ(Ask("C").answer, kDeviceCode);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].peerPort, ownPort);
}

TEST_F(UdpTransaction, GeneralCodesFrameTheirBodies) {
    Call aw = Ask("AW", QByteArray(1, char(6)));
    EXPECT_EQ(server.requests().back().body, QByteArray("AW\x06"));
    EXPECT_TRUE(s.comm().LastResultLine.startsWith("A: 5   "));  // the default decoder's dump
    EXPECT_EQ(aw.answer, "");  // not written by it; the parameter does not stay there
    // The device now listens on 6 but answers from 5, the address the station waits for.
    line->device(6)->setAddress(kAddress);
    Call ar = Ask("AR");
    EXPECT_EQ(ar.answer, "5");
    EXPECT_EQ(s.comm().ReceiveResult, "5");
    // A device code answer of the echo alone is the empty text.
    static_cast<sim::GenericDevice*>(line->device(kAddress))->setDeviceCode({});
    EXPECT_EQ(Ask("C").answer, "");
    EXPECT_TRUE(s.station->status.PanelText(1).endsWith(" - Odp Ok! :"));
    EXPECT_EQ(s.comm().LastResultLine, "A: 5 \r\n");
}

// Every failure gives its result code and leaves no decoded value behind.
TEST_F(UdpTransaction, FailuresGiveTheirResultCodes) {
    struct Case {
        const char* name;
        SimFault fault;
        const char* answer;
        const char* pane;  // what the answers pane shows
    } cases[] = {
        {"silence", SimFault::silence(), "ERR3", "TIMEOUT"},
        {"late", SimFault::late(450), "ERR3", "TIMEOUT"},
        {"short", SimFault::shortBy(1), "ERR3", "TIMEOUT"},
        {"bad checksum", SimFault::badChecksum(), "ERR3", "Chyba CSUM"},
        {"garbage", SimFault::garbageBytes("\x13garbage\xFF"), "ERR3", "TIMEOUT"},
        {"wrong source", SimFault::wrongSource(), "ERR3", "TIMEOUT"},
        {"wrong sender", SimFault::wrongSender(), "ERR3", "TIMEOUT"},
        {"garbage after the frame", SimFault::garbageBytes("z", SimFault::Placement::After),
         "ERR3", "Chyba CSUM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.comm().monitor.ClearPanes();
        line->addFault(kAddress, "C", c.fault.oneShot());
        const Call failed = Ask("C");
        EXPECT_EQ(failed.answer, c.answer);
        EXPECT_TRUE(s.comm().monitor.Answers().contains(QString::fromUtf8(c.pane)));
        // The next exchange is not fooled by what the failed one left on the socket (the late
        // answer arrives between the two).
        if (c.fault.kind == SimFault::Kind::Late) WaitSeconds(*s.station, 0.25);
        const Call next = Ask("C");
        EXPECT_EQ(next.answer, kDeviceCode);
    }
    EXPECT_GT(s.comm().Udp().DroppedDatagrams(), 0);
}

TEST_F(UdpTransaction, SplitAnswerCompletesOnItsLastPiece) {
    line->addFault(kAddress, "C", SimFault::split(20).oneShot());
    EXPECT_EQ(Ask("C").answer, kDeviceCode);
}

TEST_F(UdpTransaction, ShortAnswerLeavesNoValueBehind) {
    AddValueCode(s.comm());
    auto* device = line->addDevice(std::make_unique<sim::ScriptedDevice>(7));
    device->script("V", {SimAnswer::body(QByteArray("V\x20\x2D", 3)), SimAnswer::body("V")});
    Call good = Transact(*s.station, "V_TEST", QStringLiteral("127.0.0.2"), port, {}, 7);
    EXPECT_EQ(good.answer, "4500");
    s.comm().Replies<ValueReplies>().Value = -1.0f;
    Call shortAnswer = Transact(*s.station, "V_TEST", QStringLiteral("127.0.0.2"), port, "stale", 7);
    EXPECT_EQ(shortAnswer.answer, "");
    EXPECT_EQ(s.comm().Replies<ValueReplies>().Value, -1.0f);
}

TEST_F(UdpTransaction, NestedCallIsRefusedAndTheFirstGoesOn) {
    line->addFault(kAddress, "C", SimFault::late(100).oneShot());
    Call nested{"AR", "nested", {}};
    QTimer::singleShot(20, [&] {
        ProbeTransaction(*s.station, nested.command, nested.answer, kAddress, QString(), port,
                         QStringLiteral("127.0.0.2"), nested.folder);
    });
    // A nested caller that passes the shared receive state as Answer (as the device-code
    // query does) gets nothing written into it: the running transaction still waits on it.
    QByteArray sharedCommand = "C";
    QString sharedFolder;
    QTimer::singleShot(40, [&] {
        ProbeTransaction(*s.station, sharedCommand, s.comm().ReceiveResult, kAddress, QString(),
                         port, QStringLiteral("127.0.0.2"), sharedFolder);
    });
    const Call first = Ask("C");
    EXPECT_EQ(nested.answer, AnswerResultCodes::Busy);
    EXPECT_EQ(nested.command, "AR");
    EXPECT_EQ(sharedCommand, "C");
    EXPECT_EQ(first.answer, kDeviceCode);
    EXPECT_FALSE(s.comm().InProgress);
    EXPECT_EQ(server.requests().size(), 1);
}

// A thread held back in the transaction's wait, as a busy machine holds it, is no silent
// device: an answer late by less than the time-out is taken, one later than it still times out.
TEST_F(UdpTransaction, AThreadHeldBackInTheWaitDecidesNothing) {
    const std::pair<int, QByteArray> cases[] = {{100, kDeviceCode}, {450, "ERR3"}};
    for (const auto& [lateMs, answer] : cases) {
        SCOPED_TRACE(lateMs);
        line->addFault(kAddress, "C", SimFault::late(lateMs).oneShot());
        QTimer::singleShot(1, [] { QThread::msleep(600); });
        EXPECT_EQ(Ask("C").answer, answer);
        WaitSeconds(*s.station, 0.5);  // a late answer passes before the next case
    }
}

TEST_F(UdpTransaction, QuietScanReportsNoTimeout) {
    s.comm().QuietScan = true;
    line->addFault(kAddress, "C", SimFault::silence().oneShot());
    EXPECT_EQ(Ask("C").answer, AnswerResultCodes::QuietFailure);
    EXPECT_TRUE(s.comm().monitor.Answers().isEmpty());
    EXPECT_EQ(s.comm().Udp().State(), 0);  // the quiet failure closes the socket
    EXPECT_EQ(Ask("C").answer, kDeviceCode);
}

TEST_F(UdpTransaction, EndingProgramEndsTheWait) {
    line->addFault(kAddress, "C", SimFault::silence().oneShot());
    s.comm().AnswerTimeout = 60000.0f;
    QTimer::singleShot(10, [&] { s.station->RunState = 5; });
    EXPECT_EQ(Ask("C").answer, "ERR3");
}

// A device, or anybody sending from its address, that keeps sending while no transaction
// waits (the cycle may be paused for hours): what it sends is read and dropped, the station
// keeps nothing of it, and the next request still gets its own answer.
TEST_F(UdpTransaction, WhatComesWhileNobodyWaitsIsDropped) {
    ASSERT_EQ(Ask("C").answer, kDeviceCode);
    UdpLink& link = s.comm().Udp();
    const QHostAddress station(QStringLiteral("127.0.0.1"));
    QUdpSocket sender, marker;
    ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));  // the device's address
    ASSERT_TRUE(marker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));  // another one, counted apart
    const QByteArray bytes(1000, 'x');
    constexpr int Rounds = 50;
    constexpr int PerRound = 20;  // well inside the socket's queue, so that nothing is lost on the way
    for (int round = 0; round < Rounds; ++round) {
        for (int k = 0; k < PerRound; ++k)
            ASSERT_EQ(sender.writeDatagram(bytes, station, link.BoundPort()), bytes.size());
        // Read after what was sent before it: once it is counted, the round has been taken in.
        const int marked = link.DroppedDatagrams() + 1;
        ASSERT_EQ(marker.writeDatagram("m", station, link.BoundPort()), 1);
        RunEventsPatiently([&] { return link.DroppedDatagrams() >= marked; }, 60000);
        ASSERT_EQ(link.DroppedDatagrams(), marked);
    }
    EXPECT_LE(s.comm().AnswerBuffer.size(), comm::answerframe::LargestSize);
    EXPECT_EQ(Ask("C").answer, kDeviceCode);
}

// --- serial lines: a pseudo-terminal behind "COM<n>" --------------------------------------

class SerialTransaction : public ::testing::TestWithParam<bool> {};

// The time-out (300 ms) is shorter than the 1000 ms a blocking serial read could take: an
// answer completes as soon as its bytes are in, and a complete answer is never turned into
// a time-out.
TEST_P(SerialTransaction, DecodesAndFailsLikeUdp) {
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 3, /*echo*/ GetParam());
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(std::make_unique<sim::GenericDevice>(kAddress, kDeviceCode));

    const Call good = Transact(*s.station, "C", QStringLiteral("RS485"), 3, "stale");
    EXPECT_EQ(good.answer, kDeviceCode);
    EXPECT_EQ(s.comm().OpenPortNumber, 3);
    EXPECT_TRUE(s.comm().monitor.Requests().startsWith(QStringLiteral("COM3 Open \r\nA: 5  64 5 0 1 67 73  Port: RS485 : 3")));

    struct Case {
        SimFault fault;
        const char* answer;
    } cases[] = {{SimFault::silence(), "ERR3"}, {SimFault::badChecksum(), "ERR3"},
                 {SimFault::shortBy(2), "ERR3"}, {SimFault::split(30), kDeviceCode.constData()},
                 {SimFault::garbageBytes("\x01\x02"), "ERR3"},
                 {SimFault::garbageBytes("\x01\x02", SimFault::Placement::Before),
                  kDeviceCode.constData()}};
    for (const Case& c : cases) {
        com->addFault(kAddress, "C", c.fault.oneShot());
        EXPECT_EQ(Transact(*s.station, "C", QStringLiteral("RS485"), 3, "stale").answer, c.answer);
    }
    // The port was opened once and stayed open.
    EXPECT_EQ(s.comm().monitor.Requests().count(QStringLiteral("Open")), 1);
}

INSTANTIATE_TEST_SUITE_P(EchoOrNot, SerialTransaction, ::testing::Bool());

// A time-out report lists the bytes that came in for its own request: never those a device on
// another line sent to an earlier one.
TEST(TimeoutReport, ShowsNoBytesOfAnEarlierSerialAnswer) {
    CommStation s;
    s.comm().AnswerTimeout = 100;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 3, /*echo*/ false);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(std::make_unique<sim::GenericDevice>(kAddress, kDeviceCode));
    auto* udp = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(udp, nullptr) << server.lastError().toStdString();
    udp->addDevice(std::make_unique<sim::GenericDevice>(6, kDeviceCode));
    udp->addFault(6, "C", SimFault::silence());

    ASSERT_EQ(Transact(*s.station, "C", QStringLiteral("RS485"), 3).answer, kDeviceCode);
    const qsizetype before = s.comm().monitor.Answers().size();
    ASSERT_EQ(Transact(*s.station, "C", QStringLiteral("127.0.0.2"), int(udp->port()), {}, 6).answer, "ERR3");
    const QString report = s.comm().monitor.Answers().mid(before);
    EXPECT_TRUE(report.endsWith(QStringLiteral(" A: 6 Odpoveď nepřišla (TIMEOUT) .\r\n\r\n"))) << report.toStdString();
    EXPECT_EQ(s.comm().TransactionText, cp1250::Encode(QStringLiteral(" A: 6 Odpoveď nepřišla (TIMEOUT) .\r\n")));
}

TEST(SerialTransactionOpen, PortThatCannotBeOpenedGivesErr2) {
    CommStation s;
    QFile::link(s.Folder() + "/nowhere", s.Folder() + "/COM9");
    EXPECT_EQ(Transact(*s.station, "C", QStringLiteral("RS232"), 9, "x").answer, "ERR2");
    EXPECT_EQ(s.comm().OpenPortNumber, 0);
    EXPECT_TRUE(s.station->status.WarningText().startsWith("COM9 Open Error: "));
    // What the operator reads is the station's own text, not the serial library's.
    EXPECT_TRUE(s.station->status.WarningText().contains(QStringLiteral("CommOpen (open) - Zařízení nenalezeno")))
        << s.station->status.WarningText().toStdString();
    EXPECT_EQ(Transact(*s.station, "C", QStringLiteral("RS232"), 0, "x").answer, "ERR2");
}

// A port stays open between its transactions; going to another port and coming back opens
// the first one again.
TEST(SerialTransactionOpen, PortsStayOpenAndAreReopenedOnReturn) {
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com3 = server.addPtyLine(s.Folder(), 3);
    auto* com4 = server.addPtyLine(s.Folder(), 4);
    ASSERT_TRUE(com3 && com4) << server.lastError().toStdString();
    com3->addDevice(std::make_unique<sim::GenericDevice>(kAddress, kDeviceCode));
    com4->addDevice(std::make_unique<sim::GenericDevice>(kAddress, "OTHER v 1"));
    for (int port : {3, 3, 4, 3})
        Transact(*s.station, "C", QStringLiteral("RS485"), port, "stale");
    const QString requests = s.comm().monitor.Requests();
    EXPECT_EQ(requests.count(QStringLiteral("COM3 Open")), 2);
    EXPECT_EQ(requests.count(QStringLiteral("COM4 Open")), 1);
    EXPECT_TRUE(s.comm().Serial().IsOpen(4));  // left open when the transactions moved on
    EXPECT_EQ(s.comm().OpenPortNumber, 3);
}

// The data cycle switched off during a serial wait closes the ports of the serial probes:
// the waiting transaction ends as a read failure, and the next one opens the port again.
TEST(SerialTransactionOpen, PortClosedDuringTheWaitEndsAsAReadFailure) {
    CommStation s;
    s.comm().AnswerTimeout = 5000.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 3);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(std::make_unique<sim::GenericDevice>(kAddress, kDeviceCode));
    com->addFault(kAddress, "C", SimFault::silence().oneShot());
    s.station->probes[1].Connection = QStringLiteral("RS485:3");
    QTimer::singleShot(50, [&] { CloseSerialPorts(*s.station); });
    EXPECT_EQ(Transact(*s.station, "C", QStringLiteral("RS485"), 3, "stale").answer, "ERR3");
    EXPECT_TRUE(s.station->status.WarningText().startsWith("COM3 Read Error: "));
    EXPECT_TRUE(s.station->status.WarningText().contains(QStringLiteral("Port není otevřen.")))
        << s.station->status.WarningText().toStdString();
    EXPECT_EQ(Transact(*s.station, "C", QStringLiteral("RS485"), 3, "stale").answer, kDeviceCode);
}

// Unframed text answers on a serial line: an RS-485 line repeats the request in front of the
// device's line, an RS-232 line does not, and the bytes come in whatever pieces the line
// delivers; the repetition's own CR never ends the answer.
TEST(SerialTransactionText, AnswerWithOrWithoutTheRepeatedRequest) {
    CommStation s;
    auto textCode = [](const char* code, comm::AnswerForm form, QByteArray request, int length) {
        return comm::CommandSpec{.code = code, .form = form, .answerLength = length,
                                 .build = [request](comm::Exchange& ex) { ex.command = request; },
                                 .decode = [](comm::Exchange& ex) {
                                     ex.answer = ex.state.ReceiveResult;
                                     return ex.FinishLogged();
                                 }};
    };
    s.comm().commands.Add(textCode("CR_TEST", comm::AnswerForm::CrLine, "?IP\r\n", 0));
    s.comm().commands.Add(textCode("LEN_TEST", comm::AnswerForm::CrLineOfLength, "#0EGA\r", 6));
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 5);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    auto* device = static_cast<sim::ScriptedDevice*>(
        com->addDevice(std::make_unique<sim::ScriptedDevice>(9)));
    device->expectUnframed("?");
    device->expectUnframed("#");
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray lineBytes;  // all the line carries back, the repetition included
        QList<int> cuts;
        QByteArray answer;
    } cases[] = {
        {"repetition cut between its CR and LF", "CR_TEST", "?IP\r\nIP 100\r", {4}, "?IP\r\nIP 100\r"},
        {"no repetition", "CR_TEST", "IP 100\r", {3}, "IP 100\r"},
        {"the repetition alone", "CR_TEST", "?IP\r\n", {}, "ERR3"},
        {"fixed length after the repetition", "LEN_TEST", "#0EGA\r!GA0E\r", {6}, "#0EGA\r!GA0E\r"},
        {"fixed length without it", "LEN_TEST", "!GA0E\r", {2}, "!GA0E\r"},
        {"fixed length, too short", "LEN_TEST", "!GA\r", {}, "ERR3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray prefix = c.code == "CR_TEST" ? "?" : "#";
        com->clearFaults();
        device->script(prefix, {SimAnswer::raw(c.lineBytes)});
        if (!c.cuts.isEmpty()) com->addFault(9, prefix, SimFault::split(30, c.cuts));
        EXPECT_EQ(Transact(*s.station, c.code, QStringLiteral("RS232"), 5, {}, 9).answer, c.answer);
    }
}

// --- codes that expect no answer ---------------------------------------------------------

namespace {
void AddNoAnswerCodes(TransactionState& comm) {
    comm.commands.Add({.code = "FEED_TEST", .timeout = comm::TimeoutClass::NoAnswer,
                       .build = comm::CommandTable::BodyWithAnswer("F")});
    comm.commands.Add({.code = "T_TEST", .timeout = comm::TimeoutClass::Unanswered,
                       .build = comm::CommandTable::FixedBody("T"),
                       .decode = [](comm::Exchange& ex) {
                           ex.answer = ex.state.ReceiveResult;
                           return ex.FinishLogged();
                       }});
}
}  // namespace

TEST_F(UdpTransaction, NoAnswerCodesReturnAfterSending) {
    AddNoAnswerCodes(s.comm());
    Call feed = Ask("FEED_TEST", "payload");
    EXPECT_EQ(feed.answer, "");  // not written
    ASSERT_TRUE(server.waitForRequests(1, 2000));
    EXPECT_EQ(server.requests()[0].body, "Fpayload");
    EXPECT_EQ(Ask("T_TEST").answer, "T");
}

// Over a serial line a panel feed is read once and not waited for. The clock codes of the GM
// probe are never answered either, but the line stays quiet for the whole standard time-out
// after them (a probe may need that pause after its clock was written) before the no-answer
// result ends them.
TEST(SerialNoAnswer, FeedReadsOnceAndClockCodesWaitTheStandardTimeout) {
    constexpr double timeoutMs = 4000;
    constexpr double mechanicsMs = 10000;
    const std::pair<QByteArray, bool> cases[] = {
        {"FEED_TEST", false}, {"T", true}, {"TW", true}, {"Tw", true}};  // code, waits
    // Moved on a step at every pass of the events while the test's threads rest, so a wait of
    // any length ends after a bounded number of passes, and the clock tells how long a
    // transaction waited in the station's own time.
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    PacedClock clockRuns(clock, 20, 0);
    CommStation s(&clock);
    AddNoAnswerCodes(s.comm());
    s.comm().AnswerTimeout = float(timeoutMs);
    sim::SimServer server{MonotonicOf(s.station->clock)};
    auto* com = server.addPtyLine(s.Folder(), 2);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    int sent = 0;
    for (const auto& [code, waitsTheTimeout] : cases) {
        SCOPED_TRACE(code.constData());
        const qint64 before = clock.MonotonicMs();
        EXPECT_EQ(Transact(*s.station, code, QStringLiteral("RS232"), 2, "stale").answer, "");
        const double waited = double(clock.MonotonicMs() - before);
        if (waitsTheTimeout) {
            EXPECT_GE(waited, timeoutMs);
            EXPECT_LT(waited, mechanicsMs);
            EXPECT_EQ(s.comm().LastResultLine,
                      "A: 5" + cp1250::Encode(u"Příkaz 'T' je bez odpovědi !") + "\r\n");
        } else {
            EXPECT_LT(waited, timeoutMs);
        }
        ASSERT_TRUE(server.waitForRequests(++sent, 2000));
    }
}

// --- every failure mode over UDP and over serial lines -----------------------------------

namespace {

enum class FaultLink { Udp, Serial, SerialWithEcho };

struct FaultCase {
    const char* name;
    SimFault fault;
    const char* answer;  // Answer afterwards; "4500" when the value arrives after all
    int settleMs;        // how long the fault may still deliver bytes after the transaction
};

const FaultCase kFaultCases[] = {
    {"silence", SimFault::silence(), "ERR3", 0},
    {"late", SimFault::late(450), "ERR3", 400},
    {"split", SimFault::split(30), "4500", 0},
    {"short", SimFault::shortBy(1), "ERR3", 0},
    {"bad checksum", SimFault::badChecksum(), "ERR3", 0},
    {"garbage", SimFault::garbageBytes("\x13garbage\xFF"), "ERR3", 0},
    {"garbage before the frame", SimFault::garbageBytes("\x01\x02", SimFault::Placement::Before),
     "4500", 0},
    {"wrong sender", SimFault::wrongSender(), "ERR3", 0},
    {"wrong source byte", SimFault::wrongSource(), "ERR3", 0},
};

class TransactionFaults : public ::testing::TestWithParam<FaultLink> {
protected:
    void SetUp() override {
        AddValueCode(s.comm());
        if (GetParam() == FaultLink::Udp) {
            auto* udp = server.addUdpLine(QStringLiteral("127.0.0.4"));
            ASSERT_NE(udp, nullptr) << server.lastError().toStdString();
            line = udp;
            link = QStringLiteral("127.0.0.4");
            port = int(udp->port());
        } else {
            line = server.addPtyLine(s.Folder(), 4, GetParam() == FaultLink::SerialWithEcho);
            ASSERT_NE(line, nullptr) << server.lastError().toStdString();
            link = QStringLiteral("RS485");
            port = 4;
        }
        device = static_cast<sim::ScriptedDevice*>(
            line->addDevice(std::make_unique<sim::ScriptedDevice>(7)));
    }
    // One cycle's read of the test value; the device answers `body`.
    Call Read(const QByteArray& body) {
        device->script("V", {SimAnswer::body(body)});
        return Transact(*s.station, "V_TEST", link, port, "stale", 7);
    }

    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimLine* line = nullptr;
    sim::ScriptedDevice* device = nullptr;
    QString link;
    int port = 0;
};

}  // namespace

// Each failure gives its result code and leaves no value behind; and whatever the failed
// exchange left on the line (a late answer, the rest of a short one) is never taken for the
// answer of the next request, which reads the device's new value.
TEST_P(TransactionFaults, EachFailureGivesItsCodeAndLeavesNoValue) {
    const QByteArray value4500("V\x20\x2D", 3);
    const QByteArray value1230("V\x10\x7B", 3);
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        s.comm().Replies<ValueReplies>().Value = -1.0f;
        line->addFault(7, "V", c.fault.oneShot());
        const Call failed = Read(value4500);
        EXPECT_EQ(failed.answer, c.answer);
        const float expected = QByteArray(c.answer) == "4500" ? 4500.0f : -1.0f;
        EXPECT_EQ(s.comm().Replies<ValueReplies>().Value, expected);
        if (c.settleMs > 0) WaitSeconds(*s.station, c.settleMs / 1000.0);
        EXPECT_EQ(Read(value1230).answer, "1230");
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TransactionFaults,
                         ::testing::Values(FaultLink::Udp, FaultLink::Serial,
                                           FaultLink::SerialWithEcho),
                         [](const auto& info) {
                             switch (info.param) {
                             case FaultLink::Udp: return std::string("Udp");
                             case FaultLink::Serial: return std::string("Serial");
                             default: return std::string("SerialWithEcho");
                             }
                         });
