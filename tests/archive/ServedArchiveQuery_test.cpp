// The archive query of probes that another station measures ("FILE:<folder>"): that station's
// yearly databases are its files, on a mount that may hang, written by a program this station
// does not control.
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveQuery.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ArchiveYearRead.h"
#include "archive/ServedArchive.h"
#include "archive/CountedReadVfs.h"
#include "archive/UntrustedDatabase.h"
#include "comm/OtherStationConfig.h"
#include "common/WorkProgress.h"
#include "support/BlockingFifo.h"
#include "support/PacedClock.h"
#include "support/LongIndexKeys.h"
#include "support/SharedChildPages.h"
#include "support/SlowShare.h"
#include <QDirIterator>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

using namespace archivetest;

namespace {

constexpr int ServedSlot = 5;  // the probe's slot here
constexpr int ServerSlot = 12;  // its slot at the other station

class ServedQueryTest : public ::testing::Test {
protected:
    Station& station() { return *ts.station; }
    void Probe(int slot, const char* type, const char* name, const QString& connection = {}) {
        ProbeRecord& p = station().probes[slot];
        p.Type = type;
        p.Name = QString::fromUtf8(name);
        p.Unit = "Bq/m3";
        p.Connection = connection;
        p.Configuration = connection.isEmpty() ? QString() : QStringLiteral("xx - FILE:K%1").arg(ServerSlot);
    }
    void ServedProbe(const char* type = "OV_1") { Probe(ServedSlot, type, "Vzdalena", "FILE:" + serverFolder); }
    QString ServerDb(int year) { return archivefiles::DbFile(serverFolder, ServerSlot, year); }
    // The banner closes with one ")", none added to a description that ends in one.
    QString Reported(const QString& description) {
        return QStringLiteral("Nastala chyba při přístupu k souboru ") + description +
               (description.endsWith(u')') ? QString() : QStringLiteral(")"));
    }
    ArchiveQueryOutcome Run(std::vector<int> ticked, QDateTime from, QDateTime to) {
        return RunArchiveQuery(station(), {from, to, std::move(ticked)});
    }
    // The served probe's query of 1 March 2026, which ends well within the stall limit on the
    // station's clock (run by the caller's PacedClock: fast while the test's processes rest, at
    // the pace they get while they work, so that a busy machine never counts) and within a few
    // MiB of SQLite's memory whatever the other station's file holds.
    ArchiveQueryOutcome RunOfADayWithinItsCost() {
        const qint64 from = ts.clock.MonotonicMs();
        const sqlite3_int64 memoryBefore = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        const auto outcome = Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
        EXPECT_LT(ts.clock.MonotonicMs() - from, ForeignFolderStallLimitMs / 2) << "on the station's clock";
        EXPECT_LT(sqlite3_memory_highwater(0) - memoryBefore, 8 << 20);
        return outcome;
    }
    TempStation ts;
    QTemporaryDir server;
    QString serverFolder = server.path();
};

// Every file under the folder with its bytes.
std::map<QString, QByteArray> FolderContent(const QString& folder) {
    std::map<QString, QByteArray> content;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        content[path] = ReadBytes(path);
    }
    return content;
}

// How a writer of another station's database is caught by its files being looked at.
enum class CaughtWriter {
    KilledMidTransaction,  // a hot journal beside the file, of 2000 records whose pages are in the file
    WritingAheadToALog,    // a log beside the file holding one more committed record
};

// The database at `path` with the committed records, and beside it what the writer leaves there;
// the records it writes are at 2026-03-01 03:00.
void LeaveWriterCaught(const QString& path, const std::vector<StoredRecord>& committed, CaughtWriter caught) {
    const bool log = caught == CaughtWriter::WritingAheadToALog;
    const QString beside = log ? "-wal" : "-journal";
    QTemporaryDir writing;
    const QString source = writing.filePath(QFileInfo(path).fileName());
    StoreRecords(source, committed);
    ArchiveDatabase writer;
    ASSERT_TRUE(writer.Open(source, ArchiveDatabase::Access::ReadWrite));
    ASSERT_TRUE(writer.Exec(log ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE"));
    if (!log) {
        // A cache too small for the transaction: its pages go into the file before the end,
        // after the journal is made hot.
        ASSERT_TRUE(writer.Exec("PRAGMA cache_size = 1"));
        ASSERT_TRUE(writer.Begin());
    }
    for (int i = 0; i < (log ? 1 : 2000); ++i)
        ASSERT_TRUE(writer.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni) VALUES (?,?,?,?)",
                                {100 + i, daycount::FromDateTime(At(2026, 3, 1, 3, 0)), 60, 600}));
    // The files as a kill, or a look from elsewhere, now finds them.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(source, path));
    ASSERT_TRUE(QFile::copy(source + beside, path + beside));
    if (!log) writer.Rollback();
    const QByteArray hotJournal = QByteArray::fromHex("d9d505f920a163d7");
    ASSERT_TRUE(log ? QFileInfo(path + beside).size() > 0 : ReadBytes(path + beside).startsWith(hotJournal));
}

// A socket bound at `path`, as a program serving on a local socket leaves one; closed at once,
// the name stays.
bool LeaveSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The server's mount hangs: the query waits for it within its bound while events run, then
// names the files and goes on; the folder is waited for once, not once per file.
TEST_F(ServedQueryTest, AFolderThatDoesNotAnswerEndsTheQueryWithinTheBoundAndIsNamed) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    const QString backing = share.Backing() + QStringLiteral("/stanice");
    serverFolder = share.Path() + QStringLiteral("/stanice");
    ServedProbe();
    for (int year : {2025, 2026}) StoreRecords(archivefiles::DbFile(backing, ServerSlot, year), {{At(year, 6, 1, 0, 0), 600}});
    share.Hang();
    PacedClock clockRuns(ts.clock, 500, 10);  // the hand-set clock goes on while events run
    int ticks = 0;
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&] { ++ticks; });
    events.start(5);

    const auto outcome = Run({ServedSlot}, At(2025, 12, 31, 0, 0), At(2026, 1, 1, 12, 0));
    EXPECT_TRUE(outcome.Ran);
    EXPECT_GT(ticks, 10) << "no events ran while the query waited";
    EXPECT_GE(ts.clock.MonotonicMs(), ForeignFolderStallLimitMs);
    EXPECT_LT(ts.clock.MonotonicMs(), 2 * ForeignFolderStallLimitMs) << "the silent folder was waited for twice";
    EXPECT_EQ(station().status.WarningHistory(),
              QStringList({Reported(ServerDb(2025) + " neodpovídá"), Reported(ServerDb(2026) + " neodpovídá")}));
    EXPECT_EQ(outcome.RowCount, 0);
}

// A writer killed mid-transaction left a hot journal beside the server's database. Rolling it
// back is the server's business: the query changes nothing in the other station's folder.
TEST_F(ServedQueryTest, TheServersFolderIsNeverWritten) {
    ServedProbe();
    LeaveWriterCaught(ServerDb(2026), {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 1200}},
                      CaughtWriter::KilledMidTransaction);
    const std::map<QString, QByteArray> before = FolderContent(server.path());

    EXPECT_TRUE(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).Ran);
    const std::map<QString, QByteArray> after = FolderContent(server.path());
    QStringList namesBefore, namesAfter;
    for (const auto& [name, bytes] : before) namesBefore << name;
    for (const auto& [name, bytes] : after) namesAfter << name;
    ASSERT_EQ(namesAfter, namesBefore);
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name.toStdString() << " changed";
}

// The other station's file is outside input: whatever it holds ends, well within the stall
// limit and within a few MiB of SQLite's memory, either in the query's failure message naming it,
// never in rows it made up, in a query that runs for good or in a crash, or, for a file whose
// records the station can read, in exactly the records stored; a failure is its one banner, with
// no line of the engine's beside it; and the window queries again afterwards, a good file put
// where a bad one was is read.
TEST_F(ServedQueryTest, AGarbledOrHostileDatabaseEndsInTheFailureMessage) {
    auto database = [](const QString& path, const QList<QString>& statements) {
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
        ASSERT_TRUE(db.Exec("DROP TABLE S_zaznam"));
        for (const QString& sql : statements) ASSERT_TRUE(db.Exec(sql)) << db.LastError().toStdString();
    };
    // Statements run on the file as a station made it, its records in.
    const std::vector<StoredRecord> stored = {{At(2026, 3, 1, 1, 0), 12000, 60, 60, 21.5, 40},
                                              {At(2026, 3, 1, 2, 0), 600, 600, 10, std::nullopt, 45}};
    auto altered = [&](const QString& path, const QList<QString>& statements) {
        StoreRecords(path, stored);
        ExecOn(path, statements);
    };
    QByteArray junk;
    for (int i = 0; i < 300; ++i) junk += "neni to databaze ";
    QByteArray truncated;
    {
        QTemporaryDir whole;
        const QString path = whole.filePath("S.MDB");
        StoreRecords(path, {{At(2026, 3, 1, 1, 0), 600}});
        truncated = ReadBytes(path).left(100);
    }
    const QString time = QString::number(daycount::FromDateTime(At(2026, 3, 1, 1, 0)), 'f', 6);
    const QString columns = "ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp LONG, Cas_mereni LONG, T SINGLE, H SHORT, Tint SHORT";
    const QString row = "INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Cas_mereni) VALUES (1, " + time + ", 600)";
    // Reads the reading station's own file names into the rows.
    const QString peeking = "CREATE VIEW S_zaznam AS SELECT 1 AS ID_Z, " + time +
                            " AS Cas_Zaznam, length(file) AS Pocet_Imp, 600 AS Cas_mereni, NULL AS T, "
                            "NULL AS H, 10 AS Tint FROM pragma_database_list";
    // Counts up for good: a few hundred bytes that never finish a query.
    const QString endless = "CREATE VIEW S_zaznam AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                            "SELECT i AS ID_Z, " + time + " AS Cas_Zaznam, i AS Pocet_Imp, 600 AS Cas_mereni, "
                            "NULL AS T, NULL AS H, 10 AS Tint FROM n";
    // Thousands of tables beside the record table: SQLite would parse and keep every one.
    QList<QString> manyTables{"BEGIN", "CREATE TABLE S_zaznam (" + columns + ")"};
    for (int t = 0; t < 5000; ++t) manyTables << QStringLiteral("CREATE TABLE Navic%1 (a, b, c)").arg(t);
    manyTables << "COMMIT";
    // Records far outside the range, each as long as a station's record may be and ahead of the
    // time the query looks at, without the index on time: the query's scan reads every page of
    // them.
    const qint64 wide = 1'000'000'000'000;  // a number of eight bytes
    const QList<QString> farRecords{
        "DROP INDEX S_zaznam_Cas",
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 250000) "
                       "INSERT INTO S_zaznam SELECT %2 + i, %1 + i / 1440.0, 0.5 + i, %2, 21.5, %2, %2 FROM n")
            .arg(daycount::FromDateTime(At(2026, 9, 1, 0, 0)), 0, 'f', 6)
            .arg(wide)};
    const QString db = ServerDb(2026);
    const QString dbName = QFileInfo(db).fileName();
    std::optional<BlockingFifo> pipe;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString message;      // the failure's description, after "Nastala chyba při přístupu k souboru ";
                              // none: the stored records are read as they are
        bool prefix = false;  // the engine's own words after it vary
    } cases[] = {
        {"junk bytes", [&](const QString& p) { WriteBytes(p, junk); }, db + ": soubor není databáze"},
        {"cut short", [&](const QString& p) { WriteBytes(p, truncated); }, db + ": ", true},
        {"empty", [&](const QString& p) { WriteBytes(p, {}); }, db + ": tabulka S_zaznam chybí"},
        {"a view reading the reader's own names", [&](const QString& p) { database(p, {peeking}); },
         db + ": S_zaznam není tabulka"},
        {"a view without end", [&](const QString& p) { database(p, {endless}); }, db + ": S_zaznam není tabulka"},
        {"a virtual table", [&](const QString& p) { database(p, {"CREATE VIRTUAL TABLE S_zaznam USING fts5(ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint)"}); },
         db + ": S_zaznam není tabulka"},
        {"a value of hundreds of MB made when read",
         [&](const QString& p) {
             database(p, {"CREATE TABLE S_zaznam (ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp AS (zeroblob(400000000)), "
                          "Cas_mereni LONG, T SINGLE, H SHORT, Tint SHORT)",
                          row, row, row});
         },
         db + ": sloupec Pocet_Imp tabulky S_zaznam není uložený sloupec"},
        {"a value longer than a record ever holds",
         [&](const QString& p) {
             database(p, {"CREATE TABLE S_zaznam (" + columns + ")",
                          "INSERT INTO S_zaznam VALUES (1, " + time + ", zeroblob(200000), 600, 0, 0, 10)"});
         },
         db + ": soubor obsahuje záznam delší, než dovolují sloupce stanice"},
        {"a column the station does not write",
         [&](const QString& p) { database(p, {"CREATE TABLE S_zaznam (" + columns + ", Jine TEXT)", row}); },
         db + ": tabulka S_zaznam má cizí sloupec Jine"},
        {"a column the query reads missing",
         [&](const QString& p) { database(p, {"CREATE TABLE S_zaznam (ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp LONG)"}); },
         db + ": tabulce S_zaznam chybí sloupec Cas_mereni"},
        {"a schema of thousands of tables", [&](const QString& p) { database(p, manyTables); },
         db + ": schéma databáze má víc než 64 položek"},
        {"a schema of 64 entries", [&](const QString& p) { altered(p, EntriesBesideTheStations(64)); }, {}},
        {"a schema of 65 entries", [&](const QString& p) { altered(p, EntriesBesideTheStations(65)); },
         db + ": schéma databáze má víc než 64 položek"},
        {"one entry of 60 KiB", [&](const QString& p) { altered(p, EntriesBesideTheStations(4, 60 * 1024)); },
         db + ": schéma databáze je větší než 16 KiB"},
        {"64 entries of 60 KiB", [&](const QString& p) { altered(p, EntriesBesideTheStations(64, 60 * 1024)); },
         db + ": schéma databáze je větší než 16 KiB"},
        {"entries within one page each, past the bound together over many pages",
         [&](const QString& p) {
             altered(p, EntriesBesideTheStations(30, 700));
             // The schema's first page is the root over its other pages.
             ASSERT_EQ(ReadBytes(p).at(100), char(0x05));
         },
         db + ": schéma databáze je větší než 16 KiB"},
        {"a header asking for a page cache of a million pages",
         [&](const QString& p) {
             altered(p, farRecords);
             QByteArray bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 16 << 20);
             bytes.replace(48, 4, QByteArray::fromHex("000f4240"));
             WriteBytes(p, bytes);
         },
         {}},
        {"the columns spelt in other letters",
         [&](const QString& p) {
             QList<QString> respelt;
             for (const char* column : {"ID_Z", "Cas_Zaznam", "Pocet_Imp", "Cas_mereni", "T", "H", "Tint"}) {
                 const QString other = QString::fromLatin1(column).toLower();
                 respelt << QStringLiteral("ALTER TABLE S_zaznam RENAME COLUMN %1 TO x_%1").arg(column)
                         << QStringLiteral("ALTER TABLE S_zaznam RENAME COLUMN x_%1 TO %2").arg(column, other);
             }
             altered(p, respelt);
         },
         {}},
        {"a journal of a writer killed mid-write beside it", [&](const QString& p) { LeaveWriterCaught(p, stored, CaughtWriter::KilledMidTransaction); },
         db + ": databáze se právě zapisuje (leží u ní " + dbName + "-journal)"},
        {"a write-ahead log beside it", [&](const QString& p) { LeaveWriterCaught(p, stored, CaughtWriter::WritingAheadToALog); },
         db + ": databáze se právě zapisuje (leží u ní " + dbName + "-wal)"},
        {"an emptied journal beside it, as every commit of a station leaves one",
         [&](const QString& p) {
             StoreRecords(p, stored);
             WriteBytes(p + "-journal", {});
         },
         {}},
        {"a link to a device without end", [&](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
         db + ": není obyčejný soubor"},
        {"a socket", [&](const QString& p) { ASSERT_TRUE(LeaveSocket(p)); }, db + ": není obyčejný soubor"},
        // Opening one for reading waits for a writer: last, so that a reader it holds shows in the
        // query of the good file after it.
        {"a named pipe",
         [&](const QString& p) {
             pipe.emplace(p);
             ASSERT_TRUE(pipe->Made());
         },
         db + ": není obyčejný soubor"},
        // As the station's own query says it.
        {"no file", [](const QString&) {}, "Soubor " + db + " neexistuje."},
    };
    ServedProbe();
    // The stored records as the query gives them from a file as a station writes it.
    StoreRecords(db, stored);
    ASSERT_EQ(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).RowCount, 2);
    const QByteArray asStored = ArchiveExportBytes(station().archive.Grid);
    // A reader held by what it found is given up on once nothing moved for the stall limit.
    PacedClock clockRuns(ts.clock, 100, 10);
    auto clear = [&] {
        for (const char* beside : {"", "-journal", "-wal"}) QFile::remove(db + beside);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.make(db);
        const qsizetype seen = station().status.WarningHistory().size();
        testing::internal::CaptureStderr();
        const auto outcome = RunOfADayWithinItsCost();
        // The banner alone: no line of the engine's beside it, naming nothing.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(outcome.Ran);
        const QStringList banners = station().status.WarningHistory().mid(seen);
        if (c.message.isEmpty()) {
            EXPECT_EQ(banners, QStringList());
            EXPECT_EQ(outcome.RowCount, 2);
            EXPECT_EQ(ArchiveExportBytes(station().archive.Grid), asStored);
            continue;
        }
        EXPECT_EQ(outcome.RowCount, 0);
        // The next row is still tried: every row shows its own fault.
        EXPECT_EQ(banners.size(), 1) << banners.join(" | ").toStdString();
        if (banners.size() != 1) continue;
        if (c.prefix)
            EXPECT_TRUE(banners[0].startsWith(Reported(c.message).chopped(1))) << banners[0].toStdString();
        else
            EXPECT_EQ(banners[0], Reported(c.message));
    }
    // Nothing of it holds the next query.
    clear();
    StoreRecords(db, stored);
    EXPECT_EQ(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).RowCount, 2)
        << station().status.WarningText().toStdString();
    EXPECT_FALSE(pipe && pipe->Expired()) << "the pipe held the query until it was let go";
}

// Another station's file holds only what a station writes there: the record table, its indexes
// and what SQLite keeps of its own. Anything else in the schema refuses the file before any
// statement could expand it, quickly and within a few MiB, in the failure message naming it and
// what it holds; what a station may hold is read as stored.
TEST_F(ServedQueryTest, ASchemaHoldingMoreThanAStationWritesEndsInTheFailureMessage) {
    const std::vector<StoredRecord> stored = {{At(2026, 3, 1, 1, 0), 12000, 60, 60, 21.5, 40},
                                              {At(2026, 3, 1, 2, 0), 600, 600, 10, std::nullopt, 45}};
    const QString db = ServerDb(2026);
    // An index of another table: that table named as SQLite's own, the only other table a
    // station's file may hold.
    const QList<QString> indexOfAnotherTable{
        "CREATE TABLE Jina (a)", "CREATE INDEX Cizi ON Jina (a)", "PRAGMA writable_schema = ON",
        "UPDATE sqlite_schema SET name = 'sqlite_jina', tbl_name = 'sqlite_jina', "
        "sql = 'CREATE TABLE sqlite_jina (a)' WHERE name = 'Jina'",
        "UPDATE sqlite_schema SET tbl_name = 'sqlite_jina', sql = 'CREATE INDEX Cizi ON sqlite_jina (a)' "
        "WHERE name = 'Cizi'"};
    const struct {
        const char* name;
        QList<QString> statements;  // run on the file as a station wrote it
        QString why;                // after the file's name; empty: the records are read
    } cases[] = {
        {"a view", {"CREATE VIEW Pohled AS SELECT * FROM S_zaznam"}, "schéma databáze obsahuje cizí pohled Pohled"},
        {"a trigger", {"CREATE TRIGGER Spoust AFTER DELETE ON S_zaznam BEGIN SELECT 1; END"},
         "schéma databáze obsahuje cizí spoušť Spoust"},
        {"another table", {"CREATE TABLE Jina (a)"}, "schéma databáze obsahuje cizí tabulku Jina"},
        {"thirteen views each naming the one below three times", ViewsNamingTheOneBelow(13, 3),
         "schéma databáze obsahuje cizí pohled V0"},
        {"an index of another table", indexOfAnotherTable, "schéma databáze obsahuje cizí index Cizi"},
        {"a view under a name of SQLite's own",
         {"PRAGMA writable_schema = ON", "CREATE VIEW sqlite_pohled AS SELECT * FROM S_zaznam"},
         "schéma databáze obsahuje cizí pohled sqlite_pohled"},
        {"a virtual table under a name of SQLite's own",
         {"PRAGMA writable_schema = ON", "CREATE VIRTUAL TABLE sqlite_hledani USING fts5(a)"},
         "schéma databáze obsahuje cizí tabulku sqlite_hledani"},
        {"a view of a name longer than a banner shows",
         {QStringLiteral("CREATE VIEW \"%1\nx\" AS SELECT 1").arg(QString(60, u'P'))},
         "schéma databáze obsahuje cizí pohled " + QString(40, u'P') + "…"},
        {"the record table's name in other letters, as a view", {"DROP TABLE S_zaznam", "CREATE VIEW s_ZAZNAM AS SELECT 1"},
         "S_zaznam není tabulka"},
        {"no record table beside another table", {"DROP TABLE S_zaznam", "CREATE TABLE Jina (a)"},
         "schéma databáze obsahuje cizí tabulku Jina"},
        {"more indexes of the record table", {"CREATE INDEX Vlastni ON S_zaznam (Pocet_Imp, T)"}, {}},
        {"SQLite's statistics", {"ANALYZE"}, {}},
        {"SQLite's record of row numbers", {"CREATE TABLE Cislovani (id INTEGER PRIMARY KEY AUTOINCREMENT)",
                                            "INSERT INTO Cislovani DEFAULT VALUES", "DROP TABLE Cislovani"}, {}},
    };
    ServedProbe();
    PacedClock clockRuns(ts.clock, 100, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(db);
        StoreRecords(db, stored);
        ExecOn(db, c.statements);
        const qsizetype seen = station().status.WarningHistory().size();
        const auto outcome = RunOfADayWithinItsCost();
        const QStringList banners = station().status.WarningHistory().mid(seen);
        if (c.why.isEmpty()) {
            EXPECT_EQ(banners, QStringList());
            EXPECT_EQ(outcome.RowCount, 2);
        } else {
            EXPECT_EQ(banners, QStringList{Reported(db + ": " + c.why)});
            EXPECT_EQ(outcome.RowCount, 0);
        }
    }
}

// A year file as a station writes it, of a few records (one page of them at most) and nothing
// beside its table, whose table tree is then given three levels of as many cells as a page takes,
// every cell of a level pointing at the one page below: a file of a few pages that a scan of the
// table walks through its one leaf hundreds of millions of times.
void StoreTableOfSharedChildPages(const QString& path, int records = 3) {
    std::vector<StoredRecord> stored;
    for (int r = 0; r < records; ++r) stored.push_back({At(2026, 3, 1, 1, 0).addSecs(60 * r), 600 * (r + 1)});
    StoreRecords(path, stored);
    ExecOn(path, {"DROP INDEX S_zaznam_ID_Z", "DROP INDEX S_zaznam_Cas", "VACUUM"});
    ASSERT_TRUE(sharedchildpages::ShareChildren(path, "S_zaznam", 3, sharedchildpages::MostCells(4096)));
}

// The processor time of the whole process, every thread's, in seconds.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A file of 20 KB whose table pages share one child ends, for one probe and for four, in one
// banner naming the file and in nothing else, on the screen or in the log: no line of the
// engine's beside it. (What it costs is printed beside what good files of its size cost, for a
// person to compare: the deterministic bound of the work is tested below.)
TEST_F(ServedQueryTest, ATableWhosePagesShareOneChildEndsInOneBannerNamingTheFile) {
    QTemporaryDir goodServer;
    std::vector<int> servedSlots;
    std::vector<StoredRecord> good;
    for (int r = 0; r < 200; ++r) good.push_back({At(2026, 3, 1, 1, 0).addSecs(60 * r), 600});
    for (int i = 0; i < 4; ++i) {
        const int slot = ServedSlot + i;
        Probe(slot, "OV_1", "Vzdalena", "FILE:" + serverFolder);
        station().probes[slot].Configuration = QStringLiteral("xx - FILE:K%1").arg(ServerSlot + i);
        StoreTableOfSharedChildPages(archivefiles::DbFile(serverFolder, ServerSlot + i, 2026));
        ASSERT_EQ(QFileInfo(archivefiles::DbFile(serverFolder, ServerSlot + i, 2026)).size(), 20480);
        StoreRecords(archivefiles::DbFile(goodServer.path(), ServerSlot + i, 2026), good);
        servedSlots.push_back(slot);
    }
    // The processor time of the query of the first `probes` served probes, read from `folder`.
    auto cost = [&](std::size_t probes, const QString& folder, ArchiveQueryOutcome& outcome) {
        const std::vector<int> ticked(servedSlots.begin(), servedSlots.begin() + std::ptrdiff_t(probes));
        for (int slot : ticked) station().probes[slot].Connection = "FILE:" + folder;
        const double before = ProcessorSeconds();
        outcome = Run(ticked, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
        return ProcessorSeconds() - before;
    };
    for (const std::size_t probes : {std::size_t(1), std::size_t(4)}) {
        SCOPED_TRACE(probes);
        ArchiveQueryOutcome outcome;
        const double goodCost = cost(probes, goodServer.path(), outcome);
        EXPECT_EQ(outcome.RowCount, 200);
        const qsizetype seen = station().status.WarningHistory().size();
        testing::internal::CaptureStderr();
        const double hostileCost = cost(probes, serverFolder, outcome);
        const std::string logged = testing::internal::GetCapturedStderr();
        std::printf("[ processor time ] %zu probe(s): good files of 20 KB %.3f s, shared child pages %.3f s\n", probes,
                    goodCost, hostileCost);
        EXPECT_EQ(outcome.RowCount, 0);
        QStringList expected;
        for (std::size_t i = 0; i < probes; ++i)
            expected << Reported(archivefiles::DbFile(serverFolder, ServerSlot + int(i), 2026) +
                                 ": dotaz překročil mez práce");
        EXPECT_EQ(station().status.WarningHistory().mid(seen), expected);
        EXPECT_EQ(logged, "");
    }
}

// The threads of this process that came after `before` and ran at least `minimumMs` of
// processor time, each with its scheduling policy when last seen so (from /proc: the kernel's
// own view of them, whoever made them).
struct WorkingThread {
    qint64 cpuMs = 0;
    int policy = -1;
};
QSet<QString> ThreadsNow() {
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(tasks.begin(), tasks.end());
}
void LookAtNewThreads(const QSet<QString>& before, qint64 minimumMs, std::map<QString, WorkingThread>& seen) {
    const long ticksPerS = sysconf(_SC_CLK_TCK);
    for (const QString& tid : ThreadsNow()) {
        if (before.contains(tid)) continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly)) continue;  // ended meanwhile
        // After the name's closing bracket: state is field 3, utime 14, stime 15, policy 41.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 39) continue;
        const qint64 cpuMs = (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticksPerS;
        if (cpuMs >= minimumMs) seen[tid] = {cpuMs, fields[38].toInt()};
    }
}

// The readers of a query give way to the cycle and the windows: a reader busy at full processor
// on a hostile file runs at batch policy, which on a busy machine lets the station's own threads
// run as soon as they wake, so no query holds the cycle longer than the machine does.
TEST_F(ServedQueryTest, TheReadersOfAHostileFileGiveWayToTheStation) {
    std::vector<int> ticked;
    for (int i = 0; i < 4; ++i) {
        const int slot = ServedSlot + i;
        Probe(slot, "OV_1", "Vzdalena", "FILE:" + serverFolder);
        station().probes[slot].Configuration = QStringLiteral("xx - FILE:K%1").arg(ServerSlot + i);
        const QString file = archivefiles::DbFile(serverFolder, ServerSlot + i, 2026);
        StoreTableOfSharedChildPages(file);
        ASSERT_TRUE(longindexkeys::Lengthen(file, 20 * 1000 * 1000, longindexkeys::Lengthened::Padded));
        ticked.push_back(slot);
    }
    // A reader is judged once it worked 30 ms: a thread just made may run a little before it
    // gives way, never that long.
    constexpr qint64 WorkedMs = 30;
    const QSet<QString> before = ThreadsNow();
    std::map<QString, WorkingThread> seen;
    std::atomic<bool> querying{true};
    std::thread looking([&] {
        while (querying.load()) {
            LookAtNewThreads(before + QSet<QString>{QString::number(gettid())}, WorkedMs, seen);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto outcome = Run(ticked, At(2026, 3, 1, 0, 0), At(2026, 3, 31, 0, 0));
    querying = false;
    looking.join();
    EXPECT_EQ(outcome.RowCount, 0);
    ASSERT_FALSE(seen.empty()) << "no reader was seen at work";
    for (const auto& [tid, thread] : seen)
        EXPECT_EQ(thread.policy, SCHED_BATCH) << "thread " << tid.toStdString() << " read " << thread.cpuMs
                                              << " ms at policy " << thread.policy;
}

// A served probe whose configuration names no slot of the other station has no file to read:
// the banner names the probe and the folder its file would be in, and says why, as a sentence
// in the query's failure message.
TEST_F(ServedQueryTest, AServedProbeNamingNoSlotOfTheOtherStationIsNamedInTheFailureMessage) {
    ServedProbe();
    for (const QString configuration : {"xx - FILE:K", "xx - FILE:K1", ""}) {
        SCOPED_TRACE(configuration.toStdString());
        station().probes[ServedSlot].Configuration = configuration;
        const qsizetype seen = station().status.WarningHistory().size();
        EXPECT_EQ(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).RowCount, 0);
        EXPECT_EQ(station().status.WarningHistory().mid(seen),
                  QStringList{"Nastala chyba při přístupu k souboru sondy 5 „Vzdalena“ ve složce " + serverFolder +
                              "/DATABASE/2026 (její konfigurace „" + configuration +
                              "“ nekončí dvoumístným číslem sondy vzdálené stanice)"});
    }
    // A probe without a name is named by its number alone.
    station().probes[ServedSlot].Name.clear();
    const qsizetype seen = station().status.WarningHistory().size();
    Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    EXPECT_EQ(station().status.WarningHistory().mid(seen),
              QStringList{"Nastala chyba při přístupu k souboru sondy 5 ve složce " + serverFolder +
                          "/DATABASE/2026 (její konfigurace „“ nekončí dvoumístným číslem sondy vzdálené stanice)"});
}

// Whatever stands at a year's name of the folder, the folder's bulk reader is free for what comes
// next: the row import of the same folder reads its "DIDU.CFG", and a good file put at that name
// is read by the next query.
TEST_F(ServedQueryTest, APipeAtAYearsNameHoldsNeitherTheRowImportNorTheNextQuery) {
    ServedProbe();
    QDir().mkpath(QFileInfo(ServerDb(2026)).path());
    WriteBytes(serverFolder + "/DIDU.CFG", "radky stanice\r\n");
    std::optional<BlockingFifo> pipe(std::in_place, ServerDb(2026));
    ASSERT_TRUE(pipe->Made());
    PacedClock clockRuns(ts.clock, 100, 10);  // the hand-set clock goes on while events run

    EXPECT_EQ(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).RowCount, 0);
    const comm::ServedFile imported = comm::ReadOtherStationConfigInBulk(station(), serverFolder);
    EXPECT_EQ(imported.result, comm::ServedRead::Read);
    EXPECT_EQ(imported.bytes, "radky stanice\r\n");
    QFile::remove(ServerDb(2026));
    StoreRecords(ServerDb(2026), {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 1200}});
    EXPECT_EQ(Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).RowCount, 2)
        << station().status.WarningText().toStdString();
    EXPECT_FALSE(pipe->Expired()) << "the pipe held the folder's reader until it was let go";
}

// A served folder that answers gives byte for byte the result of the same database read as the
// station's own: rows, grid, captions, graph and export.
TEST_F(ServedQueryTest, AServedDatabaseGivesWhatTheSameDatabaseGivesAsTheStationsOwn) {
    struct Result {
        ArchiveQueryOutcome outcome;
        QByteArray exported;
        std::vector<std::pair<double, double>> points;
        std::vector<std::tuple<int, int, QString>> captions;
        QString name, unit;
        int probe = 0;
    };
    auto query = [&](int slot) {
        Result r;
        r.outcome = Run({slot}, At(2025, 12, 31, 0, 0), At(2026, 1, 1, 12, 0));
        const ArchiveState& a = station().archive;
        r.exported = ArchiveExportBytes(a.Grid);
        for (int i = 0; i < r.outcome.RowCount; ++i) {
            const GraphPoint& p = station().archive.GraphPointAt(0, i);
            r.points.emplace_back(p.Time, p.Value);
        }
        for (const auto& c : a.Grid.Captions) r.captions.emplace_back(c.Left, c.Width, c.Text);
        r.name = a.ArchiveGraphNames[0];
        r.unit = a.ArchiveGraphUnits[0];
        return r;
    };
    constexpr int OwnSlot = 3;
    Probe(OwnSlot, "KORVIN", "Radon");
    ServedProbe("KORVIN");
    station().probes[ServedSlot].Name = "Radon";
    const std::vector<StoredRecord> years[] = {
        {{At(2025, 12, 31, 12, 0), 3000, 600, 10, 12.5, 81}, {At(2025, 12, 31, 23, 59, 30), 5}},
        {{At(2026, 1, 1, 0, 0), 4200, 600, 10, 11.0, 85}, {At(2026, 1, 1, 6, 0), 3600, 0, 10, std::nullopt, 86},
         {At(2026, 1, 1, 7, 0), 1000000000, 600, 60, -3.25, std::nullopt}}};
    for (int year : {2025, 2026}) {
        StoreRecords(archivefiles::DbFile(ts.dir.path(), OwnSlot, year), years[year - 2025]);
        QDir().mkpath(QFileInfo(ServerDb(year)).path());
        ASSERT_TRUE(QFile::copy(archivefiles::DbFile(ts.dir.path(), OwnSlot, year), ServerDb(year)));
    }
    const Result own = query(OwnSlot);
    const Result served = query(ServedSlot);
    ASSERT_EQ(own.outcome.RowCount, 4);
    EXPECT_EQ(served.outcome.RowCount, own.outcome.RowCount);
    EXPECT_EQ(served.outcome.SeriesCount, own.outcome.SeriesCount);
    EXPECT_EQ(served.exported, own.exported);
    EXPECT_EQ(served.points, own.points);
    EXPECT_EQ(served.captions, own.captions);
    EXPECT_EQ(served.name, own.name);
    EXPECT_EQ(served.unit, own.unit);
}

// Another station's folder may be named with characters a URI reads otherwise ("#", "?", "%",
// blanks, letters beyond ASCII): the file opened is the file named.
TEST_F(ServedQueryTest, AFolderNamedWithCharactersAUriReadsOtherwiseIsReadAsNamed) {
    serverFolder = server.filePath(QStringLiteral("stanice #2? 100% Řež"));
    ServedProbe();
    StoreRecords(ServerDb(2026), {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 1200}});
    const auto outcome = Run({ServedSlot}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    EXPECT_EQ(outcome.RowCount, 2) << station().status.WarningHistory().join(" | ").toStdString();
}

// The file's bytes are replaced where they lie, the moment SQLite opens it through the station's
// file access: after every look the station took at it, before SQLite reads a byte of it.
class RewrittenAsOpened {
public:
    RewrittenAsOpened(const QString& path, const QByteArray& bytes) : vfs_(sqlite3_vfs_find(countedreads::VfsName())) {
        path_ = QFile::encodeName(path);
        bytes_ = bytes;
        original_ = vfs_->xOpen;
        vfs_->xOpen = Open;
    }
    ~RewrittenAsOpened() { vfs_->xOpen = original_; }
    RewrittenAsOpened(const RewrittenAsOpened&) = delete;
    RewrittenAsOpened& operator=(const RewrittenAsOpened&) = delete;

private:
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        const int rc = original_(vfs, name, file, flags, outFlags);
        if (!(flags & SQLITE_OPEN_MAIN_DB)) return rc;
        const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
        const bool rewritten = fd >= 0 && ::pwrite(fd, bytes_.constData(), std::size_t(bytes_.size()), 0) == bytes_.size() &&
                               ::ftruncate(fd, bytes_.size()) == 0;
        if (fd >= 0) ::close(fd);
        EXPECT_TRUE(rewritten);
        return rc;
    }
    sqlite3_vfs* const vfs_;
    static inline QByteArray path_, bytes_;
    static inline int (*original_)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*) = nullptr;
};

// The schema SQLite parses is the schema the station judged: a file rewritten between the two,
// from the station's own three entries to a schema far past the bounds, is parsed as it was judged,
// and costs no more.
TEST(ServedDatabaseSchema, ARewrittenFileIsParsedAsJudged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S01_2026.MDB"));
    const QString larger = dir.filePath(QStringLiteral("larger.MDB"));
    StoreRecords(path, {{At(2026, 3, 1, 1, 0), 600}});
    StoreRecords(larger, {{At(2026, 3, 1, 1, 0), 600}});
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(larger, ArchiveDatabase::Access::ReadWrite));
        ASSERT_TRUE(db.Exec("PRAGMA writable_schema = ON"));
        QString body;
        while (body.size() < 60 * 1024) body += " SELECT 1;";
        for (int e = 0; e < 20; ++e)
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO sqlite_schema VALUES ('trigger', 'Navic%1', 'S_zaznam', 0, "
                                               "'CREATE TRIGGER Navic%1 AFTER INSERT ON S_zaznam BEGIN%2 END')")
                                    .arg(e)
                                    .arg(body)));
    }
    const RewrittenAsOpened rewritten(path, ReadBytes(larger));
    const sqlite3_int64 memoryBefore = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    WorkProgress progress;
    const std::atomic<bool> stop{false};
    ArchiveDatabase db;
    ASSERT_TRUE(db.OpenServed(path, {&progress, &stop})) << db.LastError().toStdString();
    std::optional<double> entries;
    EXPECT_TRUE(db.ForEachRow("SELECT COUNT(*) FROM sqlite_schema", {},
                              [&](const ArchiveDatabase::NumberRow& row) { entries = row[0]; }))
        << db.LastError().toStdString();
    EXPECT_EQ(entries, 3.0);
    EXPECT_LT(sqlite3_memory_highwater(0) - memoryBefore, 8 << 20);
}

// The work asked of another station's file is bounded, counted as it moves, and stops once its
// waiter gave up: a query the record table's check lets through still ends when its steps are
// spent, and the pages SQLite reads count as moved on the thread that names its progress.
TEST(ServedDatabaseWork, IsBoundedCountedAndStopsWhenGivenUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S01_2026.MDB"));
    StoreMinuteRecords(path, At(2026, 1, 1, 0, 0), 20000);
    // Reads every page of the table.
    const QString everyRow = QStringLiteral("SELECT COUNT(*) FROM S_zaznam WHERE Pocet_Imp >= ?");
    const struct {
        const char* name;
        std::optional<untrusteddb::Work> bound;
        bool stopped;
        bool counted;     // the reads counted on this thread
        QString failure;  // empty: the query ends with its row
    } cases[] = {
        {"within its bound", std::nullopt, false, false, {}},
        {"its reads counted", std::nullopt, false, true, {}},
        {"its steps spent", untrusteddb::Work{20000, 1 << 30, 1 << 30}, false, false,
         QStringLiteral("dotaz překročil mez práce")},
        {"its bytes spent", untrusteddb::Work{1 << 30, 1 << 30, 20000}, false, false,
         QStringLiteral("dotaz překročil mez práce")},
        {"given up", std::nullopt, true, false, QStringLiteral("operace s databází byla přerušena")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkProgress progress;
        std::atomic<bool> stop{false};
        std::optional<countedreads::Scope> counting;
        if (c.counted) counting.emplace(&progress);
        ArchiveDatabase db;
        ASSERT_TRUE(db.OpenServed(path, {&progress, &stop, c.bound})) << db.LastError().toStdString();
        stop = c.stopped;
        std::optional<double> rows;
        const bool read = db.ForEachRow(everyRow, {0}, [&](const ArchiveDatabase::NumberRow& row) { rows = row[0]; });
        EXPECT_EQ(read, c.failure.isEmpty());
        if (read) EXPECT_EQ(rows, 20000.0);
        if (!read) EXPECT_EQ(db.LastError(), c.failure);
        // A step counts once per thousand; a byte read once each.
        const quint64 tableBytes = quint64(QFileInfo(path).size() / 4);
        if (c.counted)
            EXPECT_GT(progress.Count(), tableBytes);
        else
            EXPECT_LT(progress.Count(), tableBytes);
        EXPECT_GT(progress.Count(), 0u);
    }
}

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A day's read of another station's year file as the archive query's reader does it, on the
// calling thread, with what it cost: the thread's processor time and SQLite's memory at its height
// over what it held before.
struct DayRead {
    YearJob job;
    double seconds = 0;
    sqlite3_int64 memory = 0;
};

DayRead ReadADay(const QString& path, const std::atomic<bool>& stop = {}) {
    DayRead read;
    read.job.path = path;
    read.job.range = {2026, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)};
    WorkProgress progress;
    const untrusteddb::Watch watch{&progress, &stop};
    const sqlite3_int64 memoryBefore = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    const double before = ThreadSeconds();
    ReadYear(read.job, &watch);
    read.seconds = ThreadSeconds() - before;
    read.memory = sqlite3_memory_highwater(0) - memoryBefore;
    return read;
}

// A station's file of one-second records (its shortest period) from 28 February to 3 March 2026,
// the query's day among them: about what a station writes in the most records a day holds.
void StoreSecondRecords(const QString& path, int pageSize = 4096) {
    StoreRecords(path, {});
    ExecOn(path, {QStringLiteral("PRAGMA page_size = %1").arg(pageSize), "VACUUM",
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                                 "INSERT INTO S_zaznam SELECT i + 1, %2 + i / 86400.0, 60 + i % 7, 1, 21.5, 40, 1 FROM n")
                      .arg(3 * 86400)
                      .arg(daycount::FromDateTime(At(2026, 2, 28, 0, 0)), 0, 'f', 6)});
}

// A station's file of 200 minute records on the query's day, at the page size.
void StoreAFewMinuteRecords(const QString& path, int pageSize) {
    StoreRecords(path, {});
    ExecOn(path, {QStringLiteral("PRAGMA page_size = %1").arg(pageSize), "VACUUM",
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 200) "
                                 "INSERT INTO S_zaznam SELECT i + 1, %1 + i / 1440.0, 600, 60, 21.5, 40, 60 FROM n")
                      .arg(daycount::FromDateTime(At(2026, 3, 1, 1, 0)), 0, 'f', 6)});
}

// What another station's file costs the archive query follows what a station's file needs for
// the query, never the file's length: a file of a few pages whose table's tree is walked over and
// over, or whose index holds keys as long as the file on chains through one page, costs the same
// at 20 KB, padded with zero pages to 20 MB, made sparse to 1 GB or grown while it is read, at
// every page size, and within what good files cost for the same day: a fraction of a second of
// processor time and a few MiB beyond them. A key longer than a record of the station's columns
// is refused where it is met, never read whole.
TEST(ServedDatabaseWork, CostsWhatAGoodFileOfTheQueryCostsWhateverItsLength) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.MDB"));
    // The good files: a day of one-second records, and a few minute records.
    double goodSeconds = 0;
    sqlite3_int64 goodMemory = 0;
    for (const auto& make : std::vector<std::function<void()>>{[&] { StoreSecondRecords(good); },
                                                               [&] { StoreAFewMinuteRecords(good, 4096); }}) {
        QFile::remove(good);
        make();
        const DayRead read = ReadADay(good);
        EXPECT_EQ(read.job.error, "");
        EXPECT_EQ(read.job.read, YearRead::Rows);
        std::printf("[ cost ] good file of %lld bytes: %zu rows, %.3f s, %lld KiB\n", QFileInfo(good).size(),
                    read.job.rows.size(), read.seconds, read.memory >> 10);
        goodSeconds = std::max(goodSeconds, read.seconds);
        goodMemory = std::max(goodMemory, read.memory);
    }
    constexpr qint64 MB = 1000 * 1000, GB = 1000 * MB;
    using longindexkeys::Lengthened;
    auto sharedChildren = [](qint64 length, Lengthened how) {
        return [=](const QString& p) {
            StoreTableOfSharedChildPages(p);
            ASSERT_TRUE(longindexkeys::Lengthen(p, length, how));
        };
    };
    auto longKeys = [](int pageSize, qint64 length, Lengthened how) {
        return [=](const QString& p) {
            StoreAFewMinuteRecords(p, pageSize);
            ASSERT_TRUE(longindexkeys::LongKeys(p, "S_zaznam_Cas", length / 2));
            ASSERT_TRUE(longindexkeys::Lengthen(p, length, how));
        };
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool grows = false;  // a writer appends to it while it is read
    } cases[] = {
        {"table pages sharing one child, 20 KB", sharedChildren(0, Lengthened::Padded)},
        {"the same padded with zero pages to 20 MB", sharedChildren(20 * MB, Lengthened::Padded)},
        {"the same made sparse to 1 GB", sharedChildren(GB, Lengthened::Sparse)},
        {"the same while a writer appends to it", sharedChildren(0, Lengthened::Padded), true},
        {"long index keys in 20 KB", longKeys(4096, 20 * 1024, Lengthened::Sparse)},
        {"long index keys in 1 MB", longKeys(4096, MB, Lengthened::Padded)},
        {"long index keys in 20 MB of 512-byte pages", longKeys(512, 20 * MB, Lengthened::Padded)},
        {"long index keys in 20 MB of 64 KiB pages", longKeys(65536, 20 * MB, Lengthened::Sparse)},
        {"long index keys in 1 GB made sparse", longKeys(4096, GB, Lengthened::Sparse)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("S01_2026.MDB"));
        QFile::remove(path);
        c.make(path);
        std::atomic<bool> reading{true};
        std::thread writer;
        if (c.grows)
            writer = std::thread([&] {
                QFile file(path);
                if (!file.open(QIODevice::ReadWrite)) return;
                const QByteArray pages(64 * 4096, '\0');
                for (qint64 at = file.size(); reading && at < 200 * MB; at += pages.size()) {
                    file.seek(at);
                    file.write(pages);
                    file.flush();
                    QByteArray count(4, '\0');
                    sharedchildpages::Put32(count, 0, quint32((at + pages.size()) / 4096));
                    file.seek(28);
                    file.write(count);
                    file.flush();
                }
            });
        const DayRead read = ReadADay(path);
        reading = false;
        if (writer.joinable()) writer.join();
        std::printf("[ cost ] %s (%lld bytes): %.3f s, %lld KiB, %s\n", c.name, QFileInfo(path).size(), read.seconds,
                    read.memory >> 10, qPrintable(read.job.error));
        EXPECT_TRUE(read.job.error.startsWith(path + ": ")) << read.job.error.toStdString();
        EXPECT_TRUE(read.job.rows.empty());
        EXPECT_LT(read.seconds, goodSeconds + 0.25);
        EXPECT_LT(read.memory, goodMemory + (16 << 20));
    }
}

// A read given up stops at once: once nobody waits for it (its folder named as not answering, the
// station ending), its reader takes no more than a few hundredths of a second of processor time,
// whatever the file makes one step of the engine cost.
TEST(ServedDatabaseWork, AReadGivenUpStopsAtOnce) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        ArchiveYearRange range;
    } cases[] = {
        {"table pages sharing one child, a year's query",
         [](const QString& p) { StoreTableOfSharedChildPages(p); },
         {2026, At(2026, 1, 1, 0, 0), At(2026, 12, 31, 23, 59)}},
        {"long index keys in 1 GB made sparse",
         [](const QString& p) {
             StoreAFewMinuteRecords(p, 4096);
             ASSERT_TRUE(longindexkeys::LongKeys(p, "S_zaznam_Cas", 500 * 1000 * 1000));
             ASSERT_TRUE(longindexkeys::Lengthen(p, 1000 * 1000 * 1000, longindexkeys::Lengthened::Sparse));
         },
         {2026, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("S01_2026.MDB"));
        QFile::remove(path);
        c.make(path);
        WorkProgress progress;
        std::atomic<bool> stop{false}, done{false};
        YearJob job;
        job.path = path;
        job.range = c.range;
        double atTheEnd = 0;
        std::thread reader([&] {
            const countedreads::Scope counted(&progress);
            const untrusteddb::Watch watch{&progress, &stop};
            ReadYear(job, &watch);
            atTheEnd = ThreadSeconds();
            done = true;
        });
        clockid_t readersClock{};
        ASSERT_EQ(pthread_getcpuclockid(reader.native_handle(), &readersClock), 0);
        // Given up once it has begun to work: its first read counted, or its end.
        while (!done && progress.Count() == 0) std::this_thread::yield();
        timespec t{};
        clock_gettime(readersClock, &t);
        stop = true;
        reader.join();
        const double afterTheStop = atTheEnd - (double(t.tv_sec) + double(t.tv_nsec) / 1e9);
        std::printf("[ cost ] %s: %.3f s after it was given up, %s\n", c.name, afterTheStop, qPrintable(job.error));
        EXPECT_LT(afterTheStop, 0.1);
        EXPECT_TRUE(job.error.startsWith(path + ": ")) << job.error.toStdString();
    }
}

}  // namespace
