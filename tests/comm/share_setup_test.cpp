#include "comm/ShareSetup.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ArchiveAppend.h"
#include "archive/CopyFileWithStatus.h"
#include "archive/FileCopy.h"
#include "cycle/DataCycle.h"
#include "shell/ShutdownRoads.h"
#include "support/HangingShare.h"
#include "support/PatientWait.h"
#include "support/QStringPrinter.h"
#include "support/TempStation.h"
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// A folder "NET" must refuse, typed into the box or chosen in the folder dialog.
struct RefusedFolder {
    QString folder;
    bool typed;
};

struct ShareSetupTest : ::testing::Test {
    void SetUp() override {
        ts.WriteFile("DIDU.CFG", "TRV3D\r\n");
        ts.WriteFile("DIDU.AKT", "13.12.2026 00:00:00MMM\r\n");
        ASSERT_TRUE(QDir(ts.dir.path()).mkpath("DATABASE/2026"));
        ts.WriteFile("DATABASE/2026/S01_2026.MDB", "records");
        ASSERT_TRUE(work.isValid());
        share = work.filePath("Share");
    }
    Station& st() { return *ts.station; }
    // The setting a refused "NET" must leave as it was, in the file and in the station.
    void StoreKeptSetting() {
        ts.WriteFile("CESTY.CFG", "/kept\r\n 0 \r\n");
        st().archive.SharePath = "/kept";
        st().archive.ShareEnabled[0] = 0;
        st().status.SetPanelText(1, QString());
    }
    void ExpectKeptSetting() {
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), "/kept\r\n 0 \r\n");
        EXPECT_EQ(st().archive.SharePath, "/kept");
        EXPECT_EQ(st().archive.ShareEnabled[0], 0);
        EXPECT_EQ(st().status.PanelText(1), QString());  // no "copied" report
    }
    QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file under a folder, relative to it.
    static QStringList FilesUnder(const QString& folder) {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();)
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // Whether the operator was told a folder does not answer.
    bool ToldNotAnswering() const {
        for (const auto& told : ts.prompt.told)
            if (told.text.contains(QStringLiteral("neodpovídá"))) return true;
        return false;
    }
    // A station of the test's folder on time that passes (the cycle's own wait ends on it),
    // publishing into `former` at a period of 1 s.
    std::unique_ptr<Station> StationPublishingInto(const QString& former) {
        auto station = std::make_unique<Station>(ts.dir.path(), passing, ts.prompt);
        station->cycle.DataPeriod = 1;
        station->archive.SharePath = station->archive.SharePathCopy = former;
        station->archive.ShareEnabled[0] = 1;
        return station;
    }
    TempStation ts;
    QTemporaryDir work;
    QString share;
    SystemClock passing;
};

// How "NET" leaves the share the station publishes into.
struct LeavingCase {
    const char* what;
    bool intoAnother;  // else the same folder, publishing switched off
};
constexpr LeavingCase LeavingCases[] = {{"into another folder", true}, {"switching sharing off", false}};

// The threads of this process once those that were ending have ended (while more than
// `expected` are there, until the test's processes rested a few seconds: PatientWait).
int ThreadsSettledAt(int expected) {
    const auto now = [] { return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); };
    WaitPatiently([&] { return now() <= expected; }, 5000, {}, 20);
    return now();
}

}  // namespace

TEST_F(ShareSetupTest, LoadShowsTheFolderAsStored) {
    ts.WriteFile("CESTY.CFG", "/mnt/Server/Sdilena\r\n 1 \r\n");
    const sharesetup::ShareForm form = sharesetup::Load(st());
    EXPECT_EQ(form.folder, "/mnt/Server/Sdilena");  // folder names are case-sensitive here
    EXPECT_TRUE(form.publish);
}

// Typed and chosen folders, publishing on: the first copy, the panels and "CESTY.CFG".
TEST_F(ShareSetupTest, NetPublishesIntoTheTypedOrChosenFolder) {
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "chosen");
        QDir(share).removeRecursively();
        st().archive.ShareDatabasePath = "/old/DATABASE";
        sharesetup::ShareForm form{typed ? share + "/" : QString(), true};
        if (!typed) ts.prompt.files.push_back(share);
        st().cycle.CyclePaused = false;
        ASSERT_TRUE(sharesetup::Net(st(), form));
        EXPECT_EQ(form.folder, typed ? share + "/" : share);
        EXPECT_EQ(Read(share + "/didu.cfg"), "TRV3D\r\n");
        EXPECT_EQ(Read(share + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
        EXPECT_EQ(Read(share + "/DATABASE/2026/S01_2026.MDB"), "records");
        EXPECT_EQ(st().archive.ShareDatabasePath, share + "/DATABASE");  // on both roads
        EXPECT_EQ(st().status.PanelText(1), "Archiv je nakopírován do adresáře " + share + "/DATABASE");
        EXPECT_EQ(st().archive.ShareEnabled[0], 1);
        EXPECT_FALSE(st().cycle.CyclePaused);
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), (typed ? share + "/" : share).toUtf8() + "\r\n 1 \r\n");
        if (!typed) EXPECT_EQ(ts.prompt.asked.last(), "Varování|Vybraný adresář : " + share);
        if (!typed) EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Information);
    }
}

// "NET" publishes the station's own archive: nothing of a folder or file elsewhere that a link in
// place of DATABASE or of a database names.
TEST_F(ShareSetupTest, NetPublishesNothingThroughALinkInTheArchive) {
    const struct {
        const char* name;
        QString at;
        bool toAFolder;
    } cases[] = {
        {"a link in place of DATABASE", "DATABASE", true},
        {"a link at a database's name", "DATABASE/2026/S02_2026.MDB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(share).removeRecursively();
        QTemporaryDir outside;
        ASSERT_TRUE(QDir(outside.path()).mkpath("2025") && QDir(ts.dir.path()).mkpath("DATABASE/2026"));
        ts.WriteFile("DATABASE/2026/S01_2026.MDB", "records");
        QFile elsewhere(outside.filePath("2025/S09_2025.MDB"));
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write("elsewhere") == 9);
        elsewhere.close();
        const QString link = ts.File(c.at);
        if (c.toAFolder) ASSERT_TRUE(QDir(link).removeRecursively());
        ASSERT_TRUE(QFile::link(c.toAFolder ? outside.path() : elsewhere.fileName(), link));
        sharesetup::ShareForm form{share, true};
        sharesetup::Net(st(), form);
        const QStringList published = FilesUnder(share + "/DATABASE");
        for (const QString& file : published) EXPECT_NE(Read(share + "/DATABASE/" + file), "elsewhere") << file.toStdString();
        EXPECT_EQ(FilesUnder(outside.path()), QStringList{"2025/S09_2025.MDB"});
        QFile::remove(link);
    }
}

TEST_F(ShareSetupTest, FailedCurrentDataCopyOnEachRoad) {
    QFile::remove(ts.File("DIDU.AKT"));
    sharesetup::ShareForm typed{share, true};
    ASSERT_TRUE(sharesetup::Net(st(), typed));
    EXPECT_TRUE(st().status.WarningHistory().contains(
        QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !")));
    EXPECT_EQ(st().archive.ShareEnabled[0], 1);

    ts.prompt.files.push_back(share);
    sharesetup::ShareForm chosen{QString(), true};
    ASSERT_TRUE(sharesetup::Net(st(), chosen));
    EXPECT_EQ(st().archive.ShareEnabled[0], 0);  // publishing switched off
    EXPECT_TRUE(ts.ReadFile("CESTY.CFG").endsWith("\r\n 0 \r\n"));
}

// A slow share that works: 400 ms a file, where a cycle at a 1 s period waits 250 ms for its
// copy. "NET" waits for its copies to their end: on both roads publishing stays on, no copy
// is reported failed, and "CESTY.CFG" keeps the switch on.
TEST_F(ShareSetupTest, SlowShareThatWorksIsNoFailure) {
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "chosen");
        QDir(share).removeRecursively();
        SystemClock clock;  // the waits are measured on time that passes
        Station station(ts.dir.path(), clock, ts.prompt);
        station.cycle.DataPeriod = 1;
        station.shareCopier.UseWriter(SlowShareWriter(400));
        sharesetup::ShareForm form{typed ? share : QString(), true};
        if (!typed) ts.prompt.files.push_back(share);
        ASSERT_TRUE(sharesetup::Net(station, form));
        EXPECT_EQ(station.archive.ShareEnabled[0], 1);
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), share.toUtf8() + "\r\n 1 \r\n");
        EXPECT_TRUE(station.status.PanelVisible(5));  // "NET ON"
        EXPECT_FALSE(station.status.PanelVisible(6));
        for (const QString& warning : station.status.WarningHistory())
            EXPECT_FALSE(warning.contains("nelze kopírovat") || warning.startsWith("Nastala chyba"))
                << warning.toStdString();
        EXPECT_EQ(Read(share + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
        EXPECT_EQ(Read(share + "/DATABASE/2026/S01_2026.MDB"), "records");
    }
}

TEST_F(ShareSetupTest, UncheckedOnlyStoresAndThePauseFoundIsKept) {
    st().cycle.CyclePaused = true;  // the operator stopped the cycle
    st().status.SetPanelVisible(6, true);
    sharesetup::ShareForm form{share, false};
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_FALSE(QFileInfo::exists(share));
    EXPECT_FALSE(st().status.PanelVisible(6));
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), share.toUtf8() + "\r\n 0 \r\n");
    EXPECT_TRUE(st().cycle.CyclePaused);

    form.publish = true;
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_TRUE(st().cycle.CyclePaused);  // "NET" never resumes a stopped cycle
}

TEST_F(ShareSetupTest, NothingChosenStoresNothing) {
    ts.WriteFile("CESTY.CFG", "/kept\r\n 0 \r\n");
    sharesetup::ShareForm form{QStringLiteral("x"), true};  // one character: the choice opens
    EXPECT_FALSE(sharesetup::Net(st(), form));
    EXPECT_EQ(ts.prompt.asked.last(), "Varování|Error in setting of path to DIDU.CFG");
    EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Critical);
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), "/kept\r\n 0 \r\n");
}

// The station folder as the shared folder with publishing on: every copy into it would be a
// copy onto itself, failing in every cycle. Refused with a message however it is spelled;
// nothing stored, nothing copied, nothing of the station touched. Without publishing it is
// the station's own "not shared" setting, and is stored.
TEST_F(ShareSetupTest, StationFolderIsRefusedForPublishing) {
    const QString root = ts.dir.path();
    ASSERT_TRUE(QFile::link(root, work.filePath("station")));
    const QString otherCase = QFileInfo(root).path() + u'/' + QFileInfo(root).fileName().toUpper();
    ASSERT_NE(otherCase, root);
    ASSERT_FALSE(QFileInfo::exists(otherCase));
    const RefusedFolder cases[] = {
        {root, true},
        {root + "/", true},
        {root + "/DATABASE/..", true},
        {work.filePath("station"), true},  // through a link
        {work.filePath("station") + "/", true},
        {otherCase, true},  // a name not there as spelled is the one there in another case
        {root, false},
    };
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + (c.typed ? " typed" : " chosen"));
        StoreKeptSetting();
        sharesetup::ShareForm form{c.typed ? c.folder : QString(), true};
        if (!c.typed) ts.prompt.files.push_back(c.folder);
        EXPECT_FALSE(sharesetup::Net(st(), form));
        ASSERT_FALSE(ts.prompt.told.empty());
        EXPECT_EQ(ts.prompt.asked.last(), "Varování|Adresář " + c.folder + " je adresář stanice " + root +
                                              ", data do něj nelze kopírovat. Zvolte jiný adresář.");
        EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Exclamation);
        ExpectKeptSetting();
        EXPECT_FALSE(QFileInfo::exists(otherCase));
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{"CESTY.CFG", "DATABASE", "DIDU.AKT", "DIDU.CFG"}));
        EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "13.12.2026 00:00:00MMM\r\n");
        EXPECT_EQ(ts.ReadFile("DATABASE/2026/S01_2026.MDB"), "records");
    }
    sharesetup::ShareForm unshared{root, false};
    ASSERT_TRUE(sharesetup::Net(st(), unshared));
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), root.toUtf8() + "\r\n 0 \r\n");
}

// "CESTY.CFG" is in code page 1250: a folder named with a letter it has not would be stored
// with "?" in its place, and from the next start every copy would go nowhere. Refused with a
// message on both roads, publishing on or off; nothing stored, nothing made, nothing copied.
// Czech names are stored and read back as they are.
TEST_F(ShareSetupTest, FolderTheSettingsFileCannotHoldIsRefused) {
    const struct {
        QString folder;
        bool typed;
        bool publish;
        QString letters;  // the ones the message names
    } cases[] = {
        {work.filePath(QString::fromUtf8("Общий")), true, true, QString::fromUtf8("Общий")},
        {work.filePath(QString::fromUtf8("Data/Ωmega/")), true, false, QString::fromUtf8("Ω")},
        {work.filePath(QString::fromUtf8("Sdílená/Данные")), false, true, QString::fromUtf8("Даные")},  // each letter once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + (c.typed ? " typed" : " chosen"));
        StoreKeptSetting();
        sharesetup::ShareForm form{c.typed ? c.folder : QString(), c.publish};
        if (!c.typed) ts.prompt.files.push_back(c.folder);
        EXPECT_FALSE(sharesetup::Net(st(), form));
        ASSERT_FALSE(ts.prompt.told.empty());
        EXPECT_EQ(ts.prompt.asked.last(), "Varování|Adresář " + c.folder + QString::fromUtf8(" má v názvu znaky ") +
                                              c.letters +
                                              QString::fromUtf8(", které soubor CESTY.CFG nemůže uložit. "
                                                                "Zvolte jiný adresář."));
        EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Exclamation);
        ExpectKeptSetting();
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
    const QString czech = work.filePath(QString::fromUtf8("Sdílená data"));
    sharesetup::ShareForm form{czech, true};
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_EQ(Read(czech + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
    EXPECT_EQ(sharesetup::Load(st()).folder, czech);
}

// A share in the archive that would be copied into it: refused with a message, nothing
// stored, nothing copied, on both roads.
TEST_F(ShareSetupTest, ShareInsideTheArchiveIsRefused) {
    const QString archive = ts.File("DATABASE");
    ASSERT_TRUE(QDir().mkpath(work.filePath("link")));
    ASSERT_TRUE(QFile::link(archive, work.filePath("link/archive")));
    const RefusedFolder cases[] = {
        {archive, true},
        {archive + "/", true},
        {archive + "/2026", true},
        {archive + "/Klienti/Sdilena", true},  // not there yet
        {work.filePath("link/archive/Sdilena"), true},  // through a link
        {archive + "/2026", false},
    };
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + (c.typed ? " typed" : " chosen"));
        StoreKeptSetting();
        sharesetup::ShareForm form{c.typed ? c.folder : QString(), true};
        if (!c.typed) ts.prompt.files.push_back(c.folder);
        EXPECT_FALSE(sharesetup::Net(st(), form));
        EXPECT_EQ(ts.prompt.asked.last(),
                  "Varování|Adresář " + c.folder + " leží v archivu stanice " + archive +
                      ", archiv do něj nelze kopírovat. Zvolte jiný adresář.");
        ExpectKeptSetting();
        QStringList inArchive;
        for (QDirIterator it(archive, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            inArchive << QDir(archive).relativeFilePath(it.next());
        inArchive.sort();
        EXPECT_EQ(inArchive, (QStringList{"2026", "2026/S01_2026.MDB"}));
    }
    // Beside the archive, in the station folder, is no copy into itself.
    sharesetup::ShareForm beside{ts.File("Klienti"), true};
    ASSERT_TRUE(sharesetup::Net(st(), beside));
    EXPECT_EQ(Read(ts.File("Klienti/DATABASE/2026/S01_2026.MDB")), "records");
}

// "NET" copies the archive while the share copier's thread copies the same database after a
// cycle. One writer at a time per shared file: neither removes the other's copy in the
// making, neither fails, and no copy in the making is left behind.
TEST_F(ShareSetupTest, NetAndTheShareCopierNeverWriteOneSharedFileAtOnce) {
    // Each press and each batch flushes its copy to the disk, which a busy disk makes slow:
    // fifty presses overlap the copier's batches enough and stay far within the time limit.
    constexpr int NetPresses = 50;
    const QString database = ts.File("DATABASE/2026/S01_2026.MDB");
    // The cycle names the copy after the folder as typed, here with a trailing slash;
    // "NET" after the folder without it.
    const QString shared = share + "//DATABASE/2026/S01_2026.MDB";
    ShareCopier& copier = st().shareCopier;
    ASSERT_TRUE(QDir().mkpath(share + "/DATABASE/2026"));  // as a cycle's copy finds it
    std::atomic<bool> pressing{true};
    // The cycles' batches, one after another for as long as the operator presses "NET".
    std::thread cycles([&] {
        while (pressing) {
            copier.Queue(share + "/", database, shared);
            copier.StartBatch();
            std::this_thread::yield();
        }
    });
    for (int press = 0; press < NetPresses; ++press) {
        sharesetup::ShareForm form{share + "/", true};
        ASSERT_TRUE(sharesetup::Net(st(), form));
    }
    pressing = false;
    cycles.join();
    ASSERT_TRUE(copier.WaitIdle(30000));
    QStringList failures;
    int copies = 0;
    for (const ShareCopier::Result& result : copier.TakeResults()) {
        ++copies;
        if (!result.copied) failures << result.error;
    }
    EXPECT_GT(copies, 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << copies
                                    << " copies failed, the first: " << failures.value(0).toStdString();
    EXPECT_EQ(QDir(share + "/DATABASE/2026").entryList(QDir::Files | QDir::Hidden), QStringList{"S01_2026.MDB"});
    EXPECT_EQ(Read(shared), "records");
}

// A client station reads the shared databases while "NET" copies the archive over an
// earlier copy: every database it opens is whole, and one it held open stays the old one.
TEST_F(ShareSetupTest, ClientReadingDuringTheCopyFindsEveryDatabaseWhole) {
    using namespace archivetest;
    constexpr int Databases = 3;
    constexpr int Rows = 15000;
    const auto records = [](int count) {
        std::vector<StoredRecord> rows(std::size_t(count), StoredRecord{});
        for (int i = 0; i < count; ++i) {
            rows[std::size_t(i)].time = At(2026, 1, 1, 0, 0).addSecs(60LL * i);
            rows[std::size_t(i)].count = i;
        }
        return rows;
    };
    QStringList names;
    for (int slot = 1; slot <= Databases; ++slot) {
        const QString name = QStringLiteral("DATABASE/2026/S%1_2026.MDB").arg(slot, 2, 10, QLatin1Char('0'));
        names << name;
        QFile::remove(ts.File(name));
        StoreRecords(ts.File(name), records(Rows));
        StoreRecords(share + "/" + name, records(100));  // the clients' earlier copy
    }
    const QString held = share + "/" + names.first();
    const QByteArray heldBefore = Read(held);
    QFile heldOpen(held);
    ASSERT_TRUE(heldOpen.open(QIODevice::ReadOnly));
    const QByteArray heldHead = heldOpen.read(4096);

    std::atomic<bool> copying{true};
    std::atomic<int> reads{0};
    std::mutex failuresLock;
    QStringList failures;
    std::thread client([&] {
        while (copying) {
            for (const QString& name : names) {
                ArchiveDatabase db;
                QString failure;
                if (!db.Open(share + "/" + name, ArchiveDatabase::Access::ReadOnly)) {
                    failure = db.LastError();
                } else if (const QString integrity = db.IntegrityCheck(); integrity != "ok") {
                    failure = integrity;
                } else {
                    QSqlQuery count = db.NewQuery();
                    if (!db.Select(count, "SELECT COUNT(*) FROM S_zaznam") || !count.next())
                        failure = db.LastError();
                }
                ++reads;
                if (failure.isEmpty()) continue;
                std::lock_guard<std::mutex> lock(failuresLock);
                failures << name + ": " + failure;
            }
        }
    });
    for (int round = 0; round < 2; ++round) {
        sharesetup::ShareForm form{share, true};
        ASSERT_TRUE(sharesetup::Net(st(), form));
    }
    copying = false;
    client.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(failures, QStringList()) << failures.size();
    EXPECT_EQ(heldHead + heldOpen.readAll(), heldBefore);
    for (const QString& name : names) EXPECT_EQ(ReadRows(share + "/" + name).size(), std::size_t(Rows));
}

// The share the station publishes into stops answering, with the last cycle's current data and
// a database hanging there. "NET" into another folder takes it and copies there without waiting
// for the former share, as "NET" switching sharing off stores at once. What waited for the
// former share is dropped: once it answers again, nothing more is written into it.
TEST_F(ShareSetupTest, NetLeavesAShareThatHangs) {
    for (const LeavingCase& c : LeavingCases) {
        SCOPED_TRACE(c.what);
        QDir(share).removeRecursively();
        QTemporaryDir former;
        ASSERT_TRUE(QDir().mkpath(former.filePath("DATABASE/2026")));
        const std::unique_ptr<Station> publishing = StationPublishingInto(former.path());
        Station& station = *publishing;
        HangingShare hung([&](const QString& destination) { return destination.startsWith(former.path()); });
        station.shareCopier.UseWriter(hung.Writer());
        std::int32_t result = 1;
        CopyFileWithStatus(station, ts.File("DIDU.AKT"), former.filePath("didu.akt"), result, 0);
        EXPECT_EQ(result, 1);  // not yet silent for the limit
        NoteSharedCopy(station, ts.File("DATABASE/2026/S01_2026.MDB"), 2026);
        PublishArchiveCopies(station);
        ASSERT_TRUE(hung.WaitHanging(2));
        ts.prompt.told.clear();

        sharesetup::ShareForm form{c.intoAnother ? share : former.path(), c.intoAnother};
        bool taken = false;
        // The test's processes' rest meanwhile (RestWatch): a busy machine never counts, and a
        // "NET" waiting for the hung writes rests until the share's watchdog lets them go.
        const qint64 restedMs = RestWhile([&] { taken = sharesetup::Net(station, form); });
        ASSERT_TRUE(taken);
        EXPECT_LT(restedMs, 5000) << "\"NET\" waited for the former share";
        EXPECT_EQ(hung.Hanging(), 2) << "\"NET\" waited until the former share answered";
        EXPECT_FALSE(ToldNotAnswering());
        if (c.intoAnother) {
            EXPECT_EQ(ts.ReadFile("CESTY.CFG"), share.toUtf8() + "\r\n 1 \r\n");
            EXPECT_EQ(Read(share + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
            EXPECT_EQ(Read(share + "/DATABASE/2026/S01_2026.MDB"), "records");
        } else {
            EXPECT_EQ(ts.ReadFile("CESTY.CFG"), former.path().toUtf8() + "\r\n 0 \r\n");
        }
        const int finishedBefore = hung.Finished();  // the copies into the folder taken
        hung.Release();
        ASSERT_TRUE(hung.WaitFinished(finishedBefore + 2));
        EXPECT_FALSE(hung.Expired());
        EXPECT_EQ(FilesUnder(former.path()), QStringList()) << "written into the share left";
    }
}

// A writer and the station's clock in step: the writer moves a piece, then waits until the
// clock has gone on by a step, so that the station sees the piece before any time passes and
// a writer thread held back by the machine's load never looks like a share that stopped.
class PiecesInStep {
public:
    static constexpr qint64 StepMs = 1000;
    // On the writer's thread: a piece moved; returns once the clock went on by a step.
    void Moved(const filecopy::ChunkWritten& written) {
        written();
        std::unique_lock<std::mutex> lock(mutex_);
        const int piece = ++moved_;
        // Bounded by the test's processes' own time, so that a test that went wrong still ends.
        WaitPatientlyOn(advanced_, lock, [&] { return stepped_ >= piece; }, 60000);
    }
    // On the window's thread, between events: the clock goes on by a step only after a piece.
    void Step(ManualClock& clock) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stepped_ >= moved_) return;
            ++stepped_;
        }
        clock.Advance(StepMs);
        advanced_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable advanced_;
    int moved_ = 0;
    int stepped_ = 0;
};

// A share that works slowly: one database takes long beyond the stall limit on the station's
// clock but moves all along, and another cannot be written (a folder stands under its name).
// "NET" waits for the slow one while it moves, goes on after the one that failed, copies the
// rest, and names no folder as not answering.
TEST_F(ShareSetupTest, NetWaitsForASlowFileWhileItMovesAndGoesOnAfterOneThatFailed) {
    constexpr int Pieces = 100;  // with a step each, five times the stall limit
    ts.WriteFile("DATABASE/2026/S02_2026.MDB", "slow");
    ts.WriteFile("DATABASE/2026/S03_2026.MDB", "fails");
    ts.WriteFile("DATABASE/2026/S04_2026.MDB", "after");
    ASSERT_TRUE(QDir().mkpath(share + "/DATABASE/2026/S03_2026.MDB"));
    const auto inStep = std::make_shared<PiecesInStep>();
    st().shareCopier.UseWriter([inStep](int from, const QString& to, const filecopy::ChunkWritten& written, QString* error) {
        if (to.endsWith("S02_2026.MDB"))
            for (int piece = 0; piece < Pieces; ++piece) inStep->Moved(written);
        return filecopy::WriteReplacing(from, to, written, error);
    });
    QTimer running;
    QObject::connect(&running, &QTimer::timeout, [&] { inStep->Step(ts.clock); });
    running.start(1);
    const qint64 started = ts.clock.MonotonicMs();
    sharesetup::ShareForm form{share, true};
    ASSERT_TRUE(sharesetup::Net(st(), form));
    running.stop();
    EXPECT_GE(ts.clock.MonotonicMs() - started, Pieces * PiecesInStep::StepMs) << "the slow file took no time";
    EXPECT_FALSE(ToldNotAnswering()) << ts.prompt.told.back().text.toStdString();
    for (const char* name : {"S01_2026.MDB", "S02_2026.MDB", "S04_2026.MDB"})
        EXPECT_EQ(Read(share + "/DATABASE/2026/" + name), ts.ReadFile(QStringLiteral("DATABASE/2026/") + name)) << name;
    EXPECT_TRUE(QFileInfo(share + "/DATABASE/2026/S03_2026.MDB").isDir());
    EXPECT_EQ(st().archive.ShareEnabled[0], 1);
}

// Stopped while "NET" copies the archive into a share that is slow with databases: the end's
// "OFF" never waits behind a database, and reaches the share while the database still hangs.
// The share answers again once "OFF" is there, so that the end, which waits for a copy it cut
// as long as a piece may take on a slow share, gets the database's copy back at once.
TEST_F(ShareSetupTest, TheEndsOffDuringNetGoesAheadOfTheArchiveCopy) {
    HangingShare hung([](const QString& destination) { return destination.contains("/DATABASE/"); });
    st().shareCopier.UseWriter(hung.Writer());
    std::atomic<bool> offWhileDatabaseHung{false};
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (hung.Hanging() == 0) return;
        stop.stop();
        const auto off = [&] { return Read(share + "/didu.akt").endsWith("\r\nOFF\r\n"); };
        std::jthread answering([&] {
            while (!off() && !hung.Expired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            offWhileDatabaseHung = off() && hung.Hanging() > 0;
            hung.Release();
        });
        ExitWindows windows;
        EXPECT_TRUE(RunExitRoad(st(), ExitRoad::Unload, windows, /*ask=*/false));
    });
    stop.start(1);
    sharesetup::ShareForm form{share, true};
    sharesetup::Net(st(), form);
    stop.stop();
    EXPECT_TRUE(offWhileDatabaseHung);
    EXPECT_EQ(st().archive.ExitCopyResult, 1);
    EXPECT_FALSE(hung.Expired());
    hung.Release();
}

// The share the station publishes into hangs (its server went away), and the operator goes
// back and forth: "NET" into it, then "NET" into a folder that answers, three times. The share
// that hangs holds the threads of its own lanes and no more: going back to it takes back the
// threads still hanging there instead of leaving one more each time.
TEST_F(ShareSetupTest, GoingBackToAShareThatHangsHoldsNoMoreThanItsLanes) {
    QTemporaryDir hungFolder;
    const QString hungShare = hungFolder.path();
    HangingShare hung([&](const QString& destination) { return destination.startsWith(hungShare); });
    st().shareCopier.UseWriter(hung.Writer());
    // The station's time runs 200 times as fast as the real one only during "NET" into the share
    // that hangs, and only while a write hangs there: a copy into the folder that answers, held
    // back by the machine's load, never looks like a share that stopped.
    QTimer running;
    QObject::connect(&running, &QTimer::timeout, [&] {
        if (hung.Hanging() > 0) ts.clock.Advance(200);
    });
    std::vector<int> threads;  // after each round trip
    for (int round = 0; round < 3; ++round) {
        sharesetup::ShareForm into{hungShare, true};
        running.start(1);
        ASSERT_TRUE(sharesetup::Net(st(), into));
        running.stop();
        sharesetup::ShareForm away{share, true};
        ASSERT_TRUE(sharesetup::Net(st(), away));
        threads.push_back(ThreadsSettledAt(threads.empty() ? std::numeric_limits<int>::max() : threads.front()));
    }
    EXPECT_EQ(threads[1], threads[0]);
    EXPECT_EQ(threads[2], threads[0]);
    EXPECT_EQ(Read(share + "/DATABASE/2026/S01_2026.MDB"), "records");  // the folder that answers got its copy
    EXPECT_FALSE(hung.Expired());

    // The share answers again: "NET" into it is served by the lanes it took back.
    hung.Release();
    sharesetup::ShareForm back{hungShare, true};
    ASSERT_TRUE(sharesetup::Net(st(), back));
    EXPECT_EQ(Read(hungShare + "/DATABASE/2026/S01_2026.MDB"), "records");
    EXPECT_EQ(Read(hungShare + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
    EXPECT_TRUE(st().status.PanelVisible(5));  // "NET ON"
}

// The cycle waits for its current data in the share, which hangs, and meanwhile the operator
// presses "NET". That "NET" has the last word on the status bar: once the cycle goes on, its
// copy into the share left tells nothing, so after a "NET" into a folder that answers "NET ON"
// stays with no failure banner after it, and after "NET" switching sharing off neither "NET ON"
// nor "NET OFF". Asking after that copy never takes the share's lane back: once the share
// answers again, the copy is cut and nothing reaches the share left.
TEST_F(ShareSetupTest, NetPressedWhileTheCycleWaitsHasTheLastWord) {
    for (const LeavingCase& c : LeavingCases) {
        SCOPED_TRACE(c.what);
        QDir(share).removeRecursively();
        QTemporaryDir former;
        const std::unique_ptr<Station> publishing = StationPublishingInto(former.path());
        Station& station = *publishing;
        station.status.SetPanelVisible(5, false);  // as the start-up leaves them
        station.status.SetPanelVisible(6, false);
        HangingShare hung([&](const QString& destination) { return destination.startsWith(former.path()); });
        station.shareCopier.UseWriter(hung.Writer());
        bool pressed = false;
        qsizetype warningsAfterNet = 0;
        QTimer press;  // "NET" once the cycle's current data hangs in the share
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (pressed || hung.Hanging() == 0) return;
            pressed = true;
            sharesetup::ShareForm form{c.intoAnother ? share : former.path(), c.intoAnother};
            EXPECT_TRUE(sharesetup::Net(station, form));
            warningsAfterNet = station.status.WarningHistory().size();
        });
        press.start(1);
        int first = 0;
        RunDataCycle(station, first);
        press.stop();
        ASSERT_TRUE(pressed) << "the cycle did not wait for the share";
        EXPECT_FALSE(station.status.PanelVisible(6)) << "\"NET OFF\" after the cycle";
        EXPECT_EQ(station.status.PanelVisible(5), c.intoAnother) << "\"NET ON\" after the cycle";
        EXPECT_EQ(station.status.WarningHistory().mid(warningsAfterNet), QStringList());
        const int finishedBefore = hung.Finished(), hanging = hung.Hanging();
        hung.Release();
        ASSERT_TRUE(hung.WaitFinished(finishedBefore + hanging));
        EXPECT_EQ(FilesUnder(former.path()), QStringList()) << "written into the share left";
    }
}
