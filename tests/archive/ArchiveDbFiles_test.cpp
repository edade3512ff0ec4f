#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/InADatabasesWay.h"
#include "support/QStringPrinter.h"
#include <cstdio>
#include <gtest/gtest.h>

using namespace archivetest;

namespace {
const QStringList FullColumns = {"ID_Z", "Cas_Zaznam", "Pocet_Imp", "Cas_mereni", "T", "H", "Tint"};

TEST(ArchiveDbFiles, NamesFollowSlotAndYear) {
    EXPECT_EQ(archivefiles::DbFile("/st", 5, 2024), "/st/DATABASE/2024/S05_2024.MDB");
    EXPECT_EQ(archivefiles::LegacyDbFile("/st", 5, 2024), "/st/DATABASE/2024/S_05_2024.MDB");
    EXPECT_EQ(archivefiles::DbFile("/st", 64, 987), "/st/DATABASE/0987/S64_0987.MDB");
}

TEST(ArchiveDbFiles, CreateMakesTheFullTableAndNeverOverwrites) {
    TempStation ts;
    const QString path = ts.File("a.MDB");
    ASSERT_TRUE(CreateArchiveDb(*ts.station, 0, path));
    EXPECT_EQ(ColumnsOf(path), FullColumns);
    EXPECT_TRUE(ReadRows(path).empty());
    EXPECT_TRUE(ts.prompt.asked.isEmpty());
    EXPECT_TRUE(QDir(ts.dir.path()).entryList({"*.new*"}, QDir::Files).isEmpty());

    WriteBytes(path, "not a database at all");
    EXPECT_FALSE(CreateArchiveDb(*ts.station, 3, path));
    EXPECT_EQ(ReadBytes(path), QByteArray("not a database at all"));
    ASSERT_EQ(ts.prompt.asked.size(), 1);
    EXPECT_TRUE(ts.prompt.asked[0].contains("a.MDB"));
    EXPECT_EQ(ts.prompt.told.at(0).icon, Prompt::Icon::Critical);
}

TEST(ArchiveDbFiles, CharactersOfAUriInAFolderNameAreOnlyPartOfTheName) {
    // A folder of another station comes from the configuration; "?" or "#" in it must not
    // become options of the database engine (mode=memory would lose every record).
    TempStation ts;
    for (const char* folder : {"a?mode=memory", "b#x", "c%3Fmode=ro", "d e"}) {
        const QString path = ts.File(folder) + "/S01_2026.MDB";
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(CreateArchiveDb(*ts.station, 0, path)) << folder;
        {
            ArchiveDatabase db;
            ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite)) << folder;
            ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam) VALUES (?, ?)", {1, 2.0})) << folder;
        }
        EXPECT_EQ(ReadRows(path).size(), 1u) << folder;
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"*.MDB"}, QDir::Files), QStringList{"S01_2026.MDB"}) << folder;
    }
}

TEST(ArchiveDbFiles, UpgradeAddsMissingColumnsAndLeavesOthersAlone) {
    TempStation ts;
    const QString old = ts.File("old.MDB");
    WriteFourColumnDb(old);
    UpgradeArchiveDb(old);
    EXPECT_EQ(ColumnsOf(old), FullColumns);
    const QByteArray upgraded = ReadBytes(old);
    UpgradeArchiveDb(old);  // up to date: nothing changes
    EXPECT_EQ(ReadBytes(old), upgraded);

    UpgradeArchiveDb(ts.File("missing.MDB"));
    EXPECT_FALSE(QFile::exists(ts.File("missing.MDB")));

    const QString jet = ts.File("jet.MDB");
    WriteBytes(jet, JetHeaderBytes());
    UpgradeArchiveDb(jet);
    EXPECT_EQ(ReadBytes(jet), JetHeaderBytes());
}

TEST(ArchiveDbFiles, FirstStartOfAYearCreatesAllDatabases) {
    TempStation ts;
    EXPECT_EQ(EnsureYearDatabases(*ts.station, 2026), "");
    EXPECT_TRUE(QFileInfo(ts.File("EXPORT")).isDir());
    for (int slot : {1, 17, 64}) EXPECT_EQ(ColumnsOf(archivefiles::DbFile(ts.dir.path(), slot, 2026)), FullColumns);
    EXPECT_EQ(QDir(ts.File("DATABASE/2026")).entryList(QDir::Files).size(), 64);
    EXPECT_TRUE(ts.prompt.asked.isEmpty());
}

TEST(ArchiveDbFiles, LaterStartCreatesMissingUpgradesOldAndSparesJetFiles) {
    TempStation ts;
    const QString root = ts.dir.path();
    WriteFourColumnDb(archivefiles::DbFile(root, 3, 2026));
    WriteFourColumnDb(archivefiles::DbFile(root, 3, 2025));  // a past year keeps its columns
    WriteBytes(archivefiles::DbFile(root, 9, 2026), JetHeaderBytes());

    const QString banner = EnsureYearDatabases(*ts.station, 2026);
    EXPECT_TRUE(banner.contains("S09_2026.MDB")) << banner.toStdString();
    EXPECT_EQ(ReadBytes(archivefiles::DbFile(root, 9, 2026)), JetHeaderBytes());
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 3, 2026)), FullColumns);
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 3, 2025)).size(), 4);
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 4, 2026)), FullColumns);
    EXPECT_TRUE(ts.prompt.asked.isEmpty());
}

// Every start upgrades the year's 64 files: a file that has the columns, in whatever letter
// case, is left alone and nothing is written to the standard error, while an old file among them
// gets the columns it lacks.
TEST(ArchiveDbFiles, AStartUpgradesOnlyWhatIsMissingAndWritesNothingForGoodFiles) {
    TempStation ts;
    const QString root = ts.dir.path();
    ASSERT_EQ(EnsureYearDatabases(*ts.station, 2026), "");
    const QString respelt = archivefiles::DbFile(root, 7, 2026);
    ExecOn(respelt, {"ALTER TABLE S_zaznam RENAME COLUMN T TO t", "ALTER TABLE S_zaznam RENAME COLUMN Tint TO TINT"});
    QFile::remove(archivefiles::DbFile(root, 3, 2026));
    WriteFourColumnDb(archivefiles::DbFile(root, 3, 2026));
    const QByteArray respeltBytes = ReadBytes(respelt);

    testing::internal::CaptureStderr();
    const QString banner = EnsureYearDatabases(*ts.station, 2026);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(banner, "");
    EXPECT_EQ(written, "");
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 3, 2026)), FullColumns);
    EXPECT_EQ(ReadBytes(respelt), respeltBytes);
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 17, 2026)), FullColumns);
}

TEST(ArchiveDbFiles, UnwritableDatabaseFolderGivesOneMessage) {
    TempStation ts;
    WriteBytes(ts.File("DATABASE"), "a file where the folder belongs");
    const QString banner = EnsureYearDatabases(*ts.station, 2026);
    EXPECT_TRUE(banner.contains("DATABASE")) << banner.toStdString();
    EXPECT_TRUE(ts.prompt.asked.isEmpty());  // not one message box per slot
}

// Whatever stands at a database's name or at its journal's name at a start, or a link in place of
// DATABASE or of the year's folder: the start names it in its banner, opens nothing there and
// goes through no link (what stands there stays, nothing outside is made or written), shows no
// box, and goes on with the other databases. A database whose journal's name is taken is left
// as it was.
TEST(ArchiveDbFiles, AStartNamesWhatStandsInADatabasesWayAndOpensNothingThere) {
    const QString database = "DATABASE/2026/S05_2026.MDB";
    const struct {
        const char* name;
        QString at;
        InTheWay what;
        bool yearGoesOn;  // the year's other databases are made
    } cases[] = {
        {"a pipe at the database's name", database, InTheWay::NamedPipe, true},
        {"a device at the database's name", database, InTheWay::Device, true},
        {"a socket at the database's name", database, InTheWay::Socket, true},
        {"a folder at the database's name", database, InTheWay::Folder, true},
        {"a link at the database's name", database, InTheWay::LinkToAFileOutside, true},
        {"a pipe at its journal's name", database + "-journal", InTheWay::NamedPipe, true},
        {"a link at its journal's name", database + "-journal", InTheWay::LinkToAFileOutside, true},
        {"a folder at its log's name", database + "-wal", InTheWay::Folder, true},
        {"a link in place of DATABASE", "DATABASE", InTheWay::LinkToAFolderOutside, false},
        {"a link in place of the year's folder", "DATABASE/2026", InTheWay::LinkToAFolderOutside, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        ts.station->probes.ProbeSlotCount = 6;  // the slot in the way and one beside it
        const QString root = ts.dir.path();
        const QString db = archivefiles::DbFile(root, 5, 2026);
        const bool atAJournal = c.at.startsWith(database + "-");
        if (atAJournal) WriteFourColumnDb(db);
        const QByteArray dbBytes = ReadBytes(db);
        // A database of another station, which a link at a database's name would have upgraded.
        QByteArray outsideBytes = "kept\r\n";
        if (c.what == InTheWay::LinkToAFileOutside && !atAJournal) {
            WriteFourColumnDb(ts.File("elsewhere.MDB"));
            outsideBytes = ReadBytes(ts.File("elsewhere.MDB"));
        }
        StandingInTheWay standing(c.what, ts.File(c.at), outsideBytes);
        if (!standing.Made()) {
            std::printf("skipped: %s cannot be made here\n", c.name);
            continue;
        }

        const QString banner = standing.Run([&] { return EnsureYearDatabases(*ts.station, 2026); });
        EXPECT_TRUE(banner.contains(ts.File(c.at)) && banner.contains(QString::fromUtf8("není obyčejn"))) << banner.toStdString();
        EXPECT_EQ(ts.prompt.asked, QStringList());
        EXPECT_TRUE(standing.Untouched());
        if (atAJournal) EXPECT_EQ(ReadBytes(db), dbBytes) << "the database was upgraded past its journal's name";
        EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 6, 2026)), c.yearGoesOn ? FullColumns : QStringList());
    }
}

// Many things in the way of the year's databases at one start: the start names every one of them
// in its banner, not only the first, and makes the databases beside them.
TEST(ArchiveDbFiles, AStartNamesEveryThingInADatabasesWay) {
    const InTheWay kinds[] = {InTheWay::NamedPipe,          InTheWay::Device,        InTheWay::Socket,
                              InTheWay::Folder,             InTheWay::LinkToAFileOutside, InTheWay::LinkToNowhere};
    TempStation ts;
    ts.station->probes.ProbeSlotCount = 16;
    const QString root = ts.dir.path();
    std::vector<std::unique_ptr<StandingInTheWay>> standing;
    QStringList named;
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        // At a database's name, and at another's journal's name.
        for (const QString& at : {archivefiles::DbFile(root, int(2 * k + 2), 2026),
                                  archivefiles::DbFile(root, int(2 * k + 3), 2026) + "-journal"}) {
            auto made = std::make_unique<StandingInTheWay>(kinds[k], at);
            if (!made->Made()) continue;  // cannot be made here
            standing.push_back(std::move(made));
            named << at;
        }
    }
    ASSERT_GE(named.size(), 8);
    const QString banner = EnsureYearDatabases(*ts.station, 2026);
    for (const QString& at : named) EXPECT_TRUE(banner.contains(at)) << at.toStdString() << " in " << banner.toStdString();
    for (const auto& thing : standing) EXPECT_TRUE(thing->Untouched());
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 1, 2026)), FullColumns);
    EXPECT_EQ(ColumnsOf(archivefiles::DbFile(root, 16, 2026)), FullColumns);
}

TEST(ArchiveDbFiles, RenameMovesTheLegacyFileOnly) {
    TempStation ts;
    WriteBytes(ts.File("old"), "x");
    QString error;
    EXPECT_TRUE(archivefiles::RenameFile(ts.File("new"), ts.File("old"), &error));
    EXPECT_EQ(ReadBytes(ts.File("new")), "x");
    WriteBytes(ts.File("old"), "y");
    EXPECT_FALSE(archivefiles::RenameFile(ts.File("new"), ts.File("old"), &error));
    EXPECT_EQ(ReadBytes(ts.File("new")), "x");
    EXPECT_FALSE(archivefiles::RenameFile(ts.File("new2"), ts.File("none"), &error));
}
}  // namespace
