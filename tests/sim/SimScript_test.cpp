// The zolt-sim script: what a line sets up, and that a bad line is named, not guessed at.
#include "sim/GenericDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
#include "sim/PanelSim.h"
#include "sim/SimScript.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Items(const QString& line) {
    QString error;
    const auto tokens = sim::SimScript::tokenize(line, &error);
    if (!tokens) return "tokenize: " + error.toUtf8();
    const auto bytes = sim::SimScript::byteItems(*tokens, &error);
    return bytes ? *bytes : "error: " + error.toUtf8();
}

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
    for (const Case& c : cases) EXPECT_EQ(Items(c.items), c.bytes) << c.items;
}

TEST(SimScript, SetsUpLinesDevicesScriptsAndFaults) {
    QTemporaryDir folder;
    sim::SimServer server;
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
    EXPECT_FALSE(net->echo());
    EXPECT_EQ(net->faultCount(), 2);
    auto* gm = net->deviceAs<sim::GenericDevice>(5);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->deviceCode(), "GM v 1.7");
    auto* scripted = net->deviceAs<sim::ScriptedDevice>(6);
    ASSERT_NE(scripted, nullptr);
    EXPECT_TRUE(scripted->hasScript("D"));
    EXPECT_EQ(scripted->claimUnframed("?IP\r\n"), 5);

    sim::SimLine* bus = server.line("bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->echo());
    EXPECT_TRUE(QFileInfo(folder.filePath("COM3")).isSymLink());
}

// A panel's channel configuration and stored records, as the start-up check reads them.
TEST(SimScript, FillsAPanelsChannelsAndRecords) {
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
    EXPECT_EQ(panel->channelConfig[1].left(4), QByteArray("\x02\x0c\x05\x02"));
    EXPECT_EQ(panel->channelConfig[1].size(), 25);
    ASSERT_EQ(panel->records.size(), 1);
    EXPECT_EQ(panel->records[0].time, QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    EXPECT_EQ(panel->records[0].minutes, 10);
    EXPECT_EQ(panel->records[0].words[0], 123);
    EXPECT_EQ(panel->records[0].words[1], 7);
    EXPECT_EQ(panel->records[0].words[2], 0);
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
    };
    for (const Case& c : cases) {
        sim::SimServer server;
        QString error;
        EXPECT_FALSE(sim::SimScript(server).run(c.script, &error)) << c.script;
        EXPECT_TRUE(error.startsWith(c.error)) << c.script << "\n -> " << error.toStdString();
    }
}

}  // namespace
