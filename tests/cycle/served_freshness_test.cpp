#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/StationFolder.h"
#include "cycle/CurrentDataLine.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include "support/OtherStationFolders.h"
#include "support/SlowShare.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>
#include <gtest/gtest.h>

// A client station's whole cycle over two probes served by one other station, on the client's
// own hand-set clock: whether that station publishes is judged by what this one sees move,
// whatever the server's clock and its file server's dates say.
namespace {

constexpr int ServedSlot = 3;  // the server's slot both probes read
constexpr int Probes = 2;

// How a server publishes and how this station reads it.
struct Timing {
    qint64 serverMs;      // the server's cycle: it publishes at every multiple of it
    qint64 clientMs;      // this station's cycle
    qint64 stampSkewS;    // the server's clock against this machine's
    qint64 fileSkewS;     // its file server's dates against this machine's clock
    bool timeless;        // a share that keeps no file times (dated at the epoch)
    double configuredS;   // the period its DIDU.CFG names; 0: no DIDU.CFG
};

// A client on its own clock, its probes 1 and 2 served from slot 3 of the station publishing
// into `server`, and that station's timeline: it publishes at each multiple of its period from
// the start until it stops.
class ServedClient {
public:
    explicit ServedClient(const Timing& timing) : timing_(timing) {
        EXPECT_TRUE(dir.isValid() && serverDir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        server = serverDir.filePath(QStringLiteral("server"));
        QDir().mkpath(server);
        if (timing.configuredS > 0) WriteTaggedStationConfig(server, QStringLiteral("S"), timing.configuredS);
        Station& st = *station;
        st.comm.AnswerTimeout = 60000;  // the folder's reader may be kept from running on a busy machine
        for (int slot = 1; slot <= Probes; ++slot) {
            ProbeRecord& p = st.probes[slot];
            p.Type = QStringLiteral("TRV3D");
            p.Connection = QStringLiteral("FILE:") + server;
            p.Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(ServedSlot, 2, 10, QLatin1Char('0'));
            st.setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
            p.Active = true;
            p.Name = QStringLiteral("Ze servru %1").arg(slot);
            p.Unit = QStringLiteral("nSv/h");
            p.RangeMin = 0;
            p.RangeMax = 1000;
            p.Alarm1 = 500;
            p.Alarm2 = 600;
            p.Alarm3 = 700;
            p.EmailSignal = QStringLiteral("Ne / Ne");
            p.NormalPeriod = 3600;
            p.AlarmPeriod = 3600;
        }
    }

    // The server's cycle at `atMs` of its timeline, stamped by its clock, its file dated by its
    // file server's.
    void Publish(qint64 atMs) {
        std::array<double, 64> values{};
        values[ServedSlot - 1] = 150;
        const QDateTime stamp = start.addMSecs(atMs).addSecs(timing_.stampSkewS);
        QString error;
        ASSERT_TRUE(currentdata::WriteCurrentDataFile(StationFolder(server),
                                                      currentdata::CurrentDataLine(stamp, QString(64, u'M'), values),
                                                      &error))
            << error.toStdString();
        const QString file = StationFolder::FindWhateverStands(server, QStringLiteral("DIDU.AKT"));
        QFile written(file);
        const QDateTime dated = timing_.timeless ? QDateTime::fromMSecsSinceEpoch(0)
                                                 : QDateTime::currentDateTime().addSecs(timing_.fileSkewS);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite) && written.setFileTime(dated, QFileDevice::FileModificationTime));
        lastWriteMs = atMs;
    }

    // This station's next cycle, one of its periods after the last; the server published on
    // its own timeline meanwhile while it runs.
    void NextCycle() {
        const qint64 t = cycles_ == 0 ? 0 : nowMs + timing_.clientMs;
        ++cycles_;
        if (publishing) {
            const qint64 tick = t / timing_.serverMs * timing_.serverMs;
            if (tick != lastWriteMs) Publish(tick);
        }
        clock.Advance(t - nowMs);
        nowMs = t;
        RunDataCycle(*station, firstCycle);
        firstCycle = 0;
    }

    // This station held for `ms` without a cycle (paused, or its machine stood still).
    void Hold(qint64 ms) {
        clock.Advance(ms);
        nowMs += ms;
    }

    // What this station published for probe `slot`: its code and value, "M1.5000E+02".
    QString Published(int slot) const {
        QFile file(dir.filePath(QStringLiteral("DIDU.AKT")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QString line = QString::fromLatin1(file.readLine());
        return line.mid(18 + slot, 1) + line.mid(84 + 11 * (slot - 1), 10);
    }
    // Both probes' code and value, the same for both (one server, one verdict a cycle).
    QString Shown() const {
        const QString first = Published(1);
        EXPECT_EQ(Published(2), first) << "one cycle, two verdicts for one server, at " << nowMs << " ms";
        EXPECT_EQ(station->probes[1].Value, first.startsWith(u'M') ? 150.0 : 0.0) << nowMs;
        return first;
    }
    QString StaleText() const { return QStringLiteral("Data ze servru jsou zastaralá. Složka: ") + server; }
    // How often the text was said in the banner (and so on the standard error) and in the log.
    int Banners(const QString& text) const { return int(station->status.WarningHistory().count(text)); }
    int Logged(const QString& text) const { return int(station->comm.monitor.LogHistory().count(text)); }

    QTemporaryDir dir, serverDir;
    QString server;
    const QDateTime start{QDate(2026, 12, 12), QTime(10, 0)};
    ManualClock clock{start};
    ScriptedPrompt prompt;
    std::unique_ptr<Station> station = std::make_unique<Station>(dir.path(), clock, prompt);
    int firstCycle = 1;
    qint64 nowMs = 0;
    qint64 lastWriteMs = -1;
    bool publishing = true;

private:
    const Timing timing_;
    int cycles_ = 0;
};

const QString M150 = QStringLiteral("M1.5000E+02");
const QString P0 = QStringLiteral("P0.0000E+00");

// Runs the client's cycles while the server publishes, for `ms` more. After a first read of
// its stamp (this station's start, its folder back) the first cycle gives no value, and every
// cycle from one of the server's periods and one of the client's on shows it; a server known
// before and publishing again is shown from the first cycle.
void ExpectFreshWhilePublishing(ServedClient& client, const Timing& t, qint64 ms, bool firstRead) {
    const qint64 from = client.nowMs;
    const qint64 until = from + ms;
    bool first = true;
    while (client.nowMs < until) {
        client.NextCycle();
        const QString shown = client.Shown();
        if (first && firstRead) EXPECT_EQ(shown, P0) << "a first stamp is not yet known fresh";
        else if (!firstRead || client.nowMs - from >= t.serverMs + t.clientMs)
            EXPECT_EQ(shown, M150) << "at " << client.nowMs << " ms";
        first = false;
    }
}

}  // namespace

// A server that publishes is fresh at every read whatever its clock, its file server's dates
// (minutes or an hour behind or ahead, or none at all) and this station's period against its
// own; its first stamp gives no value, the next one does.
TEST(ServedFreshness, APublishingServerIsFreshWhateverTheClocksSay) {
    const struct {
        const char* name;
        Timing timing;
    } cases[] = {
        {"files 60 s behind, server 5 s, client 30 s", {5000, 30000, 0, -60, false, 5}},
        {"files 150 s behind, server 60 s, client 300 s", {60000, 300000, 0, -150, false, 60}},
        {"file server 5 min slow, both 10 s", {10000, 10000, 0, -300, false, 10}},
        {"server and files an hour ahead, client 2 s", {10000, 2000, 3600, 3600, false, 10}},
        {"server a day behind, no file times, client 5 s", {10000, 5000, -86400, 0, true, 10}},
        {"a day-old stamp dated now, client 10 s", {10000, 10000, -86400, 0, false, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServedClient client(c.timing);
        ExpectFreshWhilePublishing(client, c.timing, 12 * std::max(c.timing.serverMs, c.timing.clientMs), true);
        EXPECT_EQ(client.Logged(client.StaleText()), 0);
    }
}

namespace {

struct StoppingServer {
    const char* name;
    Timing timing;
};
void PrintTo(const StoppingServer& c, std::ostream* os) { *os << c.name; }

// One case a test: the longest runs hundreds of cycles, each a hand-over to the folder's reader
// and back, which a busy machine slows.
class StoppedServer : public ::testing::TestWithParam<StoppingServer> {};

// A server that stops is "P" with no value, in this station's file, its windows' value and both
// its probes alike, once its stamp stood three of its periods, as learnt from its stamps
// (DIDU.CFG's period a first guess only, and none without the file): not before, and within
// that plus one of its periods and one of this station's. Said once in the banner and the log
// however many cycles and probes; once the server publishes again it is shown again, and a
// second stop is said again.
TEST_P(StoppedServer, FailsWithinItsLimitAndIsSaidOnce) {
    const Timing& t = GetParam().timing;
    ServedClient client(t);
    // The step between the stamps this station sees: the server's period, or as many of
    // them as pass within one of this station's.
    const qint64 seenStepMs = (t.clientMs + t.serverMs - 1) / t.serverMs * t.serverMs;
    const qint64 limitMs = 3 * seenStepMs;
    for (int stop = 1; stop <= 2; ++stop) {
        SCOPED_TRACE(stop);
        // Six of the longer periods: more steps than the server's period is learnt from
        // before the first stop, and few cycles of a thread's hand-over each on a busy machine.
        ExpectFreshWhilePublishing(client, t, 6 * std::max(t.serverMs, t.clientMs), stop == 1);
        // Said before (a first stamp standing past a DIDU.CFG's period that is too short).
        const int bannersBefore = client.Banners(client.StaleText());
        const int loggedBefore = client.Logged(client.StaleText());
        client.publishing = false;
        const qint64 lastWrite = client.lastWriteMs;
        qint64 failedAt = -1;
        while (failedAt < 0 && client.nowMs - lastWrite <= 4 * limitMs) {
            client.NextCycle();
            if (client.Shown() != M150) failedAt = client.nowMs;
        }
        ASSERT_GE(failedAt, 0) << "still shown";
        EXPECT_GT(failedAt - lastWrite, 3 * t.serverMs - t.clientMs) << "stale before its limit";
        EXPECT_LE(failedAt - lastWrite, limitMs + t.serverMs + t.clientMs);
        for (int more = 0; more < 8; ++more) {
            EXPECT_EQ(client.Shown(), P0);
            EXPECT_EQ(client.station->cycle.FailureCount[1], 0);  // the link answered
            client.NextCycle();
        }
        EXPECT_EQ(client.Banners(client.StaleText()), bannersBefore + 1);
        EXPECT_EQ(client.Logged(client.StaleText()), loggedBefore + 1);
        client.publishing = true;
    }
}

const StoppingServer StoppingServers[] = {
    {"server 10 s, client 2 s, file server 5 min slow", {10000, 2000, 0, -300, false, 10}},
    {"server 10 s without DIDU.CFG, clock an hour ahead", {10000, 2000, 3600, 3600, false, 0}},
    {"server 300 s without DIDU.CFG, client 30 s", {300000, 30000, 0, 0, false, 0}},
    {"server 5 s, client 30 s, files 60 s behind", {5000, 30000, 0, -60, false, 5}},
    {"DIDU.CFG says 3 s, the server's cycle takes 12 s", {12000, 2000, 0, 0, false, 3}},
    {"server 10 s, client 5 s, no file times", {10000, 5000, -86400, 0, true, 10}},
};
INSTANTIATE_TEST_SUITE_P(ServedFreshness, StoppedServer, ::testing::ValuesIn(StoppingServers));

}  // namespace

// A stamp found moved by a cycle that came ten minutes after the one before (this station held;
// the server's limit 30 s) was written since that read: the read that finds it finds it fresh,
// for every probe of it, however its file is dated, also before the read before.
TEST(ServedFreshness, AStampThatMovedLongAfterTheReadBeforeIsFresh) {
    const struct {
        const char* name;
        qint64 fileSkewS;
    } cases[] = {
        {"written just now", 0},
        {"dated 25 s ago", -25},
        {"dated five minutes ago", -300},
        {"dated before the read before", -3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Timing t{10000, 2000, 0, c.fileSkewS, false, 10};
        ServedClient client(t);
        ExpectFreshWhilePublishing(client, t, 3 * t.serverMs, true);
        client.Hold(600000);
        client.NextCycle();
        EXPECT_EQ(client.Shown(), M150);
        EXPECT_EQ(client.Logged(client.StaleText()), 0);
    }
}

namespace {

// Ways a served folder's current data goes away, and back.
struct Vanishing {
    const char* name;
    const char* said;  // after the folder's name
    std::function<bool(const QString& folder, const QString& aside)> away;
    std::function<bool(const QString& folder, const QString& aside)> back;
};

bool FolderAside(const QString& folder, const QString& aside) { return QDir().rename(folder, aside); }
bool FolderBack(const QString& folder, const QString& aside) {
    QFile::remove(folder);
    return QDir().rename(aside, folder);
}

}  // namespace

// A served file that is removed, a folder that is gone (a dangling link where the share was
// mounted), replaced by a file, or not readable: its probes are "P" with no value from that very
// cycle (never the server's last value for a silent device's six turns), said once per folder
// as missing (" NOT exist !") or unreadable (" nelze přečíst"), however many cycles; back, the
// server is shown again once it is seen to publish, and a second loss is said again.
TEST(ServedFreshness, AVanishedFileGivesNoValueAtOnceAndIsSaidOnce) {
    const std::vector<Vanishing> ways = {
        {"file removed", " NOT exist !",
         [](const QString& folder, const QString& aside) { return QFile::rename(folder + "/DIDU.AKT", aside); },
         [](const QString& folder, const QString& aside) { return QFile::rename(aside, folder + "/DIDU.AKT"); }},
        {"folder gone, a dangling link", " NOT exist !",
         [](const QString& folder, const QString& aside) {
             return FolderAside(folder, aside) && QFile::link(aside + ".none", folder);
         },
         FolderBack},
        {"folder replaced by a file", " nelze přečíst",
         [](const QString& folder, const QString& aside) {
             QFile file(folder);
             return FolderAside(folder, aside) && file.open(QIODevice::WriteOnly);
         },
         FolderBack},
        {"folder without rights", " nelze přečíst",
         [](const QString& folder, const QString&) { return QFile::setPermissions(folder, {}); },
         [](const QString& folder, const QString&) {
             return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }},
    };
    for (const Vanishing& way : ways) {
        SCOPED_TRACE(way.name);
        if (::geteuid() == 0 && QByteArray(way.name) == "folder without rights") continue;  // rights do not stop root
        const Timing t{10000, 2000, 0, 0, false, 10};
        ServedClient client(t);
        const QString aside = client.serverDir.filePath("aside");
        const QString said = client.server + QString::fromUtf8(way.said);
        for (int turn = 1; turn <= 2; ++turn) {
            SCOPED_TRACE(turn);
            ExpectFreshWhilePublishing(client, t, 3 * t.serverMs, true);
            client.publishing = false;
            ASSERT_TRUE(way.away(client.server, aside));
            for (int cycle = 1; cycle <= 8; ++cycle) {
                client.NextCycle();
                EXPECT_EQ(client.Shown(), P0) << cycle;
                EXPECT_EQ(client.station->cycle.FailureCount[1], 0);
            }
            EXPECT_EQ(client.Banners(said), turn);
            EXPECT_EQ(client.Logged(said), turn);
            ASSERT_TRUE(way.back(client.server, aside));
            client.publishing = true;  // the stamp found there is a first one again
        }
        EXPECT_EQ(client.Logged(client.StaleText()), 0);
    }
}

// The server's configuration on a share that does not answer (a mount that hangs, as a dead
// or very slow network share does): the folder's current data is read as ever, every probe of
// it shown in every cycle, and no cycle waits for the configuration.
TEST(ServedFreshness, AConfigurationThatDoesNotAnswerHoldsNoRead) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    const Timing t{10000, 2000, 0, 0, false, 10};
    ServedClient client(t);
    client.Publish(0);  // before the hang: a first write lists the folder, which would look through the link
    ASSERT_TRUE(share.MoveIn(client.server + "/DIDU.CFG", "DIDU.CFG"));
    share.Hang();
    client.station->comm.AnswerTimeout = 500;
    ExpectFreshWhilePublishing(client, t, 12 * t.serverMs, true);
    client.publishing = false;
    qint64 failedAt = -1;
    while (failedAt < 0 && client.nowMs - client.lastWriteMs <= 120000) {
        client.NextCycle();
        if (client.Shown() != M150) failedAt = client.nowMs;
    }
    EXPECT_LE(failedAt - client.lastWriteMs, 3 * t.serverMs + t.serverMs + t.clientMs);
    share.Release();
    EXPECT_FALSE(share.Expired());
}
