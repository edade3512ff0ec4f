#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/NotAFile.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include "support/SwappedAtAName.h"
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <sys/stat.h>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

// Two stations: the server polls a simulated TRV3D and publishes into a shared folder; the
// client shows that probe through its file link, and sees the server stop. A client whose
// server's folder holds at its file names what no station writes there.
namespace {

using namespace e2e;

// The status character and value text of a slot in a current-data file; empty when the
// file holds no current-data line.
QString SlotOf(const QByteArray& file, int slot) {
    const QString line = QString::fromLatin1(file.left(file.indexOf("\r\n")));
    if (line.size() < 19 + 64 + 64 * 11) return {};
    return line.at(18 + slot) + QLatin1Char(' ') + line.mid(84 + 11 * (slot - 1), 10);
}

int FreeHighPort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
    return probe.localPort();
}

// Waits until the client's slot shows `want` (its status and value, or its status alone), at
// most until the test's processes rested 60 s (PatientWait).
bool WaitForSlot(const QString& file, int slot, const QString& want, QString& seen) {
    return WaitPatiently(
        [&] {
            seen = SlotOf(ReadAll(file), slot);
            return seen == want || (want.size() == 1 && seen.startsWith(want));
        },
        60000, {}, 100);
}

}  // namespace

TEST(ServedProbe, ClientShowsTheServersReadingAndItsShutDown) {
    QTemporaryDir server, client, share, work;
    ASSERT_TRUE(server.isValid() && client.isValid() && share.isValid() && work.isValid());

    // The device answers 150 nSv/h: above limit 1 (100) at the server.
    const QString script = work.filePath(QStringLiteral("devices.sim"));
    QByteArray sim = "udp net 127.0.0.2 0\ndevice net 6 scripted\n";
    for (int k = 0; k < 400; ++k) sim += "answer net 6 D \"D\" f16:150\n";
    WriteAll(script, sim);
    Simulator devices(script);
    const int devicePort = devices.WaitReady(QStringLiteral("net"));
    ASSERT_GT(devicePort, 32767) << devices.Output().toStdString();
    const int ownPort = FreeHighPort();
    ASSERT_GT(ownPort, 32767);

    QMap<int, Row> serverRows;
    serverRows[3] = Row{.type = "TRV3D", .address = "6", .name = "Areal",
                        .connection = "127.0.0.2:" + QByteArray::number(devicePort)};
    WriteAll(server.filePath("DIDU.CFG"), ProbeConfig(serverRows, 300, 1));
    WriteAll(server.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n" + QByteArray::number(ownPort) + "\r\n");
    WriteAll(server.filePath("CESTY.CFG"), share.path().toUtf8() + "\r\n 1 \r\n");

    QMap<int, Row> clientRows;
    clientRows[2] = Row{.type = "TRV3D", .address = "6", .alarm1 = "1000", .alarm2 = "2000",
                        .alarm3 = "3000", .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                        .connection = "FILE:" + share.path().toUtf8()};
    WriteAll(client.filePath("DIDU.CFG"), ProbeConfig(clientRows, 300, 1));
    WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zoltServer(server.path(), work.filePath("server-prompts.log"));
    ASSERT_TRUE(zoltServer.WaitRunning()) << zoltServer.Errors().toStdString();
    StationProcess zoltClient(client.path(), work.filePath("client-prompts.log"));
    ASSERT_TRUE(zoltClient.WaitRunning()) << zoltClient.Errors().toStdString();

    // The server's status ("1": its own limit 1) and value, not the client's limits.
    QString seen;
    EXPECT_TRUE(WaitForSlot(share.filePath("didu.akt"), 3, "1 1.5000E+02", seen)) << seen.toStdString();
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), 2, "1 1.5000E+02", seen))
        << seen.toStdString() << zoltClient.Errors().toStdString();

    EXPECT_EQ(zoltServer.Stop(), 0);
    EXPECT_TRUE(ReadAll(share.filePath("didu.akt")).endsWith("\r\nOFF\r\n"));
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), 2, "S 0.0000E+00", seen)) << seen.toStdString();
    EXPECT_EQ(zoltClient.Stop(), 0);
    EXPECT_TRUE(QString::fromUtf8(zoltClient.Errors()).contains(QStringLiteral("zolt: ZOLT server je vypnutý !")))
        << zoltClient.Errors().toStdString();
}

namespace {

// A server's configuration naming an hourly period: its current data, written once, is read
// as a server that still publishes (it stops after three of its periods) however long a test
// takes on a busy machine.
void WriteHourlyServerConfig(const QString& folder) { WriteAll(folder + "/DIDU.CFG", ProbeConfig({}, 300, 3600)); }

// A current-data line of a server whose slot 3 reads 150 at its first limit.
QByteArray ServerLine() {
    QByteArray line = "12.12.2026 10:20:30";
    for (int p = 1; p <= 64; ++p) line += p == 3 ? '1' : 'M';
    for (int p = 1; p <= 64; ++p) line += p == 3 ? "|1.5000E+02" : "|1.0000E+00";
    return line + "\r\n";
}

// A client whose `rows` serve slot 3 of the folders given, one each, at a period of a second.
QByteArray ClientConfig(const QStringList& folders) {
    QMap<int, Row> rows;
    for (int slot = 1; slot <= folders.size(); ++slot)
        rows[slot] = Row{.type = "TRV3D", .address = "6", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                         .name = "Ze servru " + QByteArray::number(slot), .configuration = "TRV3D - FILE:K03",
                         .connection = "FILE:" + folders[slot - 1].toUtf8()};
    return ProbeConfig(rows, 300, 1);
}

// A serving station as the client sees it through its folder: while `publishing`, its current
// data is replaced with a new stamp several times a second (whole, by rename, as a station
// writes it, under `name`), slot 3 reading 150 at its first limit and slot 4 marked without a
// reading ("P") over a 77 in its field; otherwise its file stands as last written. Its period
// is a second. Its file server dates its files `fileSkewS` off this machine's clock.
class PublishingServer {
public:
    explicit PublishingServer(const QString& folder, const QString& name = QStringLiteral("DIDU.AKT"),
                              qint64 fileSkewS = 0)
        : folder_(folder), name_(name), fileSkewS_(fileSkewS) {
        WriteAll(folder + "/DIDU.CFG", ProbeConfig({}, 300, 1));
        Publish();
    }
    ~PublishingServer() { Stop(); }
    void Start() {
        Stop();
        running_ = true;
        writer_ = std::thread([this] {
            while (running_) {
                Publish();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    void Stop() {
        running_ = false;
        if (writer_.joinable()) writer_.join();
    }

private:
    void Publish() {
        QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1();
        for (int p = 1; p <= 64; ++p) line += p == 3 ? '1' : p == 4 ? 'P' : 'M';
        for (int p = 1; p <= 64; ++p) line += p == 3 ? "|1.5000E+02" : p == 4 ? "|7.7000E+01" : "|1.0000E+00";
        QSaveFile file(folder_ + u'/' + name_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(line + "\r\n");
            file.commit();
        }
        if (fileSkewS_ == 0) return;
        QFile dated(folder_ + u'/' + name_);
        if (dated.open(QIODevice::ReadWrite))
            dated.setFileTime(QDateTime::currentDateTime().addSecs(fileSkewS_), QFileDevice::FileModificationTime);
    }
    const QString folder_;
    const QString name_;
    const qint64 fileSkewS_;
    std::atomic<bool> running_{false};
    std::thread writer_;
};

}  // namespace

// Whatever stands at "didu.akt", the name stations publish, is judged as at "DIDU.AKT": a pipe,
// a socket, a device or a folder there fails its probe ("P") and is not missing (" NOT exist !",
// the status kept), and a file there is read.
TEST(ServedProbe, WhateverStandsAtTheLowerCaseNameIsJudgedAlike) {
    QTemporaryDir servers, client, work;
    ASSERT_TRUE(servers.isValid() && client.isValid() && work.isValid());
    QStringList folders;
    std::vector<NotAFile> kinds;
    std::vector<std::unique_ptr<NotAFileAt>> standing;
    for (const NotAFile kind : {NotAFile::NamedPipe, NotAFile::Socket, NotAFile::Device, NotAFile::Folder}) {
        const QString folder = servers.filePath(QString::number(folders.size() + 1));
        ASSERT_TRUE(QDir().mkpath(folder));
        auto at = std::make_unique<NotAFileAt>(kind, folder + "/didu.akt");
        ASSERT_TRUE(at->Made() || at->NoRightHere()) << NotAFileName(kind);
        if (!at->Made()) continue;
        folders << folder;
        kinds.push_back(kind);
        standing.push_back(std::move(at));
    }
    folders << servers.filePath("file");
    ASSERT_TRUE(QDir().mkpath(folders.last()));
    PublishingServer serving(folders.last(), QStringLiteral("didu.akt"));
    serving.Start();
    WriteAll(client.filePath("DIDU.CFG"), ClientConfig(folders));
    WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zolt(client.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QString seen;
    for (int slot = 1; slot <= int(kinds.size()); ++slot) {
        SCOPED_TRACE(NotAFileName(kinds[size_t(slot - 1)]));
        EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), slot, "P", seen)) << seen.toStdString();
    }
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), int(kinds.size()) + 1, "1 1.5000E+02", seen))
        << seen.toStdString();
    EXPECT_EQ(zolt.Stop(), 0);
    EXPECT_FALSE(zolt.Errors().contains("NOT exist")) << zolt.Errors().toStdString();
}

// A named pipe swapped with the server's current data at its name as fast as renames go, while
// every slot of the client reads it every second: it is never opened, however the swaps fall
// between the client's look at the name and its opening, and the file is read as before.
TEST(ServedProbe, APipeSwappedInAtTheCurrentDataNameIsNeverOpened) {
    QTemporaryDir server, client, work;
    ASSERT_TRUE(server.isValid() && client.isValid() && work.isValid());
    const QString name = server.filePath("DIDU.AKT"), aside = server.filePath("aside");
    WriteAll(name, ServerLine());
    WriteHourlyServerConfig(server.path());
    NotAFileAt pipe(NotAFile::NamedPipe, aside);
    ASSERT_TRUE(pipe.Made());
    if (PathLooksCountAsOpenings(aside)) GTEST_SKIP() << "this kernel tells a look through a path as an opening";
    OpeningsOf pipeOpenings(aside), fileOpenings(name);
    ASSERT_TRUE(pipeOpenings.Watching() && fileOpenings.Watching());
    QStringList folders;
    for (int slot = 1; slot <= 64; ++slot) folders << server.path();
    WriteAll(client.filePath("DIDU.CFG"), ClientConfig(folders));
    WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

    StationProcess zolt(client.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    int fileOpened = 0;
    {
        const Swapper swapper(name, aside);
        // Until the client opened the file a hundred times, or rested three minutes.
        WaitPatiently([&] { return (fileOpened += fileOpenings.Count()) >= 100 || !zolt.Running(); }, 180000, {}, 50);
        ASSERT_FALSE(swapper.Failed());
    }
    // The file back at its name, wherever the swaps stopped.
    struct stat standing {};
    if (::stat(QFile::encodeName(name).constData(), &standing) == 0 && !S_ISREG(standing.st_mode))
        ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(name).constData(), AT_FDCWD,
                              QFile::encodeName(aside).constData(), RENAME_EXCHANGE),
                  0);
    EXPECT_GE(fileOpened, 100);
    EXPECT_EQ(pipeOpenings.Count(), 0) << "while the file was opened " << fileOpened << " times";
    // The server publishes again: its stamps are seen to move.
    PublishingServer serving(server.path());
    serving.Start();
    QString seen;
    EXPECT_TRUE(WaitForSlot(client.filePath("DIDU.AKT"), 64, "1 1.5000E+02", seen)) << seen.toStdString();
    EXPECT_EQ(zolt.Stop(), 0);
}

namespace {

// The counts of a probe's records, in the order written.
std::vector<qint64> RecordCounts(const QString& station, int slot) {
    std::vector<qint64> counts;
    for (const auto& row : archivetest::ReadRows(archivefiles::DbFile(station, slot, QDate::currentDate().year())))
        counts.push_back(row.count.value_or(-1));
    return counts;
}

}  // namespace

// A serving station that stops publishing (its DIDU.AKT standing still, three of its one-second
// periods and more): from then on the client publishes its probe failed with no value, and its
// records take nothing of the stopped server; once the server publishes again, so does the client. A
// slot the server marks as without a reading passes on its code and no value, in the file and
// the records, all along: not its field's 77, nor the lower range (10) a reading is raised to.
TEST(ServedProbe, AStoppedServerAndASlotWithoutAReadingGiveNoValue) {
    QTemporaryDir server, client, work;
    ASSERT_TRUE(server.isValid() && client.isValid() && work.isValid());
    PublishingServer serving(server.path());
    serving.Start();

    QMap<int, Row> rows;
    for (int slot = 1; slot <= 2; ++slot)
        rows[slot] = Row{.type = "TRV3D", .address = "6", .rangeMin = slot == 2 ? "10" : "0",
                         .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                         .name = "Ze servru " + QByteArray::number(slot),
                         .configuration = "TRV3D - FILE:K0" + QByteArray::number(slot + 2),
                         .connection = "FILE:" + server.path().toUtf8(), .normalPeriod = "1"};
    WriteAll(client.filePath("DIDU.CFG"), ProbeConfig(rows, 300, 1));
    WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    StationProcess zolt(client.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();

    const QString published = client.filePath("DIDU.AKT");
    QString seen;
    EXPECT_TRUE(WaitForSlot(published, 1, "1 1.5000E+02", seen)) << seen.toStdString();
    EXPECT_TRUE(WaitForSlot(published, 2, "P 0.0000E+00", seen)) << seen.toStdString();

    serving.Stop();
    EXPECT_TRUE(WaitForSlot(published, 1, "P 0.0000E+00", seen)) << seen.toStdString();
    // Seven more turns of the client, each recorded.
    const size_t failedFrom = RecordCounts(client.path(), 1).size();
    std::vector<qint64> stopped;
    WaitPatiently([&] { return (stopped = RecordCounts(client.path(), 1)).size() >= failedFrom + 7; }, 60000, {}, 100);
    ASSERT_GE(stopped.size(), failedFrom + 7);
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), 150), stopped.end());
    EXPECT_EQ(std::vector<qint64>(stopped.end() - 7, stopped.end()), std::vector<qint64>(7, 0))
        << "the last seven turns, of a server that stopped";

    serving.Start();
    EXPECT_TRUE(WaitForSlot(published, 1, "1 1.5000E+02", seen)) << seen.toStdString();
    EXPECT_EQ(SlotOf(ReadAll(published), 2), "P 0.0000E+00");
    EXPECT_EQ(zolt.Stop(), 0);
    const std::vector<qint64> again = RecordCounts(client.path(), 1);
    EXPECT_NE(std::find(again.begin() + qsizetype(stopped.size()), again.end(), 150), again.end());
    const std::vector<qint64> withoutReading = RecordCounts(client.path(), 2);
    EXPECT_FALSE(withoutReading.empty());
    EXPECT_EQ(std::count(withoutReading.begin(), withoutReading.end(), 0), qsizetype(withoutReading.size()));
    EXPECT_TRUE(QString::fromUtf8(zolt.Errors()).contains(QStringLiteral("Data ze servru jsou zastaralá.")))
        << zolt.Errors().toStdString();
}

namespace {

// The client's next `n` cycles as it published them: probe `slot`'s status and value in each.
std::vector<QString> NextCycles(const QString& file, int slot, int n) {
    std::vector<QString> cycles;
    QByteArray last = ReadAll(file).left(19);
    WaitPatiently(
        [&] {
            const QByteArray bytes = ReadAll(file);
            const QString shown = SlotOf(bytes, slot);
            if (shown.isEmpty() || bytes.left(19) == last) return false;
            last = bytes.left(19);
            cycles.push_back(shown);
            return int(cycles.size()) >= n;
        },
        60000, {}, 50);
    return cycles;
}

}  // namespace

// A server publishing every second (its stale limit 3 s) whose file server dates its files five
// minutes behind, or ahead of, this machine's clock, read by a real client every 4 s (slower
// than that limit): the server publishes, so every cycle shows its value. Its file removed, or
// its folder turned into what cannot be looked into (a file where the folder was: rights do
// not stop root), the client shows "P" and no value from its next full cycle (not the last
// value for six more turns), and says so once on the standard error however many cycles.
TEST(ServedProbe, AServerIsJudgedByWhatMovesAndAVanishedFileGivesNothing) {
    for (const qint64 skew : {qint64(-300), qint64(300)}) {
        SCOPED_TRACE(skew);
        QTemporaryDir servers, client, work;
        ASSERT_TRUE(servers.isValid() && client.isValid() && work.isValid());
        const QString folder = servers.filePath("server"), aside = servers.filePath("aside");
        ASSERT_TRUE(QDir().mkpath(folder));
        auto serving = std::make_unique<PublishingServer>(folder, QStringLiteral("DIDU.AKT"), skew);
        serving->Start();
        QMap<int, Row> rows;
        rows[1] = Row{.type = "TRV3D", .address = "6", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                      .name = "Ze servru", .configuration = "TRV3D - FILE:K03",
                      .connection = "FILE:" + folder.toUtf8(), .normalPeriod = "4"};
        WriteAll(client.filePath("DIDU.CFG"), ProbeConfig(rows, 300, 4));
        WriteAll(client.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
        StationProcess zolt(client.path(), work.filePath("prompts.log"));
        ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();

        const QString published = client.filePath("DIDU.AKT");
        const QString shown = QStringLiteral("1 1.5000E+02"), none = QStringLiteral("P 0.0000E+00");
        QString seen;
        ASSERT_TRUE(WaitForSlot(published, 1, shown, seen)) << seen.toStdString() << zolt.Errors().toStdString();
        EXPECT_EQ(NextCycles(published, 1, 4), std::vector<QString>(4, shown));
        if (skew > 0) {
            EXPECT_EQ(zolt.Stop(), 0);
            continue;
        }

        const struct {
            const char* name;
            QString said;
            std::function<bool()> away, back;
        } ways[] = {
            {"removed", folder + " NOT exist !", [&] { return QFile::remove(folder + "/DIDU.AKT"); }, [] { return true; }},
            {"a file where the folder was", folder + QStringLiteral(" nelze přečíst"),
             [&] {
                 QFile file(folder);
                 return QDir().rename(folder, aside) && file.open(QIODevice::WriteOnly);
             },
             [&] { return QFile::remove(folder) && QDir().rename(aside, folder); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            serving.reset();
            ASSERT_TRUE(way.away());
            const std::vector<QString> cycles = NextCycles(published, 1, 4);
            ASSERT_EQ(cycles.size(), 4u);
            // The first may have read the file before it went.
            EXPECT_EQ(std::vector<QString>(cycles.begin() + 1, cycles.end()), std::vector<QString>(3, none));
            const auto said = [&] { return QString::fromUtf8(zolt.Errors()).count("zolt: " + way.said + "\n"); };
            WaitPatiently([&] { return said() >= 1; }, 10000, {}, 50);
            EXPECT_EQ(said(), 1) << zolt.Errors().toStdString();
            ASSERT_TRUE(way.back());
            serving = std::make_unique<PublishingServer>(folder, QStringLiteral("DIDU.AKT"), skew);
            serving->Start();
            EXPECT_TRUE(WaitForSlot(published, 1, shown, seen)) << seen.toStdString();
        }
        EXPECT_EQ(zolt.Stop(), 0);
        EXPECT_FALSE(zolt.Errors().contains("zastaral")) << zolt.Errors().toStdString();
    }
}
