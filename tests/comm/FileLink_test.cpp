#include "comm/FileLink.h"
#include "comm/ProbeTransaction.h"
#include "comm/CommStation.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/OtherStationFiles.h"
#include "comm/SamplerCommands.h"
#include "common/Numbers.h"
#include "setup/ProbeConfigFile.h"
#include "support/NotAFile.h"
#include "support/PatientWait.h"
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

// The server in `folder` (of the station's folder) seen to publish: a line stamped a second
// before the one a test writes next is read first, so that the next stamp is seen to move.
void SeenToPublish(CommStation& s, const QString& folder) {
    s.temp.WriteFile(folder + "/DIDU.AKT", "12.12.2026 10:20:29" + CurrentDataLine().mid(19) + "\r\n");
    float value = 0;
    QByteArray status;
    // The folder's reader may be kept from running on a busy machine: waited for generously.
    const float timeout = s.comm().AnswerTimeout;
    s.comm().AnswerTimeout = 60000;
    comm::ReadRemoteValue(*s.station, s.Folder() + u'/' + folder + "/DIDU.AKT", 1, value, status);
    s.comm().AnswerTimeout = timeout;
}

struct FileLinkTest : ::testing::Test {
    void WriteServer(const QByteArray& bytes) { s.temp.WriteFile("server/DIDU.AKT", bytes); }
    // The bytes written after a line seen read: a stamp in them that moved is fresh.
    void Publish(const QByteArray& bytes) {
        SeenToPublish(s, "server");
        WriteServer(bytes);
    }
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
    Publish(CurrentDataLine(7) + "\r\n");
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
    Publish(line + "\r\n");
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
        Publish(c.file);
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
        Publish(good + QByteArray(c.size - good.size(), ' '));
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
    Publish(CurrentDataLine() + "\r\n");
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
    // No value from a folder without the file: "P" at once, as any read without a reading.
    EXPECT_EQ(s.comm().RemoteStatus, "P");
    EXPECT_EQ(s.comm().AnswerBuffer, "ERR");
    EXPECT_TRUE(s.comm().RemoteWithoutReading);

    command = "D_QN_OJ1";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, "FILE", folder);
    EXPECT_EQ(answer, "");  // no folder at all: the fault path
}

// The flows a served flow probe's code takes its value into: the server's value while it
// publishes; once it stopped, or while it marks the slot as without a reading, what they
// held, as a silent or failed device leaves them.
TEST(ServerStaleness, AStoppedServersFlowProbesLeaveTheFlows) {
    ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    CommStation s(&clock);
    QDir(s.Folder()).mkdir("server");
    s.temp.WriteFile("server/DIDU.CFG", "TRV3D\r\n 1000 \r\n 10 \r\n");  // a 10 s period
    SeenToPublish(s, "server");
    s.temp.WriteFile("server/DIDU.AKT", CurrentDataLine() + "\r\n");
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
    ++s.station->cycle.CycleNumber;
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

// The server's period comes from its "DIDU.CFG" as that station holds its own, from 1 s to the
// longest period, as the first guess of a stamp not yet seen to move: it is said stale after
// three of them. A period far beyond (1E+39) must not switch the message off for good, and a
// file above 1 MiB is left unread: without a period, a stamp that never moved is not said.
TEST(ServerStaleness, TheServersPeriodIsHeldAndItsFileReadBounded) {
    TempStation ts;
    Station& st = *ts.station;
    const QByteArray oversized = QByteArray(probeconfig::LargestStationFile, ' ') + "\r\n 10 \r\n";
    const struct {
        const char* folder;
        QByteArray cfg;
        std::optional<qint64> freshForMs;  // the stamp may stand this long and no longer
    } cases[] = {
        {"beyond", "TRV3D\r\n 1000 \r\n 1E+39 \r\n", qint64(3 * probeconfig::LongestDataPeriod * 1000)},
        {"tiny", "TRV3D\r\n 1000 \r\n 0.001 \r\n", 3 * 1000},
        {"oversized", oversized, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        QDir(ts.dir.path()).mkdir(c.folder);
        ts.WriteFile(QString(c.folder) + "/DIDU.AKT", CurrentDataLine() + "\r\n");
        ts.WriteFile(QString(c.folder) + "/DIDU.CFG", c.cfg);
        auto staleAfter = [&](qint64 advanceMs) {
            ts.clock.Advance(advanceMs);
            ++st.cycle.CycleNumber;
            st.status.HideWarning();
            float value = 0;
            QByteArray status;
            comm::ReadRemoteValue(st, ts.File(QString(c.folder) + "/DIDU.AKT"), 3, value, status);
            EXPECT_EQ(status, "P");  // never seen to move
            return st.status.WarningVisible() && st.status.WarningText() == StaleText(ts.File(c.folder));
        };
        EXPECT_FALSE(staleAfter(0));  // the first read of this server
        // Its configuration is read beside, not waited for.
        ASSERT_TRUE(WaitPatiently([&] { return st.comm.OtherStations().Outstanding() == 0; }, 5000, {}, 10));
        const qint64 freshFor = c.freshForMs.value_or(3 * qint64(probeconfig::LongestDataPeriod) * 1000);
        EXPECT_FALSE(staleAfter(freshFor));
        EXPECT_EQ(staleAfter(1), c.freshForMs.has_value());
    }
}

namespace {

// One served probe's transaction as the cycle runs it, and what it left.
struct ProbeRead {
    qint64 ms;        // how long the transaction took
    qint64 restedMs;  // the test's processes' own time meanwhile (RestWhile): a busy machine never counts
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
    SeenToPublish(s, "good");
    s.temp.WriteFile("good/DIDU.AKT", CurrentDataLine() + "\r\n");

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

    auto publish = [&](const QByteArray& stamp) {
        QFile served(share.Backing() + "/hung/DIDU.AKT");
        ASSERT_TRUE(served.open(QIODevice::WriteOnly));
        served.write(stamp + CurrentDataLine().mid(19) + "\r\n");
    };
    publish("12.12.2026 10:20:29");
    share.Release();
    ASSERT_TRUE(AllReadsBack(*s.station));
    EXPECT_EQ(ServeProbe(s, 1, hungFolder).status, "P");  // a first stamp after the failed reads
    publish("12.12.2026 10:20:30");
    const ProbeRead back = ServeProbe(s, 1, hungFolder);
    EXPECT_EQ(back.status, "M");
    EXPECT_FLOAT_EQ(back.value, 0.3f);
    EXPECT_EQ(back.buffer, "Ok");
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
            ASSERT_TRUE(at.Made() || at.NoRightHere());
            if (!at.Made()) continue;
            const ProbeRead refused = ServeProbe(s, 1, folder);
            EXPECT_LT(refused.restedMs, atOnceRestMs) << "waited for";
            EXPECT_EQ(refused.status, "P");
            EXPECT_EQ(refused.buffer, "ERR");
            EXPECT_EQ(refused.value, -1.0f);
            EXPECT_TRUE(refused.garbled);
            EXPECT_FALSE(refused.banner);  // something stands there: no " NOT exist !"
            // Nothing left in the folder's readers: the server's DIDU.CFG, read in the
            // background for the stamps of the case before, may still be on its way back.
            EXPECT_TRUE(AllReadsBack(*s.station));

            at.Remove();
            const QString file = QStringLiteral("server/") + QLatin1String(name);
            s.temp.WriteFile(file, "12.12.2026 10:20:29" + CurrentDataLine().mid(19) + "\r\n");
            EXPECT_EQ(ServeProbe(s, 1, folder).status, "P");  // a first stamp: not yet known fresh
            s.temp.WriteFile(file, CurrentDataLine() + "\r\n");
            const ProbeRead served = ServeProbe(s, 1, folder);
            EXPECT_EQ(served.status, "M");
            EXPECT_FLOAT_EQ(served.value, 0.3f);
            EXPECT_EQ(served.buffer, "Ok");
            QFile::remove(folder + u'/' + QLatin1String(name));
        }
    }
}
