/*
 * Checks RunArchiveQuery. It takes a range and the ticked probe slots, reads each probe's yearly
 * database files for the years the range spans, and lays the records out in the station's grid as
 * one column block per probe, side by side. It also fills the graph point table, names and
 * ArchiveProbe in ArchiveState. Trouble with one probe, such as an empty period, a missing file or
 * too many records, becomes a warning banner and the query goes on; a reversed range goes to the
 * prompt. A query that is already running, marked by QueryRunning, keeps a second query from
 * starting.
 */
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDbFiles.h"
#include <QTimer>
#include "archive/ArchiveQuery.h"
#include "archive/ArchiveTestSupport.h"
#include "support/PatientWait.h"
#include <QFile>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace archivetest;

namespace {

using Stored = StoredRecord;

// Keeps the tests reading as inserts; the records are stored through the shared test support.
void Insert(const QString& path, const std::vector<Stored>& rows) { StoreRecords(path, rows); }

// Fixture with a temporary station. Db gives the path of a probe's database for one year under the
// station folder, and Column reads one grid column top to bottom, header row included.
class QueryTest : public ::testing::Test {
protected:
    Station& station() { return *ts.station; }
    ArchiveGrid& grid() { return station().archive.Grid; }
    void Probe(int slot, const char* type, const char* name, const char* unit = "nSv/h") {
        ProbeRecord& p = station().probes[slot];
        p.Type = type;
        p.Name = QString::fromUtf8(name);
        p.Unit = unit;
    }
    QString Db(int slot, int year) { return archivefiles::DbFile(ts.dir.path(), slot, year); }
    // The request is built from the from time, the to time and the ticked slots, in that order.
    ArchiveQueryOutcome Run(std::vector<int> ticked, QDateTime from, QDateTime to) {
        return RunArchiveQuery(station(), {from, to, std::move(ticked)});
    }
    QStringList Column(int col) {
        QStringList cells;
        for (int r = 0; r < grid().Rows(); ++r) cells << grid().Text(r, col);
        return cells;
    }
    TempStation ts;
};

// With no probe ticked the query does not run, yet it still saves the range to the settings,
// switches the log scale off and shows a banner.
TEST_F(QueryTest, NothingTickedOnlyShowsTheBanner) {
    station().archive.GraphLogScale = true;
    const auto outcome = Run({}, At(2026, 1, 1, 0, 0), At(2026, 2, 1, 0, 0));
    EXPECT_FALSE(outcome.Ran);
    EXPECT_EQ(station().status.WarningText(), "Pro vytvoření grafu dat nejsou vybrány žádné sondy !");
    EXPECT_EQ(station().settings.ArchiveFrom, At(2026, 1, 1, 0, 0));
    EXPECT_EQ(station().settings.ArchiveTo, At(2026, 2, 1, 0, 0));
    EXPECT_FALSE(station().archive.GraphLogScale);
}

// Each piece is cut to whole minutes, dropping seconds at both ends. A year's piece ends at 23:59
// on 31 December, the next starts at 00:00 on 1 January, and a range ending before its start gives
// no pieces.
TEST(QueryYears, RangeSplitsIntoYearsToTheMinute) {
    struct Case {
        QDateTime from, to;
        std::vector<std::pair<QDateTime, QDateTime>> years;
    } cases[] = {
        {At(2026, 3, 1, 8, 30, 45), At(2026, 3, 2, 9, 15, 59), {{At(2026, 3, 1, 8, 30), At(2026, 3, 2, 9, 15)}}},
        {At(2025, 12, 30, 10, 0), At(2026, 1, 2, 10, 0),
         {{At(2025, 12, 30, 10, 0), At(2025, 12, 31, 23, 59)}, {At(2026, 1, 1, 0, 0), At(2026, 1, 2, 10, 0)}}},
        {At(2024, 6, 1, 0, 0), At(2026, 6, 1, 0, 0),
         {{At(2024, 6, 1, 0, 0), At(2024, 12, 31, 23, 59)},
          {At(2025, 1, 1, 0, 0), At(2025, 12, 31, 23, 59)},
          {At(2026, 1, 1, 0, 0), At(2026, 6, 1, 0, 0)}}},
        {At(2026, 1, 1, 0, 0), At(2025, 1, 1, 0, 0), {}},
    };
    for (const Case& c : cases) {
        const auto years = SplitRangeByYear(c.from, c.to);
        ASSERT_EQ(years.size(), c.years.size());
        for (size_t i = 0; i < years.size(); ++i) {
            EXPECT_EQ(years[i].Lower, c.years[i].first);
            EXPECT_EQ(years[i].Upper, c.years[i].second);
        }
    }
}

// The headers depend on the type and, for some types, on the name or the exact case of the unit.
// TRV3D shows EDP for nSv/h but N for nsv/h, BLY_02 follows the probe name, and HUR16 gets the
// general block. Every block has one width per header.
TEST(QueryBlocks, HeadersFollowTypeNameAndUnit) {
    struct Case {
        const char* type;
        const char* name;
        const char* unit;
        QStringList headers;
    } cases[] = {
        {"GELMA", "", "m3/h", {"č.", "Datum a čas", "Průtok [m3/h]", "t [s]"}},
        {"BLY_02", "ALFA TEPLOTA", "Bq/m3", {"č.", "Datum a čas", "av [Bq/m3]", "t [s]"}},
        {"BLY_02", "PRUTOK", "l/min", {"č.", "Datum a čas", "P [l/min]", "t [s]"}},
        {"BLY_02", "teplota", "C", {"č.", "Datum a čas", "", "t [s]"}},
        {"KOB3", "", "cps", {"č.", "Datum a čas", "N [cps]", "t [s]"}},
        {"TRV3D", "", "nSv/h", {"č.", "Datum a čas", " EDP [nSv/h]", "t [s]"}},
        {"TRV3D", "", "nsv/h", {"č.", "Datum a čas", " N [nsv/h]", "t [s]"}},
        {"KOB2_A", "", "Bq", {"č.", "Datum a čas", " av [Bq]", "t [s]"}},
        {"OV_1", "", "mA", {"č.", "Datum a čas", " I [mA]", "t [s]"}},
        {"KORVIN", "", "Bq/m3", {"č.", "Datum a čas", " av [Bq/m3]", "T [°C]", "H [%]", "t [s]"}},
        {"XE02", "", "m/s", {"č.", "Datum a čas", " m/s", "D [°]", "Š [°]", "V [m]"}},
        {"HUR16", "", "x", {"č.", "Datum a čas", "Hodnota [x]", "t [s]"}},
    };
    for (const Case& c : cases) {
        ProbeRecord p;
        p.Type = c.type;
        p.Name = c.name;
        p.Unit = QString::fromUtf8(c.unit);
        const ArchiveColumnBlock block = ColumnBlockFor(p);
        EXPECT_EQ(block.Headers, c.headers) << c.type << " " << c.name;
        EXPECT_EQ(block.Widths.size(), size_t(c.headers.size()));
    }
}

// Four of the seven records fall in the range. A piece's upper bound is the minute itself, so
// records 20 or 30 seconds past 23:59 or past the end minute are left out, while one 30 seconds
// into 1 January is kept. Numbering runs on across the two files into one block.
TEST_F(QueryTest, YearsOfARangeFollowEachOtherInOneBlock) {
    Probe(3, "TRV3D", "Brána");
    Insert(Db(3, 2025), {{At(2025, 12, 30, 9, 59), 1},        // before the range
                         {At(2025, 12, 30, 10, 0), 6000},
                         {At(2025, 12, 31, 23, 59, 0), 12000},
                         {At(2025, 12, 31, 23, 59, 30), 5}}); // after the year's last minute
    Insert(Db(3, 2026), {{At(2026, 1, 1, 0, 0, 30), 18000},
                         {At(2026, 1, 2, 10, 0, 0), 24000},
                         {At(2026, 1, 2, 10, 0, 20), 7}});    // within the end minute, after :00
    const auto outcome = Run({3}, At(2025, 12, 30, 10, 0), At(2026, 1, 2, 10, 0));
    ASSERT_TRUE(outcome.Ran);
    EXPECT_EQ(outcome.SeriesCount, 1);
    EXPECT_EQ(Column(0).mid(0, 5), QStringList({"č.", "1", "2", "3", "4"}));
    EXPECT_EQ(Column(2).mid(1, 4), QStringList({"0.100", "0.200", "0.300", "0.400"}));
    EXPECT_EQ(grid().Text(3, 1), "01.01.2026 00:00:30");
    EXPECT_EQ(grid().Text(5, 0), "");
    EXPECT_TRUE(grid().Visible);
    // The graph row after the fourth record stays at time 0. The query leaves the series name and
    // the probe slot for the graph, and one caption over the single block.
    ArchiveState& a = station().archive;
    EXPECT_DOUBLE_EQ(a.GraphPointAt(0, 3).Value, 0.4);
    EXPECT_EQ(a.GraphPointAt(0, 4).Time, 0.0);
    EXPECT_EQ(a.ArchiveGraphNames[0], QString::fromUtf8("Brána"));
    EXPECT_EQ(a.ArchiveProbe, 3);
    ASSERT_EQ(grid().Captions.size(), 1u);
}

// Blocks follow the ticked order: KORVIN's six columns, then four each for the general block and
// OV_1. Each caption sits over its own block, and the third block's caption carries that probe's
// name.
TEST_F(QueryTest, BlocksStandSideBySideAndCaptionsOverTheirOwnBlocks) {
    Probe(2, "KORVIN", "Radon");
    Probe(5, "HUR16", "Panel");  // a type without a block of its own: the general one
    Probe(9, "OV_1", "Proud");
    for (int slot : {2, 5, 9}) Insert(Db(slot, 2026), {{At(2026, 2, 1, 8, 0), 600}, {At(2026, 2, 1, 8, 10), 1200}});
    const auto outcome = Run({2, 5, 9}, At(2026, 2, 1, 0, 0), At(2026, 2, 2, 0, 0));
    EXPECT_EQ(outcome.SeriesCount, 3);
    ASSERT_EQ(grid().Cols(), 6 + 4 + 4);
    EXPECT_EQ(grid().Text(0, 6), "č.");
    EXPECT_EQ(grid().Text(1, 2), "1.000E+01");  // radon's own block is untouched
    EXPECT_EQ(grid().Text(1, 8), "6.000E+02");  // the panel probe's stored value
    EXPECT_EQ(grid().Text(2, 12), "20.0");
    ASSERT_EQ(grid().Captions.size(), 3u);
    EXPECT_EQ(grid().Captions[1].Left, 5200);
    EXPECT_EQ(grid().Captions[2].Left, 9200);
    EXPECT_EQ(grid().Captions[2].Text, "Proud");
    EXPECT_EQ(grid().ColAlignment(13), 1);
}

// Probe 1's only record lies outside the range, which gives an empty-period banner; probe 2 has no
// file, which gives a file-access banner naming S02_2026.MDB. Probe 3 still fills its value cell
// at column 10, so the query went on after both.
TEST_F(QueryTest, EmptyYearMissingFileAndBadRangeAreReportedAndTheQueryGoesOn) {
    Probe(1, "OV_1", "Prvni");
    Probe(2, "OV_1", "Druha");
    Probe(3, "OV_1", "Treti");
    Insert(Db(1, 2026), {{At(2026, 5, 1, 0, 0), 1}});
    Insert(Db(3, 2026), {{At(2026, 3, 1, 0, 0), 600}});
    Run({1, 2, 3}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    const QStringList& banners = station().status.WarningHistory();
    ASSERT_EQ(banners.size(), 2);
    EXPECT_EQ(banners[0], "Sonda Prvni nemá v archivu žádné záznamy vybraného časového období.");
    EXPECT_TRUE(banners[1].startsWith("Nastala chyba při přístupu k souboru ")) << banners[1].toStdString();
    EXPECT_TRUE(banners[1].contains("S02_2026.MDB"));
    EXPECT_FALSE(QFileInfo::exists(Db(2, 2026)));  // reading never creates a database
    EXPECT_EQ(grid().Text(1, 10), "10.0");

    // A reversed range is put to the prompt once per ticked probe, three times, with an
    // exclamation icon, and the grid then has 12 columns, three blocks of four.
    Run({1, 2, 3}, At(2026, 3, 1, 0, 0), At(2025, 3, 2, 0, 0));
    EXPECT_EQ(ts.prompt.asked.count("ZOLT|Pozor, časové období je nesprávně zadané !"), 3);
    EXPECT_EQ(ts.prompt.IconOf("Pozor, časové období"), Prompt::Icon::Exclamation);
    EXPECT_EQ(grid().Cols(), 12);
}

// Only the first 15 ticked probes are queried, giving 15 blocks of 4 columns. The extra ticks
// bring a single prompt rather than one each, and ArchiveProbe ends on slot 15, the last one
// queried.
TEST_F(QueryTest, MoreThanFifteenProbesGiveOneMessage) {
    std::vector<int> ticked;
    for (int slot = 1; slot <= 20; ++slot) {
        Probe(slot, "OV_1", "P");
        ticked.push_back(slot);
    }
    Insert(Db(1, 2026), {{At(2026, 3, 1, 0, 0), 600}});
    const auto outcome = Run(ticked, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    EXPECT_EQ(outcome.SeriesCount, 15);
    EXPECT_EQ(grid().Cols(), 60);
    EXPECT_EQ(ts.prompt.asked.size(), 1);
    EXPECT_EQ(station().archive.ArchiveProbe, 15);
}

// A file under the legacy name in the station folder is renamed to the current name before it is
// read. Remote probes have a Connection of FILE: plus a folder, with or without a trailing slash,
// and a Configuration ending in FILE:K and a number; their files are read in place, legacy name
// kept. The slot with K/ ends in a banner about the remote station.
TEST_F(QueryTest, LegacyNameIsRenamedAndRemoteStationsAreReadInPlace) {
    Probe(4, "OV_1", "Mistni");
    Insert(archivefiles::LegacyDbFile(ts.dir.path(), 4, 2026), {{At(2026, 3, 1, 1, 0), 600}});
    QTemporaryDir other;
    Insert(archivefiles::DbFile(other.path(), 12, 2026), {{At(2026, 3, 1, 2, 0), 1200}});
    Insert(archivefiles::LegacyDbFile(other.path(), 13, 2026), {{At(2026, 3, 1, 3, 0), 1800}});
    Probe(6, "OV_1", "Vzdalena");
    station().probes[6].Connection = "FILE:" + other.path();
    station().probes[6].Configuration = "xx - FILE:K12";
    Probe(7, "OV_1", "Vzdalena stara");
    station().probes[7].Connection = "FILE:" + other.path() + "/";
    station().probes[7].Configuration = "xx - FILE:K13";
    Probe(8, "OV_1", "Spatna");
    station().probes[8].Connection = "FILE:" + other.path();
    station().probes[8].Configuration = "xx - FILE:K/";

    Run({4, 6, 7, 8}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    EXPECT_TRUE(QFileInfo::exists(Db(4, 2026)));
    EXPECT_FALSE(QFileInfo::exists(archivefiles::LegacyDbFile(ts.dir.path(), 4, 2026)));
    EXPECT_TRUE(QFileInfo::exists(archivefiles::LegacyDbFile(other.path(), 13, 2026)));
    EXPECT_EQ(grid().Text(1, 2), "10.0");
    EXPECT_EQ(grid().Text(1, 6), "20.0");
    EXPECT_EQ(grid().Text(1, 10), "30.0");
    EXPECT_TRUE(station().status.WarningText().contains("vzdálené stanice"));
}

TEST_F(QueryTest, OldFileWithoutTheLaterColumnsIsRead) {
    Probe(3, "OV_1", "Stara");
    // The table gets only its first four columns; the query must read such a file rather than fail
    // on the columns it lacks.
    WriteFourColumnDb(Db(3, 2026));
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(3, 2026), ArchiveDatabase::Access::ReadWrite));
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam VALUES (?,?,?,?)", {1, daycount::FromDateTime(At(2026, 3, 1, 1, 0)), 600, 600}));
    }
    Run({3}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    EXPECT_EQ(grid().Text(1, 2), "10.0");  // no Tint: a record period of 10 s
}

TEST_F(QueryTest, IntegerFieldsBeyondWhatTheirColumnsHoldReadAsEmpty) {
    // A copy from another station is outside input: its integer columns may hold anything.
    Probe(2, "KORVIN", "Radon");
    Insert(Db(2, 2026), {});
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(2, 2026), ArchiveDatabase::Access::ReadWrite));
        const char* insert = "INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint) VALUES (?,?,?,?,?,?,?)";
        // A measuring time of 1e30 empties the whole first record and keeps its graph point at
        // time 0. In the second record only the humidity of -1e300 is empty, and its other fields
        // still show.
        ASSERT_TRUE(db.Exec(insert, {1, daycount::FromDateTime(At(2026, 3, 1, 1, 0)), 600, 1e30, 20.0, 50, 10}));
        ASSERT_TRUE(db.Exec(insert, {2, daycount::FromDateTime(At(2026, 3, 1, 2, 0)), 600, 600, 20.0, -1e300, 10}));
    }
    Run({2}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(grid().Text(1, c), "") << c;  // no measuring time: not a record
    EXPECT_EQ(station().archive.GraphPointAt(0, 0).Time, 0.0);
    EXPECT_EQ(grid().Text(2, 0), "2");
    EXPECT_EQ(grid().Text(2, 3), "20");
    EXPECT_EQ(grid().Text(2, 4), "");  // the humidity no column could hold
    EXPECT_EQ(grid().Text(2, 5), "600");
}

TEST_F(QueryTest, AFieldHoldingTextThatIsNoNumberReadsAsEmpty) {
    Probe(2, "KORVIN", "Radon");
    Insert(Db(2, 2026), {});
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(Db(2, 2026), ArchiveDatabase::Access::ReadWrite));
        const char* insert = "INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint) VALUES (?,?,?,?,?,?,?)";
        // A field holding text counts where the text parses as a number, so "600" and "50" read as
        // numbers. Fields that do not parse are empty, and a count that does not parse drops its
        // whole record.
        ASSERT_TRUE(db.Exec(insert, {1, daycount::FromDateTime(At(2026, 3, 1, 1, 0)), "x", 600, 20.0, 50, 10}));
        ASSERT_TRUE(db.Exec(insert, {2, daycount::FromDateTime(At(2026, 3, 1, 2, 0)), "600", 600, "teplo", "50", 10}));
    }
    Run({2}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0));
    for (int c = 0; c < 6; ++c) EXPECT_EQ(grid().Text(1, c), "") << c;  // no count: not a record
    EXPECT_EQ(grid().Text(2, 2), "1.000E+01");  // a number given as text is read
    EXPECT_EQ(grid().Text(2, 3), "");           // the temperature that is no number
    EXPECT_EQ(grid().Text(2, 4), "50");
}

// The 101 records are one minute apart. A range reaching the minute after the 100000th record
// takes in all 101 and is refused, leaving only the header row. Ending at the 100000th record
// lists exactly 100000 rows and graph points.
TEST_F(QueryTest, AHundredThousandRecordsAreListedOneMoreIsRefused) {
    Probe(3, "TRV3D2", "Velka");
    std::vector<Stored> rows;
    const QDateTime start = At(2026, 1, 1, 0, 0);
    for (int i = 0; i <= 100000; ++i) rows.push_back({start.addSecs(60LL * i), i});
    Insert(Db(3, 2026), rows);
    const QDateTime lastButOne = start.addSecs(60LL * 99999);

    auto outcome = Run({3}, start, lastButOne.addSecs(60));
    EXPECT_EQ(outcome.RowCount, 0);  // the header row alone
    EXPECT_EQ(station().status.WarningText(),
              "Sonda Velka má v archivu příliš mnoho záznamů, skraťte vybrané časové období.");

    outcome = Run({3}, start, lastButOne);
    EXPECT_EQ(outcome.RowCount, 100000);  // no empty row below the last record
    EXPECT_EQ(grid().Text(100000, 0), "100000");
    EXPECT_EQ(station().archive.GraphPointAt(0, 99999).Value, 99999.0);
}

TEST_F(QueryTest, CycleAppendsWhileTheQueryYieldsBetweenRows) {
    Probe(3, "OV_1", "P");
    station().probes[3].Active = true;
    Insert(Db(3, 2026), {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 600}, {At(2026, 3, 1, 3, 0), 600}});
    int appends = 0;
    bool secondQueryRan = true;
    // A few records, as cycles append them: appends one after the other without end would
    // hold the database locked longer than a reader waits for it.
    constexpr int CycleRecords = 3;
    QTimer cycle;
    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (appends == CycleRecords) return;
        if (appends++ == 0)
            secondQueryRan = RunArchiveQuery(station(), {At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0), {3}}).Ran;
        station().archive.RecordTime = At(2026, 3, 1, 4, appends);
        station().archive.RecordValue = 1;
        AppendArchiveRecord(station(), 3, 0);
    });
    // The zero-ms timer plays the recording cycle. On its first tick it tries a second query,
    // which must not run, then it appends one record per tick until three are added. YieldEveryMs
    // 0 lets that timer fire between rows of the main query. The appended records come after the
    // range end of 3:00, so the grid still lists the three original records while the file grows.
    cycle.start(0);
    ArchiveQueryRequest request{At(2026, 3, 1, 0, 0), At(2026, 3, 1, 3, 0), {3}};
    request.YieldEveryMs = 0;
    ASSERT_TRUE(RunArchiveQuery(station(), request).Ran);
    cycle.stop();
    EXPECT_GE(appends, 1);
    EXPECT_FALSE(secondQueryRan);
    EXPECT_EQ(station().status.PanelText(1), "");
    EXPECT_EQ(ReadRows(Db(3, 2026)).size(), size_t(3 + appends));
    EXPECT_EQ(Column(0).mid(1, 3), QStringList({"1", "2", "3"}));
}

// A cycle's commit on a busy disk holds the file longer than a cycle waits for it: the query
// waits it out and lists the rows. The write is held until the query's reader spent three
// seconds of own time waiting for it (RestWatch: a busy machine, which delays the reader, never
// counts).
TEST_F(QueryTest, AQueryWaitsOutAWriteThatHoldsTheFileForSeconds) {
    constexpr qint64 HeldRestMs = 3000;
    Probe(3, "OV_1", "P");
    Insert(Db(3, 2026), {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 600}, {At(2026, 3, 1, 3, 0), 600}});
    sqlite3* writer = nullptr;
    // A second connection takes an exclusive lock before the query starts, so the query's reader
    // finds the file held and has to wait.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Db(3, 2026)).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    RestWatch held(20);
    QTimer release;
    // The lock is released only once the RestWatch has counted 3000 ms of rest, so it outlasts a
    // short wait; setting writer to null marks that the release happened while the query ran.
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (!writer || held.Rested() < HeldRestMs) return;
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        writer = nullptr;
    });
    release.start(20);
    const ArchiveQueryOutcome outcome = Run({3}, At(2026, 3, 1, 0, 0), At(2026, 3, 1, 3, 0));
    release.stop();
    const bool releasedDuringTheQuery = writer == nullptr;
    // If the query ended first, the writer is still closed here so the file is not left locked for
    // later tests.
    if (writer) sqlite3_close(writer);
    ASSERT_TRUE(outcome.Ran);
    EXPECT_TRUE(releasedDuringTheQuery) << "the query ended while the write held the file";
    EXPECT_EQ(station().status.WarningText(), "") << station().status.WarningText().toStdString();
    EXPECT_EQ(Column(0).mid(1), QStringList({"1", "2", "3"}));
}

// While QueryRunning is set, a new query returns without running.
TEST_F(QueryTest, ASecondQueryDoesNotStartWhileOneRuns) {
    Probe(3, "OV_1", "P");
    station().archive.QueryRunning = true;
    EXPECT_FALSE(Run({3}, At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0)).Ran);
}
}  // namespace
