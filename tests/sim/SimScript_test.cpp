// The zolt-sim script: what a line sets up, and that a bad line is named, not guessed at.
#include "sim/GenericDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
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
    };
    for (const Case& c : cases) {
        sim::SimServer server;
        QString error;
        EXPECT_FALSE(sim::SimScript(server).run(c.script, &error)) << c.script;
        EXPECT_TRUE(error.startsWith(c.error)) << c.script << "\n -> " << error.toStdString();
    }
}

}  // namespace
