#include "SharedDatabases.h"
#include "SharingStation.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/CopyPiece.h"
#include "archive/ShareCopier.h"
#include "comm/ShareSetup.h"
#include "comm/Wait.h"
#include "common/WorkProgress.h"
#include "cycle/DataCycle.h"
#include "shell/MainTick.h"
#include "shell/Station.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/QStringPrinter.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>

// The real station publishing into a share that answers slowly, as one over a slow link: every
// database must reach the share with its records, none starved by the others, what an earlier
// run left the share lacking is found by what the files hold, and the end must still say "OFF"
// there and leave no scratch files behind, in the share or in the temporary folder.
// Named rather than anonymous: the e2e files are built as one unit.
namespace slowshare {
using namespace e2e;

constexpr int Period = 1;
constexpr qint64 CatchUpRestMs = 40000;

void SetModified(const QString& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Waits until `reached` says so while the share takes bytes. False once the test's processes
// spent CatchUpRestMs of own time while the share took nothing, or a long own time in all, so
// that a fault still ends the test (PatientWait, looked at between pauses: a machine busy with
// other work, which slows the station's copies, never counts; a copy waiting for the slow share
// sleeps, as on a far peer). `pause` lets a station that runs in the test's own thread go on
// between looks; no look counts more than a pause's time of rest.
bool WaitWhileTheShareMoves(const SlowShare& share, const std::function<bool()>& reached,
                            const std::function<void()>& pause = [] { QThread::msleep(200); }) {
    constexpr int LongestRestMs = 3 * 60 * 1000;
    constexpr int LookMs = 200;
    PatientWait inAll(LongestRestMs, LookMs);
    auto sinceMoved = std::make_unique<PatientWait>(int(CatchUpRestMs), LookMs);
    qint64 written = share.BytesWritten();
    while (!reached()) {
        if (const qint64 now = share.BytesWritten(); now != written) {
            written = now;
            sinceMoved = std::make_unique<PatientWait>(int(CatchUpRestMs), LookMs);
        }
        // One pause for both; the second looks at once.
        if (!sinceMoved->Poll([&](int) { pause(); }) || !inAll.Poll([](int) {})) return reached();
    }
    return true;
}

// What stands in the share and is neither a file the station publishes (its databases of slots
// 1 to 64, of every year it keeps) nor a copy the end cut off under a temporary name of the
// station's own, which its next copy of that file removes.
QStringList LeftoversIn(const QString& station, const QString& backing) {
    QSet<QString> meant = {"didu.akt", "didu.cfg", "DATABASE"};
    for (const QString& year : QDir(station + "/DATABASE").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        meant << "DATABASE/" + year;
        for (int slot = 1; slot <= 64; ++slot)
            if (QFileInfo::exists(archivefiles::DbFile(station, slot, year.toInt())))
                meant << "DATABASE/" + year + "/" + archivefiles::DbFileName(slot, year.toInt());
    }
    const QRegularExpression cutCopy(QStringLiteral("\\.zolt-[A-Za-z0-9]{6}$"));
    QStringList left;
    QDirIterator entries(backing, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString name = QDir(backing).relativeFilePath(entries.next());
        if (meant.contains(name)) continue;
        if (cutCopy.match(name).hasMatch() && meant.contains(name.left(name.size() - 12))) continue;
        left << name;
    }
    return left;
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Twenty recording probes on a share that takes a megabyte a second, after a run that left the
// share lacking: a database of another year it never got, one whose shared copy is a record
// short with the same size and a later time, one held as it is beside a copy of it cut off,
// and files of no slot. Each recording database reaches the share with the records it held a
// moment into the run; each database the share lacked is there as the station's, the cut-off
// copy is gone, the files of no slot never go there.
TEST(SlowShare, EveryDatabaseReachesTheShareWithItsRecordsAndTheEndLeavesOnlyItsFiles) {
    constexpr int Probes = 20;
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    share.SetBytesPerSecond(1000 * 1000);
    QTemporaryDir station, work, temporary;
    ASSERT_TRUE(station.isValid() && work.isValid() && temporary.isValid());
    const int year = QDate::currentDate().year();
    const auto own = [&](int slot, int y) { return archivefiles::DbFile(station.path(), slot, y); };
    const auto shared = [&](int slot, int y) { return archivefiles::DbFile(share.Backing(), slot, y); };
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.Backing(), year)));
    WriteSharingStation(station.path(), Probes, Period, share.Path());
    // Slot 30 was copied with 69 records, then got its 70th: the same size.
    StoreRows(own(30, year), 69);
    ASSERT_TRUE(QFile::copy(own(30, year), shared(30, year)));
    StoreRows(own(30, year), 1);
    ASSERT_EQ(QFileInfo(own(30, year)).size(), QFileInfo(shared(30, year)).size());
    SetModified(shared(30, year), std::time(nullptr) + 60);
    StoreRows(own(5, year - 1), 20);  // a year the share never got
    StoreRows(own(31, year), 5);       // held as it is, beside a copy of it cut off
    ASSERT_TRUE(QFile::copy(own(31, year), shared(31, year)));
    const QString cutOff = shared(31, year) + ".zolt-Qw3rty";
    WriteAll(cutOff, "half a copy");
    for (const int slot : {0, 65}) ASSERT_TRUE(QFile::copy(own(31, year), own(slot, year)));

    // The station's temporary folder is the test's own, so that what it leaves there shows;
    // the runtime folder, which Qt and the sound server otherwise put there, is apart.
    const QString runtime = work.filePath("runtime");
    ASSERT_TRUE(QDir().mkdir(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    StationProcess zolt(station.path(), work.filePath("prompts.log"),
                        {{"TMPDIR", temporary.path()}, {"XDG_RUNTIME_DIR", runtime}});
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    PassOwnTime(2000);
    QMap<int, qint64> held;  // the records each recording database held a moment into the run
    for (int slot = 1; slot <= Probes; ++slot) held[slot] = LastRecord(own(slot, year)).value_or(0);
    const auto caughtUp = [&] {
        for (int slot = 1; slot <= Probes; ++slot)
            if (LastRecord(shared(slot, year)).value_or(0) < held[slot]) return false;
        return LastRecord(shared(30, year)) == 70 && ReadAll(shared(5, year - 1)) == ReadAll(own(5, year - 1)) &&
               !QFileInfo::exists(cutOff);
    };
    EXPECT_TRUE(WaitWhileTheShareMoves(share, caughtUp));
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

    for (int slot = 1; slot <= Probes; ++slot) {
        EXPECT_GE(held[slot], 1) << "S" << slot << " recorded nothing";
        EXPECT_GE(LastRecord(shared(slot, year)).value_or(0), held[slot]) << "S" << slot << " lacks records in the share";
    }
    EXPECT_EQ(LastRecord(shared(30, year)), 70);
    EXPECT_EQ(ReadAll(shared(5, year - 1)), ReadAll(own(5, year - 1)));
    EXPECT_FALSE(QFileInfo::exists(cutOff));
    for (const int slot : {0, 65}) EXPECT_FALSE(QFileInfo::exists(shared(slot, year))) << slot;
    EXPECT_TRUE(ReadAll(QDir(share.Backing()).filePath("didu.akt")).endsWith("\r\nOFF\r\n"));
    EXPECT_EQ(EntriesOf(temporary.path()), QStringList());
    EXPECT_EQ(LeftoversIn(station.path(), share.Backing()), QStringList());
}

// A recording probe whose database is large, on a share that takes 1.5 megabytes a second: its
// first copy straight from the file is overtaken by the next record within a second or two,
// and stops there, so that the share takes the database about once before it holds it, not
// twice (a copy written whole before it is dropped makes it twice at least).
TEST(SlowShare, ACopyARecordOvertakesStopsAtOnce) {
    constexpr qint64 Rate = 1500 * 1000;
    constexpr int LargeRows = 100000;  // some 8 MB
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    const int year = QDate::currentDate().year();
    WriteSharingStation(station.path(), 1, Period, share.Path());
    const QString own = archivefiles::DbFile(station.path(), 1, year);
    StoreRows(own, LargeRows);
    const qint64 size = QFileInfo(own).size();
    // The share holds every other database as the station does: only this one is copied.
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.Backing(), year)));
    const QString empty = work.filePath("empty.MDB");
    QString error;
    ASSERT_TRUE(ArchiveDatabase::Create(empty, &error)) << error.toStdString();
    for (int slot = 2; slot <= 64; ++slot) {
        ASSERT_TRUE(QFile::copy(empty, archivefiles::DbFile(station.path(), slot, year)));
        ASSERT_TRUE(QFile::copy(empty, archivefiles::DbFile(share.Backing(), slot, year)));
    }
    share.SetBytesPerSecond(Rate);

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QString shared = archivefiles::DbFile(share.Backing(), 1, year);
    EXPECT_TRUE(WaitWhileTheShareMoves(share, [&] { return LastRecord(shared).value_or(0) >= LargeRows; }));
    const qint64 written = share.BytesWritten();
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    RecordProperty("writtenPerDatabase", QString::number(double(written) / double(size), 'f', 2).toStdString());
    EXPECT_LT(written, size * 7 / 4) << written << " bytes written for a database of " << size;
}

// A database copied into a share 1 MB a second away whose every write call takes 50 ms, 300 ms
// or 1 s whatever its size (a round trip and a flush across a slow link): the copy learns that
// the time is the call's and soon writes the largest pieces, so that it takes a few dozen calls
// where 512-byte pieces took 512 for this file, and 8 KiB pieces 32. Looked at in the calls the
// share served, not in the time it took.
TEST(SlowShare, AFarShareGetsTheLargestPiecesWhateverItsTimePerCall) {
    constexpr qint64 Rate = 1000 * 1000;
    constexpr int FileBytes = 256 * 1024;
    // The file in the largest pieces, and the pieces that grow to them from the least.
    constexpr qint64 MostCalls = FileBytes / CopyPiece::Largest + 7;
    SKIP_WITHOUT_SLOW_SHARE();
    for (const int callMs : {50, 300, 1000}) {
        SCOPED_TRACE(callMs);
        SlowShare share;
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        QTemporaryDir station;
        const QString source = station.filePath("S01_2026.MDB");
        WriteAll(source, QByteArray(FileBytes, 'd'));
        share.SetBytesPerSecond(Rate);
        share.SetDelayMs(callMs);
        ShareCopier copier;  // a lane that knows nothing of the share yet
        const auto pending = copier.SendDatabase(share.Path(), source, share.Path() + "/S01_2026.MDB");
        // Until it is copied, or until it took more calls than it may, when the rest goes at once.
        while (!pending->WaitFor(std::chrono::milliseconds(100)) && share.WriteCalls() <= MostCalls) {}
        const qint64 calls = share.WriteCalls();
        share.SetDelayMs(0);
        share.SetBytesPerSecond(0);
        EXPECT_TRUE(pending->WaitFor(std::chrono::milliseconds(60000)) && pending->Outcome().copied);
        EXPECT_LE(calls, MostCalls) << "write calls into the share (the copy was let go once past the bound)";
        EXPECT_EQ(ReadAll(share.Backing() + "/S01_2026.MDB"), ReadAll(source));
    }
}

// The station in this process, on the system's clock, publishing into `share`: what it shows
// in its status bar and banner is looked at as it goes.
struct StationOnShare {
    explicit StationOnShare(const QString& share) {
        WriteAll(dir.filePath("DIDU.CFG"), "TRV3D\r\n");
        WriteAll(dir.filePath("DIDU.AKT"), "13.12.2026 00:00:00MMM\r\n");
        station = std::make_unique<Station>(dir.path(), clock, prompt);
        ArchiveState& archive = station->archive;
        archive.SharePath = archive.SharePathCopy = share;
        archive.ShareDatabasePath = share + "/DATABASE";
        archive.ShareEnabled[0] = 1;
    }
    bool Banner(const QString& text) const { return station->status.WarningHistory().contains(text); }
    bool ToldNotAnswering() const {
        for (const auto& told : prompt.told)
            if (told.text.contains(QStringLiteral("neodpovídá"))) return true;
        return false;
    }

    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    std::unique_ptr<Station> station;
};

const QString PublishingFailed = QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !");

// "NET" into a share that moves 2 kB a second: a database that takes it some 30 s arrives
// whole and nothing is called dead, as each piece written shows the share moving. The same
// share hanging in the middle of the database is named as not answering once it moved nothing
// for the limit.
TEST(SlowShare, NetIntoAShareMovingTwoKilobytesASecondIsNeverCalledDeadAndAHungOneIs) {
    constexpr qint64 Rate = 2000;
    SKIP_WITHOUT_SLOW_SHARE();
    for (const bool hangs : {false, true}) {
        SCOPED_TRACE(hangs ? "hangs in the middle" : "moves slowly");
        SlowShare share;
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        StationOnShare s(share.Path());
        const int year = QDate::currentDate().year();
        const QString own = archivefiles::DbFile(s.dir.path(), 1, year);
        StoreRows(own, 1000);
        const qint64 size = QFileInfo(own).size();
        ASSERT_GT(size, 25 * Rate) << "the database goes in less than the stall limit";
        share.SetBytesPerSecond(Rate);
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [&] { share.Hang(); });
        if (hangs) hang.start(4000);  // the small files went, the database is under way

        sharesetup::ShareForm form{share.Path(), true};
        EXPECT_TRUE(sharesetup::Net(*s.station, form));

        EXPECT_EQ(s.ToldNotAnswering(), hangs);
        EXPECT_EQ(s.Banner(PublishingFailed), hangs);
        EXPECT_EQ(s.station->status.PanelText(1),
                  (hangs ? "Archiv není celý nakopírován do adresáře " : "Archiv je nakopírován do adresáře ") +
                      share.Path() + "/DATABASE");
        if (!hangs) EXPECT_EQ(ReadAll(archivefiles::DbFile(share.Backing(), 1, year)), ReadAll(own));
        share.SetBytesPerSecond(0);  // what is left of the hung copy goes at once
        share.Release();
    }
}

// A share that writes fast and then, in the middle of a copy, drops to 2 kB a second for longer
// than the stall limit before it is fast again, as a link that another transfer takes over: the
// pieces a copy wrote while the share was fast must not make it look dead once it is slow.
struct ShareThatSlowsMidCopy {
    static constexpr qint64 FastRate = 10 * 1000 * 1000;
    static constexpr qint64 SlowRate = 2000;
    static constexpr qint64 SlowsAfterBytes = 1000 * 1000;  // within the first large database
    static constexpr qint64 SlowMs = ForeignFolderStallLimitMs * 3 / 2;

    explicit ShareThatSlowsMidCopy(SlowShare& share) : share_(share) {
        share_.SetBytesPerSecond(FastRate);
        QObject::connect(&watching_, &QTimer::timeout, [this] { Look(); });
        watching_.start(20);
    }
    bool Slowed() const { return slowed_.isValid(); }
    bool FastAgain() const { return fastAgain_; }
    qint64 MovedWhileSlow() const { return movedWhileSlow_; }

private:
    void Look() {
        if (!Slowed() && share_.BytesWritten() >= SlowsAfterBytes) {
            share_.SetBytesPerSecond(SlowRate);
            slowFrom_ = share_.BytesWritten();
            slowed_.start();
        } else if (Slowed() && !fastAgain_ && slowed_.elapsed() >= SlowMs) {
            movedWhileSlow_ = share_.BytesWritten() - slowFrom_;
            share_.SetBytesPerSecond(0);
            fastAgain_ = true;
            watching_.stop();
        }
    }
    SlowShare& share_;
    QTimer watching_;
    QElapsedTimer slowed_;
    qint64 slowFrom_ = 0;
    qint64 movedWhileSlow_ = 0;
    bool fastAgain_ = false;
};

// "NET" of an archive of three databases into a share that slows to 2 kB a second in the middle
// of the first and stays so for longer than the limit: the share is never named as not
// answering while it moves, and every database arrives once it is fast again.
TEST(SlowShare, NetIntoAShareThatSlowsMidCopyIsNeverCalledDeadWhileItMoves) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    StationOnShare s(share.Path());
    const int year = QDate::currentDate().year();
    for (int slot = 1; slot <= 3; ++slot) StoreRows(archivefiles::DbFile(s.dir.path(), slot, year), 30000);
    ASSERT_GT(QFileInfo(archivefiles::DbFile(s.dir.path(), 1, year)).size(), 2 * ShareThatSlowsMidCopy::SlowsAfterBytes);
    ShareThatSlowsMidCopy slowing(share);

    sharesetup::ShareForm form{share.Path(), true};
    EXPECT_TRUE(sharesetup::Net(*s.station, form));

    EXPECT_TRUE(slowing.Slowed() && slowing.FastAgain()) << "the share did not slow for the limit during the copy";
    EXPECT_GT(slowing.MovedWhileSlow(), 0);
    EXPECT_FALSE(s.ToldNotAnswering()) << s.prompt.told.back().text.toStdString();
    EXPECT_FALSE(s.Banner(PublishingFailed));
    EXPECT_EQ(s.station->status.PanelText(1), "Archiv je nakopírován do adresáře " + share.Path() + "/DATABASE");
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(ReadAll(archivefiles::DbFile(share.Backing(), slot, year)),
                  ReadAll(archivefiles::DbFile(s.dir.path(), slot, year)))
            << slot;
}

// The cycle of a recording probe whose database is large, on a share that slows to 2 kB a
// second in the middle of the database's copy and stays so for longer than the limit: neither
// the database's copy nor the current data is named as failed ("NET OFF", the banner, the
// status line) while the share moves, and the share gets the records once it is fast again.
TEST(SlowShare, TheCyclesCopiesIntoAShareThatSlowsMidCopyAreNeverCalledDeadWhileItMoves) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    ASSERT_TRUE(QDir().mkpath(share.Backing() + "/DATABASE"));
    StationOnShare s(share.Path());
    Station& st = *s.station;
    const int year = QDate::currentDate().year();
    const QString own = archivefiles::DbFile(s.dir.path(), 1, year);
    StoreRows(own, 40000);
    ProbeRecord& probe = st.probes[1];
    probe.Type = QStringLiteral("TRV3D");
    probe.Connection = QStringLiteral("RANDOM");
    probe.Active = true;
    probe.Name = QStringLiteral("Areal 1");
    probe.Alarm1 = 1e6f;
    probe.Alarm2 = 2e6f;
    probe.Alarm3 = 3e6f;
    probe.NormalPeriod = 0;  // a record in every cycle
    st.cycle.DataPeriod = 2;
    MainTick tick(st, [&](int first) { RunDataCycle(st, first); }, nullptr);
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { tick.Tick(); });
    QStringList failuresShown;  // what the status bar said of the share, once for each change
    bool netOnShown = false;
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, [&] {
        const QString line = st.status.PanelText(1);
        if (line.contains(QStringLiteral("neodpovídá")) && !failuresShown.contains(line)) failuresShown << line;
        // Both panels show until the first copy tells which one holds.
        netOnShown = netOnShown || (st.status.PanelVisible(5) && !st.status.PanelVisible(6));
        if (netOnShown && st.status.PanelVisible(6) && !failuresShown.contains("NET OFF")) failuresShown << "NET OFF";
    });
    ShareThatSlowsMidCopy slowing(share);
    ticking.start(50);
    looking.start(50);

    WaitSeconds(st, 3);  // the first copy under way, its pieces grown on the fast share
    const qint64 recorded = LastRecord(own).value_or(0);
    // The copy waiting for the slowed share rests; three times the slow spell at most.
    const auto runStation = [&](int ms) { WaitSeconds(st, ms / 1000.0); };
    WaitPatiently([&] { return slowing.FastAgain(); }, int(3 * ShareThatSlowsMidCopy::SlowMs), runStation, 200);
    ASSERT_TRUE(slowing.Slowed() && slowing.FastAgain()) << "the share did not slow for the limit";
    EXPECT_GT(slowing.MovedWhileSlow(), 0);
    const QString shared = archivefiles::DbFile(share.Backing(), 1, year);
    WaitWhileTheShareMoves(share, [&] { return LastRecord(shared).value_or(0) >= recorded; },
                           [&] { WaitSeconds(st, 0.2); });
    ticking.stop();
    looking.stop();
    EXPECT_GE(LastRecord(shared).value_or(0), recorded);
    EXPECT_TRUE(netOnShown);
    EXPECT_EQ(failuresShown, QStringList());
    EXPECT_FALSE(s.Banner(PublishingFailed));
}

// The cycle on a share that takes 3 s for every create, write and rename: each cycle waits a
// quarter of its period for didu.akt, which the share replaces every ten seconds or so; the
// share answers, so "NET ON" shows and no banner for longer than the limit, and the share
// goes on replacing didu.akt as fast as it moves, however busy the machine. Once the share
// hangs, "NET OFF" and the banner come after it moved nothing for the limit.
TEST(SlowShare, TheCyclesCurrentDataIsJudgedByTheSharesProgressNotByTheClock) {
    constexpr int OperationMs = 3000;
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(OperationMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    StationOnShare s(share.Path());
    Station& st = *s.station;
    st.cycle.DataPeriod = 2;
    MainTick tick(st, [&](int first) { RunDataCycle(st, first); }, nullptr);
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { tick.Tick(); });
    QSet<QByteArray> shared;  // the contents the share's didu.akt had
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, [&] { shared << ReadAll(share.Backing() + "/didu.akt"); });
    ticking.start(50);
    looking.start(200);
    constexpr double PastTheLimitSeconds = (ForeignFolderStallLimitMs + 6000) / 1000.0;

    // Past the limit, and until the share replaced didu.akt twice (with what stood before, three
    // contents): each replacement takes the share's own time, which a busy machine stretches.
    WaitSeconds(st, PastTheLimitSeconds);
    EXPECT_TRUE(WaitWhileTheShareMoves(share, [&] { return shared.size() >= 3; }, [&] { WaitSeconds(st, 0.2); }))
        << "the share did not keep replacing didu.akt";
    EXPECT_FALSE(s.Banner(PublishingFailed));
    EXPECT_TRUE(st.status.PanelVisible(5));   // "NET ON"
    EXPECT_FALSE(st.status.PanelVisible(6));  // "NET OFF"

    // Within the share's own watchdog, which would free the hang.
    share.Hang();
    WaitSeconds(st, PastTheLimitSeconds);
    WaitPatiently([&] { return s.Banner(PublishingFailed); }, 20000, [&](int ms) { WaitSeconds(st, ms / 1000.0); },
                  200);
    EXPECT_FALSE(share.Expired());
    EXPECT_TRUE(s.Banner(PublishingFailed));
    EXPECT_FALSE(st.status.PanelVisible(5));
    EXPECT_TRUE(st.status.PanelVisible(6));
    ticking.stop();
    share.SetDelayMs(0);
    share.Release();
}

}  // namespace slowshare
