#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SmallTmpfs.h"
#include "support/StationProcess.h"
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>

// The real station with its communication log switched on in the monitor window, as an
// operator does, asking a device that never answers: every cycle logs a time-out. What stands
// at the log's name, and the disk under it, are changed meanwhile. The tests live in a
// namespace of their own: the folder's files are compiled together.
namespace stationlogs {
namespace {

using e2e::ReadAll;

constexpr int WaitLimitMs = 90000;

// At most until the test's processes rested the limit (PatientWait).
bool WaitFor(const std::function<bool()>& done) {
    return WaitPatiently(done, WaitLimitMs);
}

// The device: it takes the station's requests and answers none. Each request tells that the
// transaction before it, and its line in the log, are done.
class SilentDevice {
public:
    SilentDevice() { bound_ = socket_.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    bool Bound() const { return bound_; }
    QByteArray Connection() const { return "127.0.0.1:" + QByteArray::number(socket_.localPort()); }
    // Waits for `count` requests more than have come so far; false when they do not come.
    bool TakeRequests(int count, const std::function<void()>& afterEach = {}) {
        while (socket_.hasPendingDatagrams()) socket_.receiveDatagram();
        const auto taken = [&] {
            while (count > 0 && socket_.hasPendingDatagrams()) {
                socket_.receiveDatagram();
                --count;
                if (afterEach) afterEach();
            }
            return count == 0;
        };
        return WaitPatiently(taken, WaitLimitMs, [&](int ms) {
            if (!socket_.hasPendingDatagrams()) socket_.waitForReadyRead(ms);
        });
    }

private:
    QUdpSocket socket_;
    bool bound_ = false;
};

// A station folder asking the device every second, and the station on it with its log on.
class LoggingStation {
public:
    LoggingStation(const QString& folder, const QString& work, const SilentDevice& device)
        : folder_(folder), press_(work + QStringLiteral("/press")) {
        QMap<int, e2e::Row> rows;
        // A long name: every line the station logs is longer than the room the tests leave.
        rows[1] = e2e::Row{.type = "TRV3D", .name = "Vstupni hala sever", .connection = device.Connection()};
        e2e::WriteAll(folder + QStringLiteral("/DIDU.CFG"), e2e::ProbeConfig(rows, 200, 1));
        e2e::WriteAll(folder + QStringLiteral("/IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
        zolt_ = std::make_unique<StationProcess>(
            folder, work + QStringLiteral("/prompts.log"),
            QMap<QString, QString>{{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                                   {"ZOLT_DRIVER_PRESS", press_}});
    }
    StationProcess& Process() { return *zolt_; }
    QString Log() const { return folder_ + QStringLiteral("/LOG_ZOLTS.TXT"); }

    // The monitor window from the toolbar, then its "LOG komunikace"; true once a line is in.
    bool SwitchLogOn() {
        return zolt_->WaitRunning() && Press("Toolbar1_kom") && Press("frm_Kom/Check1") &&
               WaitFor([this] { return ReadAll(Log()).endsWith("\r\n") || !zolt_->Running(); }) &&
               zolt_->Running();
    }

private:
    bool Press(const QByteArray& name) {
        e2e::AskDriver(press_, name);
        return WaitFor([this] { return !QFile::exists(press_) || !zolt_->Running(); }) && zolt_->Running();
    }

    QString folder_, press_;
    std::unique_ptr<StationProcess> zolt_;
};

// Puts a link to `target` at `path` in one step, in place of what stood there.
bool LinkAt(const QString& path, const QString& target) {
    const QString beside = path + QStringLiteral(".link");
    return QFile::link(target, beside) &&
           std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0;
}

// Every line of the log whole: its time stamp, one tab, the text, CR LF; and nothing after
// the last CR LF.
::testing::AssertionResult LinesWhole(const QByteArray& log) {
    static const QRegularExpression line(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\t[^\\t\\r\\n]+$"));
    if (!log.endsWith("\r\n")) return ::testing::AssertionFailure() << "the log ends in a torn line: " << log.right(120).toStdString();
    QList<QByteArray> lines = log.split('\n');
    lines.removeLast();  // what follows the last LF: nothing
    for (const QByteArray& each : lines)
        if (!each.endsWith('\r') || !line.match(QString::fromLatin1(each.chopped(1))).hasMatch())
            return ::testing::AssertionFailure() << "not a whole line: " << each.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace

// A link at the log's name, to somebody's file elsewhere or to a name where nothing is yet,
// takes no line: the file stays as it was and nothing is made. The station goes on measuring,
// and once the link is gone its log is written again.
TEST(StationLogs, NoLineLeavesTheFolderThroughALink) {
    QTemporaryDir station, work, elsewhere;
    SilentDevice device;
    ASSERT_TRUE(device.Bound());
    LoggingStation zolt(station.path(), work.path(), device);
    ASSERT_TRUE(zolt.SwitchLogOn()) << zolt.Process().Errors().toStdString();

    const struct {
        const char* name;
        const char* target;
        bool exists;
    } cases[] = {{"somebody's file", "victim.txt", true}, {"no file yet", "made.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = elsewhere.filePath(QString::fromLatin1(c.target));
        if (c.exists) e2e::WriteAll(target, "kept\n");
        ASSERT_TRUE(LinkAt(zolt.Log(), target));
        // The first may have been under way as the link came; the next two are wholly after it.
        ASSERT_TRUE(device.TakeRequests(3)) << zolt.Process().Errors().toStdString();
        if (c.exists)
            EXPECT_EQ(ReadAll(target), "kept\n");
        else
            EXPECT_FALSE(QFileInfo::exists(target)) << ReadAll(target).toStdString();
    }

    ASSERT_TRUE(QFile::remove(zolt.Log()));
    ASSERT_TRUE(device.TakeRequests(3));
    EXPECT_FALSE(QFileInfo(zolt.Log()).isSymLink());
    EXPECT_TRUE(LinesWhole(ReadAll(zolt.Log())));
    EXPECT_EQ(zolt.Process().Stop(), 0);
}

// The station's folder on a disk that fills up while the log is written: a line the disk takes
// only the beginning of is taken back, so that the log holds whole lines only, and the lines
// written once there is room again stand on lines of their own.
TEST(StationLogs, AFullDiskNeverTearsALine) {
    SmallTmpfs disk(8 * 1024 * 1024);
    SKIP_WITHOUT_SMALL_TMPFS(disk);
    QTemporaryDir work;
    SilentDevice device;
    ASSERT_TRUE(device.Bound());
    LoggingStation zolt(disk.Path(), work.path(), device);
    ASSERT_TRUE(zolt.SwitchLogOn()) << zolt.Process().Errors().toStdString();

    // Whole lines of the test's own fill the log's last page up to less room than the
    // station's next line needs; then the disk is filled. Padded just after a station's line,
    // and again should one of its lines have come before the disk was full: that line began a
    // page of its own, whose room the next lines would take without asking the disk for more.
    constexpr qint64 Page = 4096;
    constexpr qint64 Room = 10;
    constexpr qint64 ShortestLine = 40;  // of the station's
    const auto roomOnTheLastPage = [&] { return Page - QFileInfo(zolt.Log()).size() % Page; };
    for (;;) {
        const QByteArray seen = ReadAll(zolt.Log());
        ASSERT_TRUE(WaitFor([&] { return ReadAll(zolt.Log()) != seen; }));
        const qint64 size = QFileInfo(zolt.Log()).size();
        qint64 pad = Page - size % Page - Room;
        if (pad < ShortestLine) pad += Page;
        QFile log(zolt.Log());
        ASSERT_TRUE(log.open(QIODevice::Append));
        ASSERT_TRUE(log.write("01.01.26 00:00:00\t" + QByteArray(pad - 20, 'p') + "\r\n") == pad);
        log.close();
        if (roomOnTheLastPage() >= ShortestLine) continue;
        ASSERT_TRUE(disk.TakeAllRoom("filler"));
        if (roomOnTheLastPage() < ShortestLine) break;
        ASSERT_TRUE(QFile::remove(disk.File("filler")));
    }
    const qint64 fullSize = QFileInfo(zolt.Log()).size();
    // Whatever room the station frees meanwhile is taken again.
    ASSERT_TRUE(device.TakeRequests(4, [&] { disk.TakeAllRoom("filler"); })) << zolt.Process().Errors().toStdString();
    EXPECT_TRUE(LinesWhole(ReadAll(zolt.Log())));
    EXPECT_EQ(QFileInfo(zolt.Log()).size(), fullSize) << "the full disk took a line, or a part of one";

    ASSERT_TRUE(QFile::remove(disk.File("filler")));
    ASSERT_TRUE(device.TakeRequests(3));
    const QByteArray log = ReadAll(zolt.Log());
    EXPECT_GT(log.size(), fullSize);
    EXPECT_TRUE(LinesWhole(log));
    EXPECT_EQ(zolt.Process().Stop(), 0) << zolt.Process().Errors().toStdString();
}

}  // namespace stationlogs
