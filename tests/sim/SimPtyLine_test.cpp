// Serial lines: the station's side opens the "COM<n>" symlink as a terminal, as it will.
#include "sim/GenericDevice.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
#include "sim/SimServer.h"
#include "support/PatientWait.h"
#include "support/SimFrames.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The station's end of the line, opened through the symlink.
struct SerialEnd {
    // Opens the slave through the symlink non-blocking and without making it a controlling
    // terminal, then sets it raw on this side too. The test then reads exactly the bytes the line
    // wrote. On a failed open, fd stays -1, which each test asserts against.
    explicit SerialEnd(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    ~SerialEnd() {
        if (fd >= 0) ::close(fd);
    }
    // A short or failed write fails the test and returns from write.
    void write(const QByteArray& bytes) { ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size()); }
    // Turns the event loop (the simulator answers in it) until `count` bytes are in, or the
    // test's processes rested timeoutMs (PatientWait).
    QByteArray read(int count, int timeoutMs = 3000) {
        // Reads until nothing more is available, which the non-blocking descriptor reports at
        // once, and keeps every byte. Bytes beyond count stay in received for the next read call.
        const auto in = [&] {
            char buffer[256];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
            return received.size() >= count;
        };
        // The simulator answers inside this thread's event loop, so the wait has to keep
        // processing events.
        WaitPatiently(in, timeoutMs, [](int ms) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }, 10);
        // After a time-out this returns fewer than count bytes, which then fails the comparison in
        // the test.
        const QByteArray taken = received.left(count);
        received.remove(0, taken.size());
        return taken;
    }
    int fd = -1;
    QByteArray received;
};

using simframes::Answer;
using simframes::Request;

// Each test gets a fresh folder and a server holding one pty line on COM3. SetUp's asserts stop
// the test if that line could not be made.
struct PtyFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        line = server.addPtyLine(folder.path(), 3);
        ASSERT_NE(line, nullptr) << server.lastError().toStdString();
        EXPECT_EQ(line->linkPath(), folder.filePath("COM3"));
    }
    QTemporaryDir folder;
    sim::SimServer server;
    sim::SimPtyLine* line = nullptr;
};

TEST_F(PtyFixture, DevicesOnOneBusAnswerOnlyTheirOwnRequestsWithOrWithoutEcho) {
    line->addDevice(std::make_unique<sim::GenericDevice>(1, "ONE"));
    line->addDevice(std::make_unique<sim::GenericDevice>(2, "TWO"));
    SerialEnd station(line->linkPath());
    ASSERT_GE(station.fd, 0);

    // Both devices share the bus, and only TWO, at address 2, answers.
    station.write(Request(2, "C"));
    EXPECT_EQ(station.read(Answer(2, "CTWO").size()), Answer(2, "CTWO"));

    line->setEcho(true);
    const QByteArray request = Request(1, "C");
    station.write(request.left(3));  // a request may come in pieces
    // The first request is logged, but no second one appears within 50 ms, so the first three
    // bytes alone were held as a part request.
    ASSERT_TRUE(server.waitForRequests(1) && !server.waitForRequests(2, 50));
    station.write(request.mid(3));
    // With the echo on, the station reads back all its own request bytes, including the piece
    // written earlier, before the answer.
    EXPECT_EQ(station.read(request.size() + Answer(1, "CONE").size()), request + Answer(1, "CONE"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].wire, request);
}

TEST_F(PtyFixture, SplitAnswerArrivesWholeAndWrongSenderBecomesAWrongSourceByte) {
    line->addDevice(std::make_unique<sim::GenericDevice>(1, "ONE"));
    line->addFault(1, "C", sim::SimFault::split(30).oneShot());
    line->addFault(1, "R", sim::SimFault::wrongSender());
    SerialEnd station(line->linkPath());
    station.write(Request(1, "C"));
    // The answer comes split with a 30 ms gap; read waits for the full count, so the whole answer
    // still arrives.
    EXPECT_EQ(station.read(Answer(1, "CONE").size()), Answer(1, "CONE"));
    station.write(Request(1, "R"));
    // The expected answer is framed as from address 2 rather than 1, since a serial line cannot
    // send from another address.
    EXPECT_EQ(station.read(Answer(2, "R").size()), Answer(2, "R"));
}

TEST_F(PtyFixture, AStalePartRequestIsDroppedSoTheNextOneIsServed) {
    // With 20 ms on the line's clock, the two bytes written next are dropped soon after they
    // arrive.
    line->setStaleMs(20);
    line->addDevice(std::make_unique<sim::GenericDevice>(1, "ONE"));
    SerialEnd station(line->linkPath());
    station.write(Request(1, "C").left(2));
    // The logged request is the dropped part, with address -1 because no device took it.
    ASSERT_TRUE(server.waitForRequests(1));  // logged as bytes nobody took
    EXPECT_EQ(server.requests()[0].address, -1);
    station.write(Request(1, "C"));
    // The full request is answered on its own, since the stale bytes were not kept in front of it.
    EXPECT_EQ(station.read(Answer(1, "CONE").size()), Answer(1, "CONE"));
}

TEST_F(PtyFixture, ScriptedDeviceServesUnframedDialectsInSequence) {
    auto* device = static_cast<sim::ScriptedDevice*>(line->addDevice(std::make_unique<sim::ScriptedDevice>(5)));
    device->expectUnframed("?IP");               // up to CR (and LF)
    device->expectUnframed(QByteArray("N\x05", 2), 2);  // fixed length, no terminator
    device->script("?IP", {sim::SimAnswer::raw("P 12,5\r"), sim::SimAnswer::silent(), sim::SimAnswer::raw("P 13\r")});
    device->script(QByteArray("N\x05", 2), {sim::SimAnswer::raw(QByteArray("N\r\x01\x02", 4))});
    SerialEnd station(line->linkPath());

    // The null entry is the silent answer, so nothing is read for it. The test expects the last
    // scripted answer again once the script runs out.
    const char* expected[] = {"P 12,5\r", nullptr, "P 13\r", "P 13\r"};
    for (const char* answer : expected) {
        // The request is sent with CR LF, yet the logged code is "?IP" without the line end.
        station.write("?IP\r\n");
        if (answer) EXPECT_EQ(station.read(static_cast<int>(strlen(answer))), answer);
    }
    station.write(QByteArray("N\x05", 2));
    EXPECT_EQ(station.read(4), QByteArray("N\r\x01\x02", 4));
    // Five requests are logged: four ?IP, the silent one included, and one N\x05.
    ASSERT_EQ(server.requests().size(), 5);
    EXPECT_EQ(server.requests()[1].code, "?IP");
    EXPECT_EQ(server.requests()[4].code, QByteArray("N\x05", 2));
}

// A plain file named COM4 makes addPtyLine fail and is left in place. The COM5 symlink the line
// made is gone after stop.
TEST(SimPtyLine, LeavesForeignFilesAloneAndRemovesItsSymlinkOnStop) {
    QTemporaryDir folder;
    QFile foreign(folder.filePath("COM4"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    sim::SimServer server;
    EXPECT_EQ(server.addPtyLine(folder.path(), 4), nullptr);
    EXPECT_TRUE(QFile::exists(folder.filePath("COM4")));

    sim::SimPtyLine* line = server.addPtyLine(folder.path(), 5);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(QFileInfo(folder.filePath("COM5")).isSymLink());
    server.stop();
    // Both checks are needed: exists() follows the link, so a dangling symlink would pass it
    // alone.
    EXPECT_FALSE(QFileInfo(folder.filePath("COM5")).exists() || QFileInfo(folder.filePath("COM5")).isSymLink());
}

}  // namespace
