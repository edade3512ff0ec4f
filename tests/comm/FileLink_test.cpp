#include "comm/FileLink.h"
#include "comm/ProbeTransaction.h"
#include "comm/CommStation.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/OtherStationFiles.h"
#include "comm/SamplerCommands.h"
#include "common/Numbers.h"
#include "setup/ProbeConfigFile.h"
#include "support/NotAFile.h"
#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include "support/RestWatch.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The current-data line of a serving station: slot p has status 'M' and value p / 10,
// except where the test says otherwise.
QByteArray CurrentDataLine(int slotWithComma = 0) {
    QByteArray line = "12.12.2026 10:20:30";
    for (int p = 1; p <= 64; ++p) line += p == 7 ? '2' : 'M';
    for (int p = 1; p <= 64; ++p) {
        QByteArray value = numbers::FormatExp4(p / 10.0).toLatin1();
        if (p == slotWithComma) value.replace('.', ',');
        line += '|' + value;
    }
    return line;
}

// The stale message, naming the server's folder.
QString StaleText(const QString& folder) { return QStringLiteral("Data ze servru jsou zastaralá. Složka: ") + folder; }

// Dates a file's last write `ageSeconds` before now by the system's clock (after it when below 0).
bool AgeFile(const QString& path, qint64 ageSeconds) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// A server's file dated a moment ahead: it counts as written at its first read, however long
// the test takes to get there, so that a stamp's standing counts from that read to the
// millisecond of the station's hand-set clock.
bool DateAtTheFirstRead(const QString& path) { return AgeFile(path, -2); }

struct FileLinkTest : ::testing::Test {
    void WriteServer(const QByteArray& bytes) { s.temp.WriteFile("server/DIDU.AKT", bytes); }
    void SetUp() override { QDir(s.Folder()).mkdir("server"); }
    QString ServerFile() const { return s.Folder() + "/server/DIDU.AKT"; }
    CommStation s;
    float value = -1;
    QByteArray status = "?";
};

}  // namespace

TEST_F(FileLinkTest, ReadsTheSlotsValueStatusAndTime) {
    const QDateTime own(QDate(2026, 12, 12), QTime(11, 0, 0));
    s.station->cycle.CycleTime = own;
    WriteServer(CurrentDataLine(7) + "\r\n");
    comm::ReadRemoteValue(*s.station, ServerFile(), 7, value, status);
    EXPECT_FLOAT_EQ(value, 0.7f);  // written with a decimal comma
    EXPECT_EQ(status, "2");
    EXPECT_EQ(s.comm().AnswerBuffer, "Ok");
    // The server's stamp dates this reading; the station's own cycle keeps its time.
    EXPECT_EQ(s.comm().RemoteStamp, QDateTime(QDate(2026, 12, 12), QTime(10, 20, 30)));
    EXPECT_EQ(s.station->cycle.CycleTime, own);
}

// Slot p is the p-th "|" field: a wider field earlier in the line moves the later ones.
TEST_F(FileLinkTest, ValuesAreTakenByFieldNotByPlace) {
    QByteArray line = "12.12.2026 10:20:30" + QByteArray(64, 'M');
    for (int p = 1; p <= 64; ++p) {
        QByteArray v = numbers::FormatExp4(p / 10.0).toLatin1();
        if (p == 3) v = "-2.5000E+00";   // negative: 11 characters
        if (p == 4) v = "1.0000E-100";   // three-digit exponent
        line += '|' + v;
    }
    WriteServer(line + "\r\n");
    struct Case {
        int slot;
        float value;
    } cases[] = {{2, 0.2f}, {3, -2.5f}, {4, 0.0f}, {5, 0.5f}, {64, 6.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        value = -1;
        comm::ReadRemoteValue(*s.station, ServerFile(), c.slot, value, status);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(status, "M");
        EXPECT_EQ(s.comm().AnswerBuffer, "Ok");
    }
}

// Every answer here is one without a reading: the cycle takes no value at all from it, not even
// the lower range.
TEST_F(FileLinkTest, ServerOffShortLinesAndMissingSlots) {
    struct Case {
        QByteArray file;
        int slot;
        const char* status;
        const char* buffer;
        bool banner;
    } cases[] = {
        {"10:20:30 12.12.2026\r\nOFF\r\n", 3, "S", "ERR", true},
        {"10:20:30 12.12.2026\r\nON\r\n", 3, "S", "ERR", false},
        {"", 3, "P", "ERR", false},
        {CurrentDataLine().left(200), 64, "P", "ERR", false},  // cut before slot 64
        // No server slot at the end of "Konfigurace": no reading, never 0 or an old value.
        {CurrentDataLine(), 0, "P", "ERR", false},
        {CurrentDataLine(), 65, "P", "ERR", false},
        {"xx.12.2026 10:20:30" + CurrentDataLine().mid(19), 3, "P", "ERR", false},  // no stamp
        {CurrentDataLine().replace("|3.0000E-01", "|3.0000X-01"), 3, "P", "ERR", false},
        {CurrentDataLine().replace("|3.0000E-01", "|"), 3, "P", "ERR", false},
        {CurrentDataLine().replace("|3.0000E-01", "|1.0000E+99"), 3, "P", "ERR", false},  // no single
        // A slot the server marks as without a reading (failed, not yet measured, switched
        // off): its code, and no value, whatever stands in its field.
        {CurrentDataLine().replace(21, 1, "P").replace("|3.0000E-01", "|7.7000E+01"), 3, "P", "ERR", false},
        {CurrentDataLine().replace(21, 1, "P").replace("|3.0000E-01", "|"), 3, "P", "ERR", false},
        {CurrentDataLine().replace(21, 1, "0"), 3, "0", "ERR", false},
        {CurrentDataLine().replace(21, 1, "S"), 3, "S", "ERR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.left(30).toStdString());
        WriteServer(c.file);
        value = -1;
        status = "?";
        s.station->status.HideWarning();
        comm::ReadRemoteValue(*s.station, ServerFile(), c.slot, value, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, -1.0f);
        EXPECT_EQ(s.comm().AnswerBuffer, c.buffer);
        EXPECT_EQ(s.station->status.WarningVisible(), c.banner);
        EXPECT_TRUE(s.comm().RemoteWithoutReading);
    }
}

// The file is read for every served probe in every cycle: one far larger than a current-data
// line (a log or an image under the name) is a failed read, left unread, however good its
// first line; up to the bound it is read as ever.
TEST_F(FileLinkTest, AFileFarLargerThanALineIsAFailedRead) {
    const QByteArray good = CurrentDataLine() + "\r\n";
    const struct {
        const char* name;
        qint64 size;
        const char* status;
        const char* buffer;
    } cases[] = {
        {"at the bound", comm::LargestCurrentDataFile, "M", "Ok"},
        {"a byte over it", comm::LargestCurrentDataFile + 1, "P", "ERR"},
        {"tens of KiB", 64 * 1024, "P", "ERR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteServer(good + QByteArray(c.size - good.size(), ' '));
        s.comm().monitor.ClearPanes();
        status = "?";
        comm::ReadRemoteValue(*s.station, ServerFile(), 3, value, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(s.comm().AnswerBuffer, c.buffer);
        EXPECT_EQ(s.comm().monitor.Answers().contains(QStringLiteral("Chybná odpověď !")),
                  QByteArray(c.status) == "P");
    }
}

TEST_F(FileLinkTest, TransactionServesOnlyTheCodesAFileCanAnswer) {
    WriteServer(CurrentDataLine() + "\r\n");
    s.station->cycle.CurrentProbe = 2;
    s.station->setupGrid.SetCell(2, ProbeGrid::ColConfiguration, "TYP - FILE:K12");
    const QString link = "FILE:" + s.Folder() + "/server/";
    QByteArray command = "D_QN_OJ1", answer = "stale";
    QString folder;
    EXPECT_EQ(ProbeTransaction(*s.station, command, answer, 5, "x", 100, link, folder),
              TransactionEnd::NothingSent);
    EXPECT_EQ(folder, s.Folder() + "/server");
    EXPECT_FLOAT_EQ(s.comm().RemoteValue, 1.2f);
    EXPECT_EQ(s.comm().RemoteStatus, "M");
    EXPECT_EQ(s.comm().AnswerBuffer, "Ok");
    EXPECT_EQ(answer, "");

    command = "C";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, link, folder);
    EXPECT_EQ(s.station->status.WarningText(),
              QStringLiteral("Tento příkaz nelze vykonat, sonda je připojena k jinému ZOLT !"));

    command = "D_QN_OJ1";
    const QString nowhere = "FILE:" + s.Folder() + "/nowhere";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, nowhere, folder);
    EXPECT_EQ(s.station->status.WarningText(), s.Folder() + "/nowhere NOT exist !");

    command = "D_QN_OJ1";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, "FILE", folder);
    EXPECT_EQ(answer, "");  // no folder at all: the fault path
}

// A server whose stamp stands still is shown as stale, per server folder, naming it in the banner
// and once in the communication log: several probes reading one folder within a cycle, or a
// server within three of its periods, never are. A stale server's read gives no reading: "P",
// no value, no stamp.
TEST(ServerStaleness, ThreeOfTheServersPeriodsPerFolder) {
    TempStation ts;
    Station& st = *ts.station;
    for (const char* folder : {"fast", "plain"}) {
        QDir(ts.dir.path()).mkdir(folder);
        ts.WriteFile(QString(folder) + "/DIDU.AKT", CurrentDataLine() + "\r\n");
        ASSERT_TRUE(DateAtTheFirstRead(ts.File(QString(folder) + "/DIDU.AKT")));
    }
    ts.WriteFile("fast/didu.cfg", "TRV3D\r\n 1000 \r\n 10 \r\n");  // a 10 s period
    auto read = [&](const char* folder) {
        st.status.HideWarning();
        float value = -1;
        QByteArray status = "?";
        st.archive.RecordValue = -1;
        comm::ReadRemoteValue(st, ts.File(QString(folder) + "/DIDU.AKT"), 3, value, status);
        const bool shown = st.status.WarningVisible() && st.status.WarningText() == StaleText(ts.File(folder));
        EXPECT_EQ(st.comm.AnswerBuffer, shown ? "ERR" : "Ok");
        EXPECT_EQ(value, shown ? -1.0f : 0.3f);
        EXPECT_EQ(status, shown ? "P" : "M");
        if (shown) EXPECT_EQ(st.archive.RecordValue, 0.0f);
        EXPECT_EQ(st.comm.RemoteStamp.isValid(), !shown);
        EXPECT_EQ(st.comm.RemoteWithoutReading, shown);
        return shown;
    };
    st.status.SetPanelVisible(5, true);
    st.status.SetPanelVisible(6, false);
    struct Step {
        qint64 advanceMs;
        const char* folder;
        bool stale;
    } steps[] = {
        {0, "fast", false},     {0, "plain", false},  // first reads
        {0, "fast", false},     {0, "fast", false},   // more probes in the same cycle
        {30000, "fast", false},                       // three periods: not over them
        {1, "fast", true},      {0, "fast", true},    // stale for every probe of it
        {0, "plain", false},                          // a minute when no period is known
        {150000, "plain", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.folder << " +" << s.advanceMs);
        ts.clock.Advance(s.advanceMs);
        EXPECT_EQ(read(s.folder), s.stale);
    }
    EXPECT_TRUE(st.status.PanelVisible(6));  // "NET OFF"
    EXPECT_FALSE(st.status.PanelVisible(5));
    EXPECT_EQ(st.status.WarningIntervalMs(), 2000);
    for (const char* folder : {"fast", "plain"})
        EXPECT_EQ(st.comm.monitor.LogHistory().count(StaleText(ts.File(folder))), 1) << folder;
    // A new stamp is fresh again: the value is read.
    ts.WriteFile("fast/DIDU.AKT", "12.12.2026 10:21:30" + CurrentDataLine().mid(19) + "\r\n");
    EXPECT_FALSE(read("fast"));
}

// The flows a served flow probe's code takes its value into: the server's value while it
// publishes; once it stopped, or while it marks the slot as without a reading, what they
// held, as a silent or failed device leaves them.
TEST(ServerStaleness, AStoppedServersFlowProbesLeaveTheFlows) {
    ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    CommStation s(&clock);
    QDir(s.Folder()).mkdir("server");
    s.temp.WriteFile("server/DIDU.AKT", CurrentDataLine() + "\r\n");
    s.temp.WriteFile("server/DIDU.CFG", "TRV3D\r\n 1000 \r\n 10 \r\n");  // a 10 s period
    s.station->cycle.CurrentProbe = 1;
    s.station->setupGrid.SetCell(1, ProbeGrid::ColConfiguration, "GELMA - FILE:K05");
    float& stack = s.comm().Replies<FlowTransducerReplies>().StackFlow;
    float& sampler = s.comm().Replies<SamplerReplies>().SamplerFlow;
    auto serve = [&](const char* code) {
        QByteArray command = code, answer;
        QString folder;
        ProbeTransaction(*s.station, command, answer, 5, "x", 100, "FILE:" + s.Folder() + "/server", folder);
    };
    serve("GELMA");
    serve("DA_TEZA");
    EXPECT_FLOAT_EQ(stack, 0.5f);
    EXPECT_FLOAT_EQ(sampler, 0.5f);
    stack = sampler = 42;
    clock.Advance(31000);
    serve("GELMA");
    serve("DA_TEZA");
    EXPECT_EQ(s.comm().AnswerBuffer, "ERR");
    EXPECT_EQ(s.comm().RemoteStatus, "P");
    EXPECT_EQ(stack, 42);
    EXPECT_EQ(sampler, 42);

    s.temp.WriteFile("server/DIDU.AKT", "12.12.2026 10:21:30" + CurrentDataLine().mid(19).replace(4, 1, "P") + "\r\n");
    serve("GELMA");
    serve("DA_TEZA");
    EXPECT_EQ(s.comm().RemoteStatus, "P");
    EXPECT_EQ(stack, 42);
    EXPECT_EQ(sampler, 42);
}

// The server's period comes from its "DIDU.CFG" as that station holds its own: from 1 s to
// the longest period. A period far beyond (1E+39) must not switch the warning off for good,
// and a file above 1 MiB is left unread (the minute of an unknown period holds).
TEST(ServerStaleness, TheServersPeriodIsHeldAndItsFileReadBounded) {
    TempStation ts;
    Station& st = *ts.station;
    const QByteArray oversized = QByteArray(probeconfig::LargestStationFile, ' ') + "\r\n 10 \r\n";
    const struct {
        const char* folder;
        QByteArray cfg;
        qint64 freshForMs;  // the stamp may stand this long and no longer
    } cases[] = {
        {"beyond", "TRV3D\r\n 1000 \r\n 1E+39 \r\n", qint64(3 * probeconfig::LongestDataPeriod * 1000)},
        {"tiny", "TRV3D\r\n 1000 \r\n 0.001 \r\n", 3 * 1000},
        {"oversized", oversized, 3 * 60 * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        QDir(ts.dir.path()).mkdir(c.folder);
        ts.WriteFile(QString(c.folder) + "/DIDU.AKT", CurrentDataLine() + "\r\n");
        ASSERT_TRUE(DateAtTheFirstRead(ts.File(QString(c.folder) + "/DIDU.AKT")));
        ts.WriteFile(QString(c.folder) + "/DIDU.CFG", c.cfg);
        auto staleAfter = [&](qint64 advanceMs) {
            ts.clock.Advance(advanceMs);
            st.status.HideWarning();
            float value = 0;
            QByteArray status;
            comm::ReadRemoteValue(st, ts.File(QString(c.folder) + "/DIDU.AKT"), 3, value, status);
            return st.status.WarningVisible() && st.status.WarningText() == StaleText(ts.File(c.folder));
        };
        EXPECT_FALSE(staleAfter(0));  // the first read of this server
        EXPECT_FALSE(staleAfter(c.freshForMs));
        EXPECT_TRUE(staleAfter(1));
    }
}

namespace {

// What one read of a server's slot 3 gave.
struct FirstRead {
    QByteArray status;
    float value;
    bool banner;
};

FirstRead ReadSlotThree(TempStation& ts, const QString& folder) {
    Station& st = *ts.station;
    st.status.HideWarning();
    float value = -1;
    QByteArray status = "?";
    comm::ReadRemoteValue(st, folder + "/DIDU.AKT", 3, value, status);
    return {status, value, st.status.WarningVisible() && st.status.WarningText() == StaleText(folder)};
}

// A server publishing every 10 s (its stale limit 30 s) into `folder`, its current data just
// written, and a station just started that reads its slot 3.
struct TenSecondServer {
    TenSecondServer() {
        QDir(ts.dir.path()).mkdir("server");
        ts.WriteFile("server/DIDU.CFG", "TRV3D\r\n 1000 \r\n 10 \r\n");
        Publish("12.12.2026 10:20:30");
    }
    // A new current-data file, stamped `stamp`, dated `ageSeconds` ago.
    void Publish(const QByteArray& stamp, qint64 ageSeconds = 0) {
        ts.WriteFile("server/DIDU.AKT", stamp + CurrentDataLine().mid(19) + "\r\n");
        ASSERT_TRUE(AgeFile(File(), ageSeconds));
    }
    QString File() const { return folder + "/DIDU.AKT"; }
    FirstRead Read() { return ReadSlotThree(ts, folder); }
    TempStation ts;
    const QString folder = ts.File("server");
};

}  // namespace

// A stamp this station reads for the first time is taken only from a file known fresh by its
// age (the server's period 10 s, its stale limit 30 s): written within the limit, or dated
// ahead of this machine's clock by no more, its value is read; written longer ago, it is stale
// at once, in the banner and once in the log; dated further ahead, it cannot be judged and
// gives no reading, unsaid. Standing past the limit it is stale; once it moves, fresh.
TEST(ServerStaleness, AFirstStampIsJudgedByItsFilesAge) {
    const struct {
        const char* name;
        qint64 ageSeconds;
        const char* status;  // at the first read
        bool banner;
    } cases[] = {
        {"written now", 0, "M", false},
        {"written within the limit", 25, "M", false},
        {"written past the limit", 35, "P", true},
        {"written a day ago", 86400, "P", true},
        {"dated ahead within the limit", -25, "M", false},
        {"dated a day ahead", -86400, "P", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TenSecondServer server;
        ASSERT_TRUE(AgeFile(server.File(), c.ageSeconds));
        for (int probe = 1; probe <= 2; ++probe) {  // every probe of the server alike
            const FirstRead first = server.Read();
            EXPECT_EQ(first.status, c.status);
            EXPECT_FLOAT_EQ(first.value, first.status == "M" ? 0.3f : -1.0f);
            EXPECT_EQ(first.banner, c.banner);
            EXPECT_EQ(server.ts.station->comm.RemoteWithoutReading, first.status == "P");
        }
        EXPECT_EQ(server.ts.station->comm.monitor.LogHistory().count(StaleText(server.folder)), c.banner ? 1 : 0);

        server.ts.clock.Advance(30001);
        const FirstRead standing = server.Read();
        EXPECT_EQ(standing.status, "P");
        EXPECT_TRUE(standing.banner);

        // The server publishes: its next stamp is fresh, however its file is dated.
        server.Publish("12.12.2026 10:20:40", c.ageSeconds);
        const FirstRead moved = server.Read();
        EXPECT_EQ(moved.status, "M");
        EXPECT_FLOAT_EQ(moved.value, 0.3f);
    }
}

// A new stamp stands from when its file was written, not from when this station happened to read
// it (the server's period 10 s, its limit 30 s), though never from before the read that saw the
// stamp before it.
TEST(ServerStaleness, ANewStampStandsFromWhenItsFileWasWritten) {
    TenSecondServer server;
    EXPECT_EQ(server.Read().status, "M");
    server.ts.clock.Advance(25000);
    server.Publish("12.12.2026 10:20:40", 20);  // written 5 s after the read before
    EXPECT_EQ(server.Read().status, "M");
    server.ts.clock.Advance(9000);
    EXPECT_EQ(server.Read().status, "M");  // 29 s since it was written
    server.ts.clock.Advance(2000);
    EXPECT_TRUE(server.Read().banner);     // 31 s, 11 s since it was first read

    server.Publish("12.12.2026 10:20:50", 3600);  // dated long before the read before
    EXPECT_EQ(server.Read().status, "M");
    server.ts.clock.Advance(30000);
    EXPECT_EQ(server.Read().status, "M");
    server.ts.clock.Advance(1000);
    EXPECT_TRUE(server.Read().banner);
}

// A stamp seen to move was written after the read before it, and no earlier than its file says:
// read long after that read (a cycle paused for ten minutes; the server's limit 30 s), it has
// stood that long for all this station knows, and is stale for every probe of it, said once.
TEST(ServerStaleness, AStampThatMovedLongAfterTheReadBeforeIsJudgedByHowLongItStood) {
    const struct {
        const char* name;
        qint64 ageSeconds;  // of the new stamp's file, ten minutes after the read before
        const char* status;
    } cases[] = {
        {"written just now", 0, "M"},
        {"written within the limit", 25, "M"},
        {"written five minutes ago", 300, "P"},
        {"dated before the read before", 3600, "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TenSecondServer server;
        EXPECT_EQ(server.Read().status, "M");
        server.ts.clock.Advance(600000);
        server.Publish("12.12.2026 10:20:40", c.ageSeconds);
        for (int probe = 1; probe <= 2; ++probe) {  // every probe of the server alike
            const FirstRead moved = server.Read();
            EXPECT_EQ(moved.status, c.status);
            EXPECT_EQ(moved.banner, moved.status == "P");
        }
        EXPECT_EQ(server.ts.station->comm.monitor.LogHistory().count(StaleText(server.folder)),
                  QByteArray(c.status) == "P" ? 1 : 0);
    }
}

// A share that comes and goes between reads of the same old stamp says it stale in the log
// once, however often its reads fail in between; a stamp of its that turns stale later is
// said again.
TEST(ServerStaleness, AnOldStampIsSaidStaleOnceThoughItsFolderFailsBetweenReads) {
    TenSecondServer server;
    server.Publish("12.12.2026 10:20:30", 3600);
    const QString aside = server.folder + "/aside";
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_TRUE(server.Read().banner);
        ASSERT_TRUE(QFile::rename(server.File(), aside));
        EXPECT_EQ(server.Read().status, "P");  // gone
        ASSERT_TRUE(QFile::rename(aside, server.File()));
    }
    const auto said = [&] { return server.ts.station->comm.monitor.LogHistory().count(StaleText(server.folder)); };
    EXPECT_EQ(said(), 1);
    server.Publish("12.12.2026 10:20:40");
    EXPECT_EQ(server.Read().status, "M");
    server.ts.clock.Advance(30001);
    EXPECT_TRUE(server.Read().banner);
    EXPECT_EQ(said(), 2);
}

// A read of the folder that fails leaves nothing known of its server: the stamp read after it
// is judged as a first one, by its file's age, however fresh the same stamp was before.
TEST(ServerStaleness, AStampReadAfterAFailedReadIsJudgedAsAFirst) {
    TenSecondServer server;
    EXPECT_EQ(server.Read().status, "M");
    const QString aside = server.folder + "/aside";
    ASSERT_TRUE(QFile::rename(server.File(), aside));
    EXPECT_EQ(server.Read().status, "P");  // gone
    ASSERT_TRUE(QFile::rename(aside, server.File()));
    ASSERT_TRUE(AgeFile(server.File(), 3600));
    const FirstRead back = server.Read();
    EXPECT_EQ(back.status, "P");
    EXPECT_EQ(back.value, -1.0f);
    EXPECT_TRUE(back.banner);
}

namespace {

// One served probe's transaction as the cycle runs it, and what it left.
struct ProbeRead {
    qint64 ms;        // how long the transaction took
    qint64 restedMs;  // the test's processes' rest meanwhile (RestWatch): a busy machine never counts
    QByteArray status, buffer;
    float value;
    bool garbled;  // "Chybná odpověď !" in the monitor
    bool banner;
};

ProbeRead ServeProbe(CommStation& s, int probe, const QString& folder) {
    Station& st = *s.station;
    st.cycle.CurrentProbe = probe;
    st.comm.monitor.ClearPanes();
    st.comm.RemoteValue = -1;
    st.comm.RemoteStatus = "?";
    st.status.HideWarning();
    QByteArray command = "D_QN_OJ1", answer;
    QString fileFolder;
    QElapsedTimer took;
    took.start();
    const qint64 rested =
        RestWhile([&] { ProbeTransaction(st, command, answer, 5, "x", 100, "FILE:" + folder, fileFolder); });
    return ProbeRead{took.elapsed(), rested, st.comm.RemoteStatus, st.comm.AnswerBuffer, st.comm.RemoteValue,
                      st.comm.monitor.Answers().contains(QStringLiteral("Chybná odpověď !")),
                      st.status.WarningVisible()};
}

bool AllReadsBack(Station& station) {
    return WaitPatiently([&] { return station.comm.OtherStations().Outstanding() == 0; }, 5000, {}, 10);
}

}  // namespace

// Another station's folder that stopped answering (on a mount of zolt-slowfs that hangs, as a
// dead network mount does): its probe fails within the answer time-out as an unreadable
// file does, the next probe of the cycle is read as ever, later cycles neither wait nor start
// another read of that file, and the value is back once the folder answers again.
TEST(HungServedFolder, FailsItsOwnProbeOnlyAndComesBack) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    CommStation s;
    s.comm().AnswerTimeout = 500;
    const qint64 timeoutMs = 500;
    const qint64 atOnceRestMs = timeoutMs / 2;  // a read waited out rests all its time-out
    QDir(s.Folder()).mkdir("hung");
    QDir(s.Folder()).mkdir("good");
    s.temp.WriteFile("good/DIDU.AKT", CurrentDataLine() + "\r\n");
    ASSERT_TRUE(share.MoveIn(s.Folder() + "/hung", "hung"));
    share.Hang();
    s.station->setupGrid.SetCell(1, ProbeGrid::ColConfiguration, "TRV3D - FILE:K03");
    s.station->setupGrid.SetCell(2, ProbeGrid::ColConfiguration, "TRV3D - FILE:K05");
    const QString hungFolder = s.Folder() + "/hung", goodFolder = s.Folder() + "/good";

    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        const ProbeRead stuck = ServeProbe(s, 1, hungFolder);
        if (cycle == 1) {
            EXPECT_GE(stuck.ms, timeoutMs);
            EXPECT_LT(stuck.restedMs, 3 * timeoutMs) << "the read waited for the hung folder";
        } else {
            EXPECT_LT(stuck.restedMs, atOnceRestMs) << "the stuck read was waited for again";
        }
        EXPECT_EQ(stuck.status, "P");
        EXPECT_EQ(stuck.buffer, "ERR");
        EXPECT_EQ(stuck.value, -1.0f);
        EXPECT_TRUE(stuck.garbled);
        EXPECT_FALSE(stuck.banner);  // the file is there: no " NOT exist !"
        EXPECT_EQ(s.comm().OtherStations().Outstanding(), 1);

        const ProbeRead good = ServeProbe(s, 2, goodFolder);
        EXPECT_LT(good.restedMs, atOnceRestMs) << "a read back was waited out";
        EXPECT_EQ(good.status, "M");
        EXPECT_FLOAT_EQ(good.value, 0.5f);
        EXPECT_EQ(good.buffer, "Ok");
        EXPECT_EQ(s.comm().OtherStations().Outstanding(), 1);
    }

    QFile served(share.Backing() + "/hung/DIDU.AKT");
    ASSERT_TRUE(served.open(QIODevice::WriteOnly));
    served.write(CurrentDataLine() + "\r\n");
    served.close();
    share.Release();
    ASSERT_TRUE(AllReadsBack(*s.station));
    const ProbeRead back = ServeProbe(s, 1, hungFolder);
    EXPECT_EQ(back.status, "M");
    EXPECT_FLOAT_EQ(back.value, 0.3f);
    EXPECT_EQ(back.buffer, "Ok");
    EXPECT_FALSE(share.Expired());
}

// The serving station's configuration, read for its period once its stamp stands, that does
// not answer: given up within the answer time-out, the value still taken, and the period that
// of an unreadable file (a minute, so stale after three). The configuration alone lies on a
// mount that hangs, so that the current data still answers.
TEST(HungServedFolder, AServersConfigurationThatDoesNotAnswerCountsAsUnreadable) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    CommStation s(&clock);
    s.comm().AnswerTimeout = 500;
    QDir(s.Folder()).mkdir("server");
    s.temp.WriteFile("server/DIDU.AKT", CurrentDataLine() + "\r\n");
    ASSERT_TRUE(share.MoveIn(s.Folder() + "/server/DIDU.CFG", "DIDU.CFG"));
    share.Hang();
    // The station's clock moves by hand only: events advance it while a read is waited for.
    PacedClock ticking(clock, 100, 10);

    const QString stale = StaleText(s.Folder() + "/server");
    auto read = [&](qint64 advanceMs, qint64* tookMs = nullptr) {
        clock.Advance(advanceMs);
        s.station->status.HideWarning();
        float value = -1;
        QByteArray status;
        const qint64 from = clock.MonotonicMs();
        comm::ReadRemoteValue(*s.station, s.Folder() + "/server/DIDU.AKT", 3, value, status);
        if (tookMs) *tookMs = clock.MonotonicMs() - from;
        const bool shown = s.station->status.WarningVisible() && s.station->status.WarningText() == stale;
        // Taken while fresh; a stale server gives no reading.
        EXPECT_FLOAT_EQ(value, shown ? -1.0f : 0.3f);
        EXPECT_EQ(s.comm().AnswerBuffer, shown ? "ERR" : "Ok");
        return shown;
    };
    EXPECT_FALSE(read(0));
    qint64 tookMs = 0;
    EXPECT_FALSE(read(0, &tookMs));  // the stamp stands: the period is asked for
    // On the station's clock, where nothing else runs: not the hung folder's stall limit.
    EXPECT_LT(tookMs, ForeignFolderStallLimitMs) << "the read waited for the hung folder";
    // Once the folder answers again (and its current data with it), the period asked for
    // this stamp stays that of the file that did not answer, not the 10 s it holds now.
    QFile served(share.Backing() + "/DIDU.CFG");
    ASSERT_TRUE(served.open(QIODevice::WriteOnly));
    served.write("TRV3D\r\n 1000 \r\n 10 \r\n");
    served.close();
    share.Release();
    ASSERT_TRUE(AllReadsBack(*s.station));
    EXPECT_FALSE(read(170000));
    EXPECT_TRUE(read(20000));
    EXPECT_FALSE(share.Expired());
}

// Nothing but a regular file at the server's current-data name serves a probe, in whichever
// letter case the name stands ("didu.akt" is how stations publish it): a named pipe, whose opening
// would hold the folder's reader for good, a device or a link to one, which never ends, a socket,
// a folder. Each fails the probe at once as an unreadable file does, leaves the folder's reader
// free, and a file put at the name afterwards serves the next cycle.
TEST(ServedFolder, NothingButARegularFileServesAProbe) {
    CommStation s;
    s.comm().AnswerTimeout = 500;
    const qint64 atOnceRestMs = 500 / 2;  // a read waited out rests all its time-out
    QDir(s.Folder()).mkdir("server");
    const QString folder = s.Folder() + "/server";
    s.station->setupGrid.SetCell(1, ProbeGrid::ColConfiguration, "TRV3D - FILE:K03");
    for (const char* name : {"DIDU.AKT", "didu.akt", "Didu.Akt"}) {
        for (const NotAFile kind : EveryNotAFileAndAFolder) {
            SCOPED_TRACE(std::string(NotAFileName(kind)) + " at " + name);
            NotAFileAt at(kind, folder + u'/' + QLatin1String(name));
            ASSERT_TRUE(at.Made() || kind == NotAFile::Device);
            if (!at.Made()) continue;  // no right to make a device here
            const ProbeRead refused = ServeProbe(s, 1, folder);
            EXPECT_LT(refused.restedMs, atOnceRestMs) << "waited for";
            EXPECT_EQ(refused.status, "P");
            EXPECT_EQ(refused.buffer, "ERR");
            EXPECT_EQ(refused.value, -1.0f);
            EXPECT_TRUE(refused.garbled);
            EXPECT_FALSE(refused.banner);  // something stands there: no " NOT exist !"
            EXPECT_EQ(s.comm().OtherStations().Outstanding(), 0);

            at.Remove();
            s.temp.WriteFile(QStringLiteral("server/") + QLatin1String(name), CurrentDataLine() + "\r\n");
            const ProbeRead served = ServeProbe(s, 1, folder);
            EXPECT_EQ(served.status, "M");
            EXPECT_FLOAT_EQ(served.value, 0.3f);
            EXPECT_EQ(served.buffer, "Ok");
            QFile::remove(folder + u'/' + QLatin1String(name));
        }
    }
}
