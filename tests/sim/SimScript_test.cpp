// The zolt-sim script: what a line sets up, and that a bad line is named, not guessed at.
#include "sim/AerosolMonitorSim.h"
#include "sim/DataCollectionModuleSim.h"
#include "sim/GenericDevice.h"
#include "sim/GmProbeSim.h"
#include "sim/SamplerSim.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
#include "sim/PanelSim.h"
#include "sim/SimScript.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a line through tokenize and then byteItems, and folds a failure into the returned bytes
// with a prefix naming the stage ("tokenize: " or "error: "), so that one expected QByteArray per
// case covers good items and both kinds of error.
QByteArray Items(const QString& line) {
    QString error;
    const auto tokens = sim::SimScript::tokenize(line, &error);
    if (!tokens) return "tokenize: " + error.toUtf8();
    const auto bytes = sim::SimScript::byteItems(*tokens, &error);
    return bytes ? *bytes : "error: " + error.toUtf8();
}

// Worked values: w16:258 is 1*256+2, so big-endian 0x01 0x02; w32:1 is 00 00 00 01; f32le:1 is
// IEEE 1.0f (0x3F800000) written low byte first as 00 00 80 3F. The quoted "5" gives the character
// byte, not byte 5, and the escaped text keeps its embedded NUL, making 8 bytes.
TEST(SimScript, ByteItems) {
    struct Case {
        const char* items;
        QByteArray bytes;
    } cases[] = {
        {R"("D" f16:4500)", QByteArray("D\x11\xC2", 3)},
        {R"(0 255 0x2D)", QByteArray("\x00\xFF\x2D", 3)},
        {R"("a b\r\n\x00\"\\")", QByteArray("a b\r\n\x00\"\\", 8)},
        {R"(w16:258 w32:1)", QByteArray("\x01\x02\x00\x00\x00\x01", 6)},
        {R"(f32le:1)", QByteArray("\x00\x00\x80\x3F", 4)},
        {R"("5")", "5"},
        {"\"\u0161\"", "\x9A"},  // code page 1250
        {R"(256)", "error: 256: not a byte (0..255, 0xHH) nor a quoted text"},
        {R"(f16:-1)", "error: f16:-1: not a whole number the two-byte decimal holds"},
        {R"("open)", "tokenize: unclosed quote"},
    };
    // Streaming the case's items names the failing one in the test output.
    for (const Case& c : cases) EXPECT_EQ(Items(c.items), c.bytes) << c.items;
}

// One script covers a comment line, a trailing comment, a quoted setting with blanks, scripted
// answers, an unframed rule, a targeted fault, a wildcard fault and a pseudo-terminal line.
TEST(SimScript, SetsUpLinesDevicesScriptsAndFaults) {
    // The temporary folder receives the pty's COM3 link and is removed with the test.
    QTemporaryDir folder;
    sim::SimServer server;
    // The folder path goes in quoted, so a path with blanks still stays one token.
    const QString script = QStringLiteral(
                               "# a station's devices\n"
                               "udp net 127.0.0.2 0\n"
                               "device net 5 generic devicecode=\"GM v 1.7\"   # comment\n"
                               "device net 6 scripted\n"
                               "answer net 6 D \"D\" f16:4500\n"
                               "silent net 6 D\n"
                               "unframed net 6 \"?IP\" cr\n"
                               "raw net 6 \"?IP\" \"P 1,5\\r\"\n"
                               "fault net 6 D late 3000 once\n"
                               "fault net * * garbage after 0x21\n"
                               "pty bus COM3 \"%1\" echo on\n"
                               "device bus 1 generic\n")
                               .arg(folder.path());
    QString error;
    ASSERT_TRUE(sim::SimScript(server).run(script, &error)) << error.toStdString();

    sim::SimLine* net = server.line("net");
    ASSERT_NE(net, nullptr);
    // The net line had no echo given, so it answers without repeating requests.
    EXPECT_FALSE(net->echo());
    // Both the "net 6 D" fault and the "net * *" fault count on the line.
    EXPECT_EQ(net->faultCount(), 2);
    auto* gm = net->deviceAs<sim::GenericDevice>(5);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->deviceCode(), "GM v 1.7");
    auto* scripted = net->deviceAs<sim::ScriptedDevice>(6);
    ASSERT_NE(scripted, nullptr);
    EXPECT_TRUE(scripted->hasScript("D"));
    // The "?IP" rule reads up to CR and takes the LF right after it, so all 5 bytes of "?IP\r\n"
    // are claimed.
    EXPECT_EQ(scripted->claimUnframed("?IP\r\n"), 5);

    sim::SimLine* bus = server.line("bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->echo());
    // "pty bus COM3 <folder>" leaves COM3 in the folder as a symbolic link.
    EXPECT_TRUE(QFileInfo(folder.filePath("COM3")).isSymLink());
}

// A panel's channel configuration and stored records, as the start-up check reads them.
TEST(SimScript, FillsAPanelsChannelsAndRecords) {
    // The channel line has 25 items: 2 12 5 2, four hex bytes, "1", the 15-byte name "Sonda 2"
    // padded with 8 blanks, and a final 0.
    sim::SimServer server;
    QString error;
    ASSERT_TRUE(sim::SimScript(server).run(
        "udp net 127.0.0.2 0\n"
        "device net 4 hur16\n"
        "panelchannel net 4 2 2 12 5 2 0x00 0x64 0x00 0xC8 \"1\" \"Sonda 2        \" 0\n"
        "panelrecord net 4 2026-03-05 14:00 10 f16:123 w16:7\n",
        &error)) << error.toStdString();
    auto* panel = server.line("net")->deviceAs<sim::Hur16Panel>(4);
    ASSERT_NE(panel, nullptr);
    // Channel 2 lands at index 1, and its stored bytes start with the channel number itself.
    EXPECT_EQ(panel->channelConfig[1].left(4), QByteArray("\x02\x0c\x05\x02"));
    EXPECT_EQ(panel->channelConfig[1].size(), 25);
    ASSERT_EQ(panel->records.size(), 1);
    EXPECT_EQ(panel->records[0].time, QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    EXPECT_EQ(panel->records[0].minutes, 10);
    EXPECT_EQ(panel->records[0].words[0], 123);
    EXPECT_EQ(panel->records[0].words[1], 7);
    // A record given two values reads 0 in the words not written.
    EXPECT_EQ(panel->records[0].words[2], 0);
}

// A framed request whose body is only the code, enough for handle() to count a turn of that code.
sim::SimRequest RequestOf(const QByteArray& code) {
    sim::SimRequest request;
    request.framed = true;
    request.body = code;
    request.code = code;
    return request;
}

// A device's readings, flags and records as a script sets them now and at given turns of a
// code: each turn's line runs before that answer, in the order written, and only once.
TEST(SimScript, SetsFieldsNowAndAtTurns) {
    sim::SimServer server;
    QString error;
    ASSERT_TRUE(sim::SimScript(server).run(
        "udp net 127.0.0.2 0\n"
        "device net 7 trv3d\n"
        "device net 9 vask\n"
        "device net 10 bly02\n"
        "set net 7 doserate=50 measuringtime=0x10\n"
        "turn net 7 D 2 set net 7 doserate=150\n"
        "turn net 7 D 2 set net 7 count=5\n"
        "turn net 7 D 4 set net 7 doserate=60\n"
        "set net 9 flags=0x8003 value2=2500 clock=2026-03-05T14:07:09\n"
        "modulerecord net 9 2026-03-05 14:00:00 20 1=5.5 2=7\n"
        "turn net 9 S 2 set net 9 failed=0x0002\n"
        "turn net 9 S 3 modulerecord net 9 2026-04-01 00:00:03 10 1=1\n"
        "turn net 10 n 3 set net 10 measuring=0 temperature=250\n",
        &error)) << error.toStdString();
    sim::SimLine* net = server.line("net");
    auto* trv3d = net->deviceAs<sim::Trv3dProbe>(7);
    auto* vask = net->deviceAs<sim::DataCollectionModule>(9);
    auto* monitor = net->deviceAs<sim::AerosolMonitor>(10);
    ASSERT_TRUE(trv3d && vask && monitor);

    // "measuringtime=0x10" is read as hex, giving 16.
    EXPECT_EQ(trv3d->measuringTime, 16);
    QList<qint64> rates;
    // The rate is read after each handle(), so a turn's line must already have run when that
    // turn's answer is made: turn 1 keeps the plain "set" value 50, turn 2 runs both of its lines
    // (150 and count 5), turn 3 keeps 150, turn 4 gives 60 and turn 5 keeps it.
    for (int turn = 1; turn <= 5; ++turn) {
        trv3d->handle(RequestOf("D"));
        rates << trv3d->doseRate;
    }
    EXPECT_EQ(rates, (QList<qint64>{50, 150, 150, 60, 60}));
    EXPECT_EQ(trv3d->count, 5u);
    EXPECT_EQ(trv3d->turnsTaken("D"), 5);
    // Turns are counted per code, so N stays at 0 after five D requests.
    EXPECT_EQ(trv3d->turnsTaken("N"), 0);

    EXPECT_EQ(vask->activeFlags, 0x8003);
    // The key "value2" sets channel index 2.
    EXPECT_EQ(vask->channels[2].value, 2500);
    EXPECT_EQ(vask->clock, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    ASSERT_EQ(vask->records.size(), 1);
    EXPECT_EQ(vask->records[0].time, QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    EXPECT_EQ(vask->records[0].units, 20);
    EXPECT_FLOAT_EQ(vask->records[0].values[1], 5.5f);
    EXPECT_FLOAT_EQ(vask->records[0].values[2], 7.0f);
    // The failed-flags line is on turn 2 of S, so the first S leaves them at 0.
    vask->handle(RequestOf("S"));
    EXPECT_EQ(vask->failedFlags, 0);
    vask->handle(RequestOf("S"));
    EXPECT_EQ(vask->failedFlags, 2);
    vask->handle(RequestOf("S"));
    ASSERT_EQ(vask->records.size(), 2);
    EXPECT_EQ(vask->records[1].time, QDateTime(QDate(2026, 4, 1), QTime(0, 0, 3)));
    // An R request empties the vask's records and is counted once.
    vask->handle(RequestOf("R"));
    EXPECT_TRUE(vask->records.isEmpty());
    EXPECT_EQ(vask->clearRequests, 1);

    // The monitor's line is on turn 3 of n, so measuring holds through the first two.
    for (int turn = 1; turn <= 2; ++turn) monitor->handle(RequestOf("n"));
    EXPECT_TRUE(monitor->measuring);
    monitor->handle(RequestOf("n"));
    EXPECT_FALSE(monitor->measuring);
    EXPECT_EQ(monitor->temperatureTenths, 250);
}

// A module record whose stored date no calendar has, as a garbled module clock keeps it:
// answered with that day and month.
TEST(SimScript, ModuleRecordWithAnImpossibleDate) {
    // Both dates are accepted although no calendar has them, and the second record carries no
    // channel values.
    sim::SimServer server;
    QString error;
    ASSERT_TRUE(sim::SimScript(server).run("udp net 127.0.0.2 0\n"
                                           "device net 9 vask\n"
                                           "modulerecord net 9 2026-02-30 09:08:07 10 1=2\n"
                                           "modulerecord net 9 2026-13-01 09:08:07 10\n",
                                           &error))
        << error.toStdString();
    auto* vask = server.line("net")->deviceAs<sim::DataCollectionModule>(9);
    ASSERT_TRUE(vask);
    ASSERT_EQ(vask->records.size(), 2);
    // The two Z requests differ only in their middle bytes, and each gets the answer for one of
    // the two records in the order they were written.
    sim::SimRequest time = RequestOf("Z");
    time.body = QByteArray("Z\x00\x01\x00", 4);
    // The day and month bytes carry the written digits (0x30 0x02 for 30-02, and 0x01 0x13 for
    // 01-13 below), the time bytes are 9, 8 and 7, and the 10 units end the answer as 0x00 0x0A.
    EXPECT_EQ(vask->handle(time).bytes, QByteArray("Z\x30\x02\x09\x08\x07\x00\x0A", 8));
    time.body = QByteArray("Z\x00\x02\x00", 4);
    EXPECT_EQ(vask->handle(time).bytes, QByteArray("Z\x01\x13\x09\x08\x07\x00\x0A", 8));
}

TEST(SimScript, NamesTheBadLine) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"udp net 10.0.0.1 0", "line 1: 10.0.0.1 is not a loopback address (127.0.0.0/8)"},
        {"udp net 127.0.0.2 0\ndevice net 5 nosuch", "line 2: unknown device model \"nosuch\""},
        {"udp net 127.0.0.2 0\ndevice net 300 generic", "line 2: bad bus address 300"},
        {"device net 5 generic", "line 1: no line named \"net\""},
        {"udp net 127.0.0.2 0\nanswer net 5 D 1", "line 2: no device at 5 on line net"},
        {"udp net 127.0.0.2 0\nfault net 5 D late", "line 2: bad fault \"late\""},
        {"udp net 127.0.0.2 0\nfault net 5 D wrongsender 10.1.1.1", "line 2: 10.1.1.1 is not a loopback address"},
        {"udp net 127.0.0.2 0\ndevice net 5 generic\nunframed net 5 \"?\" cr",
         "line 3: unframed requests need a scripted device at 5"},
        {"frobnicate", "line 1: unknown command \"frobnicate\""},
        {"udp net 127.0.0.2 0\ndevice net 5 generic\npanelchannel net 5 1 1", "line 3: panelchannel needs a hur16 panel at 5"},
        {"udp net 127.0.0.2 0\ndevice net 4 hur16\npanelchannel net 4 17 1", "line 3: bad channel 17"},
        {"udp net 127.0.0.2 0\ndevice net 4 hur16\npanelchannel net 4 1 1 2", "line 3: a channel holds 25 bytes, not 2"},
        {"udp net 127.0.0.2 0\ndevice net 4 hur16\npanelrecord net 4 2026-02-30 10:00 5", "line 3: bad time"},
        {"udp net 127.0.0.2 0\ndevice net 4 hur16\npanelrecord net 4 2026-03-01 10:00 5 1 2 3", "line 3: a record holds up to 16"},
        {"udp net 127.0.0.2 0\ndevice net 4 hur16\nmodulerecord net 4 2026-03-01 10:00:00 5", "line 3: modulerecord needs a vask"},
        {"udp net 127.0.0.2 0\ndevice net 9 vask\nmodulerecord net 9 2026-03-01 10:00:00 5 17=1", "line 3: 17=1 is not"},
        {"udp net 127.0.0.2 0\ndevice net 9 vask\nmodulerecord net 9 2026-03-01 25:00:00 5", "line 3: bad time"},
        {"udp net 127.0.0.2 0\ndevice net 7 trv3d\nset net 7 dose=5", "line 3: no setting \"dose\" (count doserate"},
        {"udp net 127.0.0.2 0\ndevice net 7 trv4t\nset net 7 status=256", "line 3: status=256: not a value it holds"},
        {"udp net 127.0.0.2 0\ndevice net 7 teza10\nset net 7 running=2", "line 3: running=2: not a value"},
        {"udp net 127.0.0.2 0\ndevice net 7 scripted\nset net 7 value=1", "line 3: the device has no settings"},
        {"udp net 127.0.0.2 0\ndevice net 7 trv3d\nturn net 7 D 0 set net 7 doserate=1", "line 3: bad turn 0"},
        {"udp net 127.0.0.2 0\ndevice net 7 trv3d\nturn net 7 D 1 udp x 127.0.0.3 0", "line 3: a turn runs one of"},
        {"requestlog /nonexistent-folder/requests.log", "line 1: cannot write /nonexistent-folder/requests.log"},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, so lines from an earlier script cannot clash with the
        // names in the next one.
        sim::SimServer server;
        QString error;
        EXPECT_FALSE(sim::SimScript(server).run(c.script, &error)) << c.script;
        EXPECT_TRUE(error.startsWith(c.error)) << c.script << "\n -> " << error.toStdString();
    }
}

}  // namespace
