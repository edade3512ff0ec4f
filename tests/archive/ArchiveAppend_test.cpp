/*
 * Tests of AppendArchiveRecord and ArchiveAppendBatch. Both store the station's current record,
 * the ArchiveState fields set by Record, into a database for each slot and year under DATABASE in
 * a temporary station folder. AppendTest makes probe 7 active, sets a data period of 10 and clears
 * the status panels and text. Each test then reads the outcome from the AppendResult, the rows
 * read back, panel 1's text and NetOff, which is panel 6 shown and panel 5 hidden. AppendShareTest
 * adds an enabled share in a second temporary folder, whose copies the share copier publishes. The
 * remaining tests build their own station.
 */
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveAppendBatch.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/InADatabasesWay.h"
#include "support/QStringPrinter.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace archivetest;

namespace {

class AppendTest : public ::testing::Test {
protected:
    // Slot 7 is the probe used throughout. Panel 6 hidden and panel 1 empty are the starting state
    // that NetOff and the text checks compare against.
    void SetUp() override {
        station().probes[7].Active = true;
        station().cycle.DataPeriod = 10;
        station().status.SetPanelVisible(5, false);
        station().status.SetPanelVisible(6, false);
        station().status.SetPanelText(1, "");
    }
    Station& station() { return *ts.station; }
    // The path the archive uses for a slot and year; for slot 7 and 2026 it is
    // DATABASE/2026/S07_2026.MDB under the station folder.
    QString Db(int slot, int year) { return archivefiles::DbFile(ts.dir.path(), slot, year); }
    // Sets the fields the append reads. Measuring time defaults to 60, temperature and humidity to
    // 0.
    void Record(const QDateTime& t, float value, qint32 measuring = 60, float temp = 0, float hum = 0) {
        ArchiveState& a = station().archive;
        a.RecordTime = t;
        a.RecordValue = value;
        a.RecordMeasuringTime = measuring;
        a.RecordT = temp;
        a.RecordH = hum;
    }
    bool NetOff() { return station().status.PanelVisible(6) && !station().status.PanelVisible(5); }

    TempStation ts;
};

// An inactive slot returns NotStored before anything is made: no file, no message, no NET OFF.
TEST_F(AppendTest, InactiveProbeGetsNothing) {
    QDir().mkpath(ts.File("DATABASE"));
    station().probes[7].Active = false;
    Record(At(2026, 3, 1, 10, 0), 5);
    EXPECT_EQ(AppendArchiveRecord(station(), 7, 0), AppendResult::NotStored);
    EXPECT_FALSE(QFile::exists(Db(7, 2026)));
    EXPECT_EQ(station().status.PanelText(1), "");
    EXPECT_FALSE(station().status.PanelVisible(6));
}

// The first record creates the year's database and gets id 1. Its time is the day count of the
// record time including seconds, and tint holds the data period of 10.
TEST_F(AppendTest, FirstRecordsOfAYearCreateTheDatabaseAndNumberFromOne) {
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2026, 1, 1, 0, 0, 10), 100, 60, 21.5f, 40);
    AppendArchiveRecord(station(), 7, 0);
    Record(At(2026, 1, 1, 0, 1, 10), 200);
    AppendArchiveRecord(station(), 7, 0);
    const auto rows = ReadRows(Db(7, 2026));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_DOUBLE_EQ(rows[0].time, daycount::FromDateTime(At(2026, 1, 1, 0, 0, 10)));
    EXPECT_EQ(rows[0].count, 100);
    EXPECT_EQ(rows[0].measuringTime, 60);
    EXPECT_EQ(rows[0].t, 21.5);
    EXPECT_EQ(rows[0].h, 40);
    EXPECT_EQ(rows[0].tint, 10);
    // After an append, ArchiveDbPath names the database just written.
    EXPECT_EQ(station().archive.ArchiveDbPath, Db(7, 2026));
    EXPECT_EQ(station().status.PanelText(1), "");
}

TEST_F(AppendTest, RecordOfThePreviousYearGoesIntoThatYear) {
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2025, 12, 31, 23, 50), 5);
    // The record's own year picks the database, so a 2025 record fills S07_2025 and no 2026 folder
    // appears.
    AppendArchiveRecord(station(), 7, -1);
    EXPECT_EQ(ReadRows(Db(7, 2025)).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(ts.File("DATABASE/2026")));
}

TEST_F(AppendTest, LastNumberIsTheHighestNotTheLastWritten) {
    QDir().mkpath(ts.File("DATABASE/2026"));
    ASSERT_TRUE(CreateArchiveDb(station(), 0, Db(7, 2026)));
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(7, 2026), ArchiveDatabase::Access::ReadWrite));
        // Ids 40 and then 3 are inserted; the next id is 41, one above the highest, not 4, one
        // above the last inserted.
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam) VALUES (?, ?), (?, ?)", {40, 1.0, 3, 2.0}));
    }
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    EXPECT_EQ(ReadRows(Db(7, 2026)).back().id, 41);
}

// Rows at 10:15:00 and 10:16:20 are stored first. Only a row whose seconds are 0 can match a later
// record's minute.
TEST_F(AppendTest, DuplicateCheckMatchesTheMinuteOfRowsStoredWithoutSeconds) {
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2026, 5, 5, 10, 15, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    Record(At(2026, 5, 5, 10, 16, 20), 2);
    AppendArchiveRecord(station(), 7, 0);

    struct Case {
        QDateTime time;
        int checkDuplicate;
        bool written;
    } cases[] = {
        {At(2026, 5, 5, 10, 15, 40), -1, false},  // same minute as a row at :00
        {At(2026, 5, 5, 10, 15, 40), 0, true},    // not asked to check
        {At(2026, 5, 5, 10, 16, 5), -1, true},    // the stored row has seconds: never a match
        {At(2026, 5, 5, 10, 17, 0), 1, true},
    };
    // Traced: 10:15:40 checked matches 10:15:00, so Duplicate and still 2 rows. Unchecked it is
    // written, making 3. 10:16:05 finds only 10:16:20, which has seconds, so 4. 10:17:00 finds no
    // row in its minute, so 5.
    size_t expected = 2;
    for (const Case& c : cases) {
        Record(c.time, 9);
        // A skipped duplicate is in the database all the same.
        EXPECT_EQ(AppendArchiveRecord(station(), 7, std::int16_t(c.checkDuplicate)),
                  c.written ? AppendResult::Stored : AppendResult::Duplicate);
        if (c.written) ++expected;
        EXPECT_EQ(ReadRows(Db(7, 2026)).size(), expected) << c.time.toString().toStdString();
    }
    EXPECT_EQ(station().status.PanelText(1), "");
}

TEST_F(AppendTest, IntegerColumnsRoundHalvesToEven) {
    QDir().mkpath(ts.File("DATABASE"));
    struct Case {
        float value, humidity;
        double period;
        qint64 count, h, tint;
    } cases[] = {
        {12.6f, 0, 10, 13, 0, 10},
        {2.5f, 45.5f, 2.5, 2, 46, 2},
        {3.5f, 44.5f, 3.5, 4, 44, 4},
        {-2.5f, -0.5f, 1, -2, 0, 1},
        {0, 0, 1, 0, 0, 1},  // a value of 0 is stored as 1E-6, which is 0 in the column
    };
    for (const Case& c : cases) {
        station().cycle.DataPeriod = c.period;
        Record(At(2026, 6, 1, 12, 0), c.value, 60, 0, c.humidity);
        AppendArchiveRecord(station(), 7, 0);
        const Row row = ReadRows(Db(7, 2026)).back();
        EXPECT_EQ(row.count, c.count) << c.value;
        EXPECT_EQ(row.h, c.h) << c.humidity;
        EXPECT_EQ(row.tint, c.tint) << c.period;
    }
    // The append changed RecordValue itself: after the zero record it holds 1e-6f.
    EXPECT_EQ(station().archive.RecordValue, 1e-6f);
}

// One good row comes first. Each later case has one value too large for its integer column: 3e9
// impulses, humidity 40000, or a period of 40000. Each is refused whole, with panel 1 naming the
// column and NET OFF shown, so one row remains at the end.
TEST_F(AppendTest, ValuesThatDoNotFitAreRefusedWholeAndShown) {
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2026, 6, 1, 12, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    struct Case {
        float value, humidity;
        double period;
        const char* column;
    } cases[] = {
        {3e9f, 0, 10, "Pocet_Imp"},
        {1, 40000, 10, "H"},
        {1, 0, 40000, "Tint"},
    };
    for (const Case& c : cases) {
        // Panel 6 is hidden again so that each case has to show NET OFF on its own.
        station().status.SetPanelVisible(6, false);
        station().cycle.DataPeriod = c.period;
        Record(At(2026, 6, 1, 12, 1), c.value, 60, 0, c.humidity);
        AppendArchiveRecord(station(), 7, 0);
        EXPECT_TRUE(station().status.PanelText(1).contains(c.column)) << station().status.PanelText(1).toStdString();
        EXPECT_TRUE(NetOff());
    }
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
}

TEST_F(AppendTest, RecordNumberOverflowIsAnError) {
    QDir().mkpath(ts.File("DATABASE/2026"));
    ASSERT_TRUE(CreateArchiveDb(station(), 0, Db(7, 2026)));
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(7, 2026), ArchiveDatabase::Access::ReadWrite));
        // 2147483647 is the largest 32-bit signed integer, so the next id cannot fit. The append
        // names ID_Z and adds nothing.
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam) VALUES (?, ?)", {2147483647, 1.0}));
    }
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    EXPECT_TRUE(station().status.PanelText(1).contains("ID_Z"));
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
}

TEST_F(AppendTest, SlotOutsideTheTableIsAnError) {
    // 0, 66 and -1 are each refused. The text is cleared for each slot, so every one must write
    // its own message.
    for (int slot : {0, 66, -1}) {
        station().status.SetPanelText(1, "");
        Record(At(2026, 2, 1, 8, 0), 1);
        AppendArchiveRecord(station(), std::int16_t(slot), 0);
        EXPECT_FALSE(station().status.PanelText(1).isEmpty()) << slot;
        EXPECT_TRUE(NetOff());
    }
}

TEST_F(AppendTest, ForeignFileUnderTheNameIsReportedAndKept) {
    struct Case {
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {JetHeaderBytes(), "Jet"},
        {QByteArray(5000, 'x'), "soubor není databáze"},
    };
    // Foreign content at the database's name: the bytes from JetHeaderBytes, and 5000 bytes of
    // 'x'. Each is named in the message and left byte for byte as it was.
    for (const Case& c : cases) {
        WriteBytes(Db(7, 2026), c.bytes);
        station().status.SetPanelVisible(6, false);
        Record(At(2026, 2, 1, 8, 0), 1);
        AppendArchiveRecord(station(), 7, 0);
        EXPECT_TRUE(station().status.PanelText(1).contains(c.said)) << station().status.PanelText(1).toStdString();
        EXPECT_EQ(ReadBytes(Db(7, 2026)), c.bytes);
        EXPECT_TRUE(NetOff());
    }
}

// A link, a pipe or a folder at a database's name: the record goes nowhere else, nothing
// waits in open(), and what stands there stays as it was.
TEST_F(AppendTest, AnythingButARegularFileUnderTheNameIsReportedAndNeverOpened) {
    // A real database is made first, and then copied outside, so the first link points at a valid
    // database whose bytes can be compared afterwards.
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("outside.MDB");
    ASSERT_TRUE(QFile::copy(Db(7, 2026), outside));
    const QByteArray outsideBytes = ReadBytes(outside);
    const struct Case {
        const char* name;
        std::function<bool(const QString&)> place;
    } cases[] = {
        {"a link to a database elsewhere", [&](const QString& db) { return QFile::link(outside, db); }},
        {"a link to nowhere", [&](const QString& db) { return QFile::link(elsewhere.filePath("none.MDB"), db); }},
        {"a pipe nobody writes", [](const QString& db) { return ::mkfifo(QFile::encodeName(db).constData(), 0600) == 0; }},
        {"a folder", [](const QString& db) { return QDir().mkdir(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString db = Db(7, 2026);
        // Clears what the previous case left: remove takes a file, link or pipe, and
        // removeRecursively takes a folder.
        QFile::remove(db);
        QDir(db).removeRecursively();
        ASSERT_TRUE(c.place(db));
        station().status.SetPanelText(1, "");
        Record(At(2026, 2, 1, 8, 1), 2);
        AppendArchiveRecord(station(), 7, 0);
        EXPECT_TRUE(station().status.PanelText(1).contains(QStringLiteral("není obyčejný soubor")))
            << station().status.PanelText(1).toStdString();
        EXPECT_EQ(ReadBytes(outside), outsideBytes) << "a record went through the link";
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("none.MDB"))) << "a database was made through the link";
        // Passes for a link, a pipe or a folder; it fails only when a regular file has taken their
        // place.
        EXPECT_FALSE(QFileInfo(db).isFile() && !QFileInfo(db).isSymLink()) << "what stood at the name was replaced";
    }
}

// A link in place of DATABASE or of the year's folder, a link to nowhere at the database's name, or
// a pipe or a link at its journal's name, put there while the station runs: each record is
// refused in the status bar, naming it, without a box (one would come with every cycle), and
// nothing there is opened or gone through; the database stays as it was.
TEST(AppendInTheWay, WhatStandsInADatabasesWayRefusesTheRecordInTheStatusBarAlone) {
    const QString database = "DATABASE/2026/S07_2026.MDB";
    const struct {
        const char* name;
        QString at;
        InTheWay what;
    } cases[] = {
        {"a link in place of DATABASE", "DATABASE", InTheWay::LinkToAFolderOutside},
        {"a link in place of the year's folder", "DATABASE/2026", InTheWay::LinkToAFolderOutside},
        {"a link to nowhere at the database's name", database, InTheWay::LinkToNowhere},
        {"a pipe at its journal's name", database + "-journal", InTheWay::NamedPipe},
        {"a link at its journal's name", database + "-journal", InTheWay::LinkToAFileOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh station folder, so one obstacle never carries into the next.
        TempStation ts;
        Station& station = *ts.station;
        station.probes[7].Active = true;
        station.cycle.DataPeriod = 10;
        ArchiveState& archive = station.archive;
        archive.RecordMeasuringTime = 60;
        const QString db = archivefiles::DbFile(ts.dir.path(), 7, 2026);
        // For the journal cases a database with one record is stored first, so the check that the
        // database stays the same compares real content.
        if (c.at.startsWith(database + "-")) StoreRecords(db, {{.time = At(2026, 2, 1, 8, 0), .count = 1}});
        const QByteArray dbBytes = ReadBytes(db);
        StandingInTheWay standing(c.what, ts.File(c.at));
        ASSERT_TRUE(standing.Made());

        archive.RecordTime = At(2026, 2, 1, 8, 1);
        archive.RecordValue = 2;
        standing.Run([&] { return AppendArchiveRecord(station, 7, 0); });
        const QString said = station.status.PanelText(1);
        EXPECT_TRUE(said.contains(ts.File(c.at)) && said.contains(QString::fromUtf8("není obyčejn"))) << said.toStdString();
        EXPECT_TRUE(station.status.PanelVisible(6) && !station.status.PanelVisible(5)) << "NET OFF not shown";
        // An empty list of asked questions is how the rule of no box is checked.
        EXPECT_EQ(ts.prompt.asked, QStringList());
        EXPECT_TRUE(standing.Untouched());
        EXPECT_EQ(ReadBytes(db), dbBytes);
    }
}

TEST_F(AppendTest, FolderThatCannotBeMadeIsShownAndTheCallerGoesOn) {
    // A file named DATABASE stands where the folders must be made; the message names the year's
    // folder.
    WriteBytes(ts.File("DATABASE"), "a file where the folder belongs");
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    EXPECT_TRUE(station().status.PanelText(1).contains("2026"));
    EXPECT_TRUE(NetOff());
}

TEST_F(AppendTest, UnwritableDatabaseIsShownAndKeepsWhatIsStored) {
    // Root ignores permission bits, so the refusal could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    QDir().mkpath(ts.File("DATABASE"));
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 7, 0);
    ASSERT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
    const QString year = ts.File("DATABASE/2026");
    const auto folderPermissions = QFile::permissions(year);
    const auto filePermissions = QFile::permissions(Db(7, 2026));
    QFile::setPermissions(Db(7, 2026), QFile::ReadOwner);
    // Both the file and the year's folder are made read-only, so the database can be neither
    // written nor given a journal.
    QFile::setPermissions(year, QFile::ReadOwner | QFile::ExeOwner);
    Record(At(2026, 2, 1, 8, 1), 2);
    AppendArchiveRecord(station(), 7, 0);
    // Permissions are put back straight after the append, before any check, so the temporary
    // folder can be removed whatever the checks find.
    QFile::setPermissions(year, folderPermissions);
    QFile::setPermissions(Db(7, 2026), filePermissions);
    EXPECT_TRUE(station().status.PanelText(1).contains("S07_2026.MDB")) << station().status.PanelText(1).toStdString();
    EXPECT_TRUE(NetOff());
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
    // The refused write left the database intact as well as unchanged in rows.
    EXPECT_EQ(IntegrityOf(Db(7, 2026)), "ok");
}

// Same fixture with a share: the DATABASE folder is made, SharePath points at the temporary share,
// and sharing is switched on in ShareEnabled[0].
class AppendShareTest : public AppendTest {
protected:
    void SetUp() override {
        AppendTest::SetUp();
        QDir().mkpath(ts.File("DATABASE"));
        ASSERT_TRUE(share.isValid());
        station().archive.SharePath = share.path();
        station().archive.ShareEnabled[0] = 1;
    }
    QString SharedDb(int slot, int year) { return archivefiles::DbFile(share.path(), slot, year); }
    QTemporaryDir share;
};

TEST_F(AppendShareTest, EveryAppendCopiesTheDatabase) {
    QDir().mkpath(share.filePath("DATABASE"));
    // Each publish copies the whole database again, so the share holds minute + 1 rows after each
    // round.
    for (int minute = 0; minute < 3; ++minute) {
        Record(At(2026, 4, 4, 9, minute), float(minute));
        AppendArchiveRecord(station(), 7, 0);
        ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));
        EXPECT_EQ(ReadRows(SharedDb(7, 2026)).size(), size_t(minute + 1));
    }
    EXPECT_EQ(IntegrityOf(SharedDb(7, 2026)), "ok");
    EXPECT_TRUE(station().status.PanelVisible(5));
    EXPECT_FALSE(station().status.PanelVisible(6));
    // Exactly one file in the share's year folder: nothing is left beside the copy.
    EXPECT_TRUE(QDir(share.filePath("DATABASE/2026")).entryList(QDir::Files).size() == 1);
}

// A share folder made by hand holds no database folder yet: a database copied there, by the
// cycle or by the start's catch-up, gets the database folder and the year's made. A share
// folder that is not there is a share that is not there (a mount point whose server is not
// mounted): nothing is made there, the copy fails and says so, and the record is stored.
TEST_F(AppendShareTest, TheShareGetsItsDatabaseFoldersMadeButNeverTheShareFolderItself) {
    enum class Road { Cycle, Start };
    const struct {
        const char* name;
        Road road;
        bool shareThere;
    } cases[] = {
        {"the cycle's copy into a share folder without DATABASE", Road::Cycle, true},
        {"the start's copy into a share folder without DATABASE", Road::Start, true},
        {"the cycle's copy without the share folder", Road::Cycle, false},
        {"the start's copy without the share folder", Road::Start, false},
    };
    // The share's DATABASE path is set once; each case removes the share folder and makes it again
    // only when shareThere is true, and never makes DATABASE itself.
    station().archive.ShareDatabasePath = share.filePath("DATABASE");
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(share.path()).removeRecursively());
        if (c.shareThere) ASSERT_TRUE(QDir().mkdir(share.path()));
        station().status.SetPanelText(1, "");
        Record(At(2026, 4, 4, 9, minute++), 3);
        // The failed copy is shown, but the record is stored: its sums must not be kept.
        EXPECT_EQ(AppendArchiveRecord(station(), 7, 0), AppendResult::Stored);
        // minute has already been incremented, so it equals the count of records stored so far.
        EXPECT_EQ(ReadRows(Db(7, 2026)).size(), size_t(minute));
        if (c.road == Road::Start) {
            station().shareCopier.Leave(share.path());  // the cycle's copy dropped: a new run
            CatchUpSharedCopies(station());
        }
        // The copier, not the append, finds the share wanting: the cycle never waits on it.
        ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));
        if (c.shareThere) {
            EXPECT_EQ(ReadRows(SharedDb(7, 2026)).size(), size_t(minute));
            EXPECT_FALSE(NetOff());
            EXPECT_EQ(station().status.PanelText(1), "");
        } else {
            // The failed copy did not make the share folder.
            EXPECT_FALSE(QFileInfo::exists(share.path()));
            EXPECT_TRUE(station().status.PanelText(1).contains("DATABASE"));
            EXPECT_TRUE(NetOff());
        }
    }
}

TEST_F(AppendShareTest, ShareLeftAtTheStationFolderNeverHarmsTheArchive) {
    // The share is pointed at the station's own folder: all three records are stored, the database
    // stays whole, and NET OFF is shown.
    station().archive.SharePath = ts.dir.path();
    for (int minute = 0; minute < 3; ++minute) {
        Record(At(2026, 4, 4, 9, minute), 5);
        AppendArchiveRecord(station(), 7, 0);
        ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));
    }
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 3u);
    EXPECT_EQ(IntegrityOf(Db(7, 2026)), "ok");
    EXPECT_TRUE(NetOff());
}

TEST_F(AppendShareTest, SharingOffCopiesNothingAndKeepsThePanels) {
    QDir().mkpath(share.filePath("DATABASE"));
    station().archive.ShareEnabled[0] = -1;  // only exactly 1 means on
    // Each panel state a former copy can have left: kept, neither shown nor hidden.
    const std::pair<bool, bool> panels[] = {{true, false}, {false, true}};
    int minute = 0;
    // Cycles through both panel states with sharing off; each append must leave them exactly as
    // set.
    for (const auto& [netOn, netOff] : panels) {
        station().status.SetPanelVisible(5, netOn);
        station().status.SetPanelVisible(6, netOff);
        Record(At(2026, 4, 4, 9, minute++), 3);
        EXPECT_EQ(AppendArchiveRecord(station(), 7, 0), AppendResult::Stored);
        ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));
        EXPECT_FALSE(QFileInfo::exists(share.filePath("DATABASE/2026")));
        EXPECT_EQ(station().status.PanelVisible(5), netOn);
        EXPECT_EQ(station().status.PanelVisible(6), netOff);
    }
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 2u);
}

// Copies on their way when the operator switches sharing off: their results, good or bad,
// no longer show.
TEST_F(AppendShareTest, CopiesInFlightChangeNoPanelOnceSharingIsOff) {
    struct Case {
        const char* name;
        bool shareThere;  // the share folder exists: the copy succeeds
    } cases[] = {{"copied", true}, {"failed", false}};
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(share.filePath("DATABASE/2026"));
        station().archive.ShareEnabled[0] = 1;
        Record(At(2026, 4, 4, 9, minute++), 3);
        ASSERT_EQ(AppendArchiveRecord(station(), 7, 0), AppendResult::Stored);
        // Removing the share after the append makes this case's copy fail.
        if (!c.shareThere) QDir(share.path()).removeRecursively();
        // The batch is started and awaited while sharing is still on, so its result is ready but
        // not yet published.
        station().shareCopier.StartBatch();
        ASSERT_TRUE(station().shareCopier.WaitIdle(30000));

        station().archive.ShareEnabled[0] = 0;
        station().status.SetPanelVisible(5, false);
        station().status.SetPanelVisible(6, false);
        station().status.SetPanelText(1, "");
        // Publishing after sharing is switched off must leave the cleared panels and text as they
        // are.
        PublishArchiveCopies(station());
        EXPECT_FALSE(station().status.PanelVisible(5));
        EXPECT_FALSE(station().status.PanelVisible(6));
        EXPECT_EQ(station().status.PanelText(1), "");
    }
}

// A database that cannot be made shows its message box; the box's event loop may run
// another append to the same file, which must find the file free.
TEST(AppendBoxTest, DatabaseNotMadeShowsItsBoxWithTheFileFree) {
    // A prompt whose Tell runs whileShown once, the way a message box runs events while open.
    // std::exchange empties the function first, so a Tell from the nested append does not run it
    // again.
    struct BoxWithEvents final : Prompt {
        std::function<void()> whileShown;
        QStringList told;
        // Every question is answered no, and every input or file choice is cancelled.
        bool Ask(const QString&, const QString&) override { return false; }
        bool AskYesDefault(const QString&, const QString&) override { return false; }
        void Tell(Icon icon, const QString& title, const QString& text) override {
            EXPECT_EQ(icon, Icon::Critical);
            told << title + u'|' + text;
            if (auto run = std::exchange(whileShown, nullptr)) run();
        }
        std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> OpenFile(const FileChoice&) override { return {}; }
        std::optional<QString> SaveFile(const FileChoice&) override { return {}; }
        std::optional<QString> ChooseFolder(const FileChoice&) override { return {}; }
    } box;
    QTemporaryDir dir;
    ManualClock clock(At(2026, 4, 4, 9, 0));
    Station station(dir.path(), clock, box);
    station.probes[7].Active = true;
    station.cycle.DataPeriod = 10;
    const QString db = archivefiles::DbFile(dir.path(), 7, 2026);
    // Where the new database is built, a folder: the creation fails.
    ASSERT_TRUE(QDir().mkpath(db + ".new"));

    std::future<void> lockTaker;
    bool fileFree = false;
    AppendResult nested = AppendResult::NotStored;
    box.whileShown = [&] {
        // Taken from another thread, so that a held lock shows as a wait, not a hang.
        lockTaker = std::async(std::launch::async, [&] { station.shareCopier.LockForWriting(db); });
        // Five seconds stand for the file being free; a held lock makes the wait time out and ends
        // the nested part.
        fileFree = lockTaker.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!fileFree) return;
        QDir(db + ".new").removeRecursively();  // the cause mended meanwhile
        station.archive.RecordTime = At(2026, 4, 4, 9, 1);
        station.archive.RecordValue = 8;
        nested = AppendArchiveRecord(station, 7, 0);
    };
    station.archive.RecordTime = At(2026, 4, 4, 9, 0);
    station.archive.RecordValue = 5;
    // The outer append fails on the folder at .new and answers NotStored, after its box has run
    // the nested append.
    EXPECT_EQ(AppendArchiveRecord(station, 7, 0), AppendResult::NotStored);
    ASSERT_FALSE(box.told.isEmpty());
    // Tell joins title and text with |; the text must name the database that could not be made.
    EXPECT_TRUE(box.told.first().startsWith("ZOLT|Soubor " + db + " nelze vytvořit")) << box.told.first().toStdString();
    EXPECT_TRUE(fileFree);
    EXPECT_EQ(nested, AppendResult::Stored);
    const std::vector<Row> rows = ReadRows(db);
    ASSERT_EQ(rows.size(), 1u);
    // The one row is the nested append's value of 8.
    EXPECT_EQ(rows[0].count, 8);
    EXPECT_TRUE(station.status.PanelText(1).contains(db)) << station.status.PanelText(1).toStdString();
}
// --- many records at once ------------------------------------------------------------------

// A download's records: each into its probe's database of its year, duplicates of rows
// stored before and of rows earlier in the same batch skipped, numbers going on in order.
TEST_F(AppendShareTest, ABatchStoresEachRecordInItsYearAndAnswersInOrder) {
    // One row at 0:05 is stored and copied before the batch starts.
    QDir().mkpath(share.filePath("DATABASE"));
    station().probes[8].Active = true;
    Record(At(2026, 1, 1, 0, 5), 1);
    AppendArchiveRecord(station(), 7, 0);
    ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));

    struct Case {
        int slot;
        QDateTime time;
        AppendResult answer;
    } cases[] = {
        {7, At(2025, 12, 31, 23, 50), AppendResult::Stored},
        {7, At(2026, 1, 1, 0, 10), AppendResult::Stored},
        {8, At(2026, 1, 1, 0, 10), AppendResult::Stored},
        {7, At(2026, 1, 1, 0, 10, 30), AppendResult::Duplicate},  // the minute just added
        {7, At(2026, 1, 1, 0, 5, 20), AppendResult::Duplicate},   // the minute stored before
        {9, At(2026, 1, 1, 0, 20), AppendResult::NotStored},      // a probe switched off
        {7, At(2026, 1, 1, 0, 20), AppendResult::Stored},
    };
    // Values run from 10 to 16 in case order. Slot 7 of 2026 gets 11 as id 2 and 16 as id 3. 13
    // duplicates the 0:10 row added by this batch, 14 duplicates 0:05, and 15 is for slot 9, which
    // is inactive.
    ArchiveAppendBatch batch(station(), DuplicateCheck::SameMinute);
    float value = 10;
    for (const Case& c : cases) {
        Record(c.time, value++);
        batch.Add(std::int16_t(c.slot));
    }
    // Add only collects records: the databases are written at Commit.
    EXPECT_TRUE(ReadRows(Db(8, 2026)).empty());  // nothing before the commit
    std::vector<AppendResult> expected;
    for (const Case& c : cases) expected.push_back(c.answer);
    EXPECT_EQ(batch.Commit(), expected);
    // Commit leaves the batch empty, answering once for each record in the order the records were
    // added.
    EXPECT_TRUE(batch.Empty());

    const auto rows = ReadRows(Db(7, 2026));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].count, 11);
    EXPECT_EQ(rows[2].id, 3);
    EXPECT_EQ(rows[2].count, 16);
    EXPECT_EQ(ReadRows(Db(7, 2025)).size(), 1u);
    EXPECT_EQ(ReadRows(Db(8, 2026)).size(), 1u);
    EXPECT_EQ(station().status.PanelText(1), "");

    // Each changed database is copied once, whole.
    ASSERT_TRUE(PublishArchiveCopiesNow(station(), 30000));
    EXPECT_EQ(ReadRows(SharedDb(7, 2026)).size(), 3u);
    EXPECT_EQ(ReadRows(SharedDb(7, 2025)).size(), 1u);
    EXPECT_EQ(ReadRows(SharedDb(8, 2026)).size(), 1u);
}

// A database that fails part-way through its records keeps none of them and answers each
// NotStored; the other databases of the batch are written all the same.
TEST_F(AppendTest, ABatchFailureRollsBackThatDatabaseAndIsShown) {
    QDir().mkpath(ts.File("DATABASE/2026"));
    station().probes[8].Active = true;
    Record(At(2026, 2, 1, 8, 0), 1);
    AppendArchiveRecord(station(), 8, 0);
    {
        // Stands for a disk that fills up after the first rows went in.
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(8, 2026), ArchiveDatabase::Access::ReadWrite));
        // The trigger refuses only the record with 666 impulses, so the batch's rows before it go
        // in until that one.
        ASSERT_TRUE(db.Exec("CREATE TRIGGER full BEFORE INSERT ON S_zaznam WHEN NEW.Pocet_Imp = 666 "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    ArchiveAppendBatch batch(station(), DuplicateCheck::None);
    const std::pair<int, float> adds[] = {{8, 2}, {7, 3}, {8, 666}, {8, 4}};
    int minute = 1;
    for (const auto& [slot, value] : adds) {
        Record(At(2026, 2, 1, 8, minute++), value);
        batch.Add(std::int16_t(slot));
    }
    // All three slot-8 answers are NotStored, including the one before 666, because that database
    // is rolled back whole; slot 7's record is stored.
    EXPECT_EQ(batch.Commit(), (std::vector<AppendResult>{AppendResult::NotStored, AppendResult::Stored,
                                                         AppendResult::NotStored, AppendResult::NotStored}));
    EXPECT_EQ(ReadRows(Db(8, 2026)).size(), 1u);
    EXPECT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
    // In the station's words: the trigger's refusal is a rule of the database broken.
    EXPECT_TRUE(station().status.PanelText(1).contains("záznam porušuje pravidla databáze"))
        << station().status.PanelText(1).toStdString();
    EXPECT_TRUE(NetOff());
    EXPECT_EQ(IntegrityOf(Db(8, 2026)), "ok");
}

// A record refused on its own (its value does not fit) costs only itself.
TEST_F(AppendTest, ABatchRefusesABadRecordAndStoresTheRest) {
    QDir().mkpath(ts.File("DATABASE"));
    ArchiveAppendBatch batch(station(), DuplicateCheck::None);
    // 3e9 does not fit its column, so Add refuses it at once: panel 1 names Pocet_Imp before
    // Commit.
    Record(At(2026, 2, 1, 8, 0), 3e9f);
    batch.Add(7);
    Record(At(2026, 2, 1, 8, 1), 5);
    batch.Add(7);
    EXPECT_TRUE(station().status.PanelText(1).contains("Pocet_Imp"));
    EXPECT_EQ(batch.Commit(), (std::vector<AppendResult>{AppendResult::NotStored, AppendResult::Stored}));
    ASSERT_EQ(ReadRows(Db(7, 2026)).size(), 1u);
    EXPECT_EQ(ReadRows(Db(7, 2026))[0].count, 5);
}
}  // namespace
