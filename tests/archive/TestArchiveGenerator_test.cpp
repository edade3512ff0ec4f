/*
 * Tests GenerateTestArchives, which reads rows from the station's S02.MDB and writes them into
 * test archives 1 and 2 for the clock's year, going backwards in time from the clock's start.
 * Counts and stamps come from the source rows, and from the station's current record where a row
 * has no measuring time. Every run reports an error text, empty for a run stopped by its date
 * bound or by KeepGoing. It sets panels 5 and 6 and panel 1, leaves the station's period and
 * record as they were, and clears TestArchiveRunning. Hooks let a test stop a run between rows or
 * act while it yields, and shareCopier takes the archives to the share when sharing is on.
 */
#include "archive/TestArchiveGenerator.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/FileCopy.h"
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace archivetest;

namespace {
// One source row: impulse count, measuring time in seconds, and period, where an empty period is
// stored as NULL.
struct SourceRow {
    qint64 count;
    qint64 measuring;
    std::optional<qint64> tint;
};

// One row expected in both archives: id and time are the same in each, while c02 and c01 are the
// counts expected in archives 2 and 1.
struct Written {
    qint64 id;
    qint64 secondsBeforeStart;
    qint64 c02;
    qint64 c01;
    qint64 measuring;
    qint64 tint;
};

struct GeneratorCase {
    const char* name;
    std::vector<SourceRow> source;
    std::vector<Written> rows;
    QString error;  // empty: the run ended at its date bound or last pass
    // A case may move the start to test the date bound; otherwise every case starts at the same
    // moment.
    QDateTime start = At(2024, 6, 15, 12, 0);
};

// Creates the source database and inserts each row with ID_Z 1, stamped one minute after the one
// before it from a fixed base.
void WriteSource(const QString& path, const std::vector<SourceRow>& rows) {
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    qint64 minute = 0;
    for (const SourceRow& r : rows)
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, Tint) VALUES (1,?,?,?,?)",
                            {daycount::FromDateTime(At(2020, 1, 1, 0, 0).addSecs(60 * ++minute)), r.count,
                             r.measuring, r.tint ? QVariant(*r.tint) : QVariant()}));
}

// The error a run reports once the source has no more rows; most cases end this way.
const QString Exhausted = QStringLiteral("Žádný aktuální záznam.");

TEST(TestArchiveGenerator, WritesBothArchivesBackwardsFromTheStart) {
    // The c01 values in the table fit 11 times the count minus measuring time times 10 over the
    // period. For example, 100 at 600 s and 3 s gives 1100 - 2000 = -900. In the first case the
    // skipped second row still advances the id and the time, so the third row is id 3 at 1200 s,
    // two steps of 600.
    const GeneratorCase cases[] = {
        {"worked example: a hole keeps its pass number and time",
         {{1000, 600, 3}, {100000, 600, 3}, {100, 600, 3}},
         {{1, 0, 1000, 9000, 600, 3}, {3, 1200, 100, -900, 600, 3}},
         Exhausted},
        {"a rate of 20 and 60 s are not written, 61 s is",
         {{4000, 600, 3}, {10, 60, 3}, {10, 61, 3}},
         {{3, 122, 10, 110 - 203, 61, 3}},
         Exhausted},
        {"a period above 3 s is written as 3", {{100, 600, 10}}, {{1, 0, 100, 1100 - 2000, 600, 3}}, Exhausted},
        {"a row without measuring time repeats the row before, one step back",
         {{100, 600, 3}, {5, 0, 3}},
         {{1, 0, 100, -900, 600, 3}, {2, 600, 100, -900, 600, 3}},
         Exhausted},
        {"a first row without measuring time works with 600 s, 3 s and the value before the run",
         {{5, 0, 3}},
         {{1, 0, 50, 550 - 2000, 600, 3}},
         Exhausted},
        {"a period of 0 ends the run", {{100, 600, 3}, {100, 600, 0}}, {{1, 0, 100, -900, 600, 3}},
         QStringLiteral("Dělení nulou.")},
        {"an empty period cannot be converted", {{100, 600, std::nullopt}}, {},
         QStringLiteral("Neplatné použití hodnoty Null.")},
        {"an empty source writes nothing", {}, {}, Exhausted},
        {"a stamp at 1 January 2021 00:00 ends the run unwritten",
         {{100, 600, 3}, {100, 600, 3}, {100, 600, 3}},
         {{1, 0, 100, -900, 600, 3}},
         QString(),
         At(2021, 1, 1, 0, 10)},
    };
    for (const GeneratorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        Station& st = *ts.station;
        // The clock fixes the start that every expected time is measured back from.
        ts.clock.Set(c.start);
        // Without DATABASE the year folder cannot be made, as RefusalsAndStops shows.
        QDir().mkpath(ts.File("DATABASE"));
        WriteSource(ts.File("S02.MDB"), c.source);
        // These values let the test check that 50 feeds the first-row fallback and that T and H
        // reach every row. DataPeriod 7 and RecordValue 50 must survive the run unchanged.
        st.archive.RecordValue = 50;
        st.archive.RecordT = 21.5f;
        st.archive.RecordH = 40;
        st.cycle.DataPeriod = 7;
        st.status.SetPanelVisible(5, true);
        st.status.SetPanelVisible(6, false);

        const TestArchiveOutcome outcome = GenerateTestArchives(st);
        EXPECT_EQ(outcome.Error, c.error);
        const int year = c.start.date().year();
        const std::vector<Row> c02 = ReadRows(TestArchiveFile(ts.dir.path(), 2, year));
        const std::vector<Row> c01 = ReadRows(TestArchiveFile(ts.dir.path(), 1, year));
        ASSERT_EQ(c02.size(), c.rows.size());
        ASSERT_EQ(c01.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const Written& w = c.rows[i];
            // Times are in day-count units; the tolerance of 1e-7 day is under 9 ms.
            const double time = daycount::FromDateTime(c.start.addSecs(-w.secondsBeforeStart));
            for (const Row* r : {&c02[i], &c01[i]}) {
                EXPECT_EQ(r->id, w.id);
                EXPECT_NEAR(r->time, time, 1e-7);
                EXPECT_EQ(r->measuringTime, w.measuring);
                EXPECT_EQ(r->tint, w.tint);
                EXPECT_EQ(r->t, 21.5);
                EXPECT_EQ(r->h, 40);
            }
            EXPECT_EQ(c02[i].count, w.c02);
            EXPECT_EQ(c01[i].count, w.c01);
        }
        // The station's period and current record are the generator's no more than before.
        EXPECT_EQ(st.cycle.DataPeriod, 7);
        EXPECT_EQ(st.archive.RecordValue, 50);
        // After the run, the station's ArchiveDbPath points at archive 1 for the start year.
        EXPECT_EQ(st.archive.ArchiveDbPath, TestArchiveFile(ts.dir.path(), 1, year));
        EXPECT_EQ(st.status.PanelVisible(6), !c.error.isEmpty());
        EXPECT_EQ(st.status.PanelVisible(5), c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(st.status.PanelText(1), c.error);
        } else {
            // A run with no error leaves its last record line in panel 1 instead of an error.
            EXPECT_TRUE(st.status.PanelText(1).startsWith("Zaznam : 1 cas : "));
        }
        EXPECT_FALSE(st.archive.TestArchiveRunning);
    }
}

// The row stored beforehand stays first, and each of the two runs appends one row after it.
TEST(TestArchiveGenerator, ExistingArchivesKeepTheirRowsAndGetTheNewOnesAfter) {
    TempStation ts;
    ts.clock.Set(At(2024, 6, 15, 12, 0));
    WriteSource(ts.File("S02.MDB"), {{100, 600, 3}});
    const QString c02 = TestArchiveFile(ts.dir.path(), 2, 2024);
    StoreRecords(c02, {{At(2024, 1, 1, 0, 0), 7}});
    GenerateTestArchives(*ts.station);
    GenerateTestArchives(*ts.station);
    const std::vector<Row> rows = ReadRows(c02);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].count, 7);
    EXPECT_EQ(rows[1].id, 1);
    EXPECT_EQ(rows[2].id, 1);  // a second run numbers from 1 again
}

// The run goes on while the cycle is paused: both archives go to the shared folder as it
// ends, not with the next cycle.
TEST(TestArchiveGenerator, WithSharingOnBothArchivesReachTheShareWhenItEnds) {
    TempStation ts;
    Station& st = *ts.station;
    ts.clock.Set(At(2024, 6, 15, 12, 0));
    QDir().mkpath(ts.File("DATABASE"));
    WriteSource(ts.File("S02.MDB"), {{100, 600, 3}, {200, 600, 3}});
    QTemporaryDir share;
    ASSERT_TRUE(QDir().mkpath(share.filePath("DATABASE")));
    st.archive.SharePath = share.path();
    st.archive.ShareEnabled[0] = 1;
    // RowsWritten counts the rows a run wrote into each archive: two source rows give 2.
    EXPECT_EQ(GenerateTestArchives(st).RowsWritten, 2);
    // Share copies run on the copier's own thread, so the test waits up to 30 s for it to go idle
    // before reading the share.
    ASSERT_TRUE(st.shareCopier.WaitIdle(30000));
    for (int number : {1, 2})
        EXPECT_EQ(ReadRows(TestArchiveFile(share.path(), number, 2024)).size(), 2u) << number;
    EXPECT_TRUE(st.status.PanelVisible(6));  // the run's end of source stays shown
}

// A copy into the share begins while the run lets go of its archives between rows (the window's
// events run), reads the first half of C02, and reads the rest only after the run wrote more
// rows. The run takes its archives back as every append does, so the copy learns that rows came
// and never hands the share half of them: the shared copy is the archive as the run left it.
TEST(TestArchiveGenerator, ACopyBegunBetweenRowsNeverGetsHalfOfTheRowsAfter) {
    TempStation ts;
    Station& st = *ts.station;
    ts.clock.Set(At(2024, 6, 15, 12, 0));
    QDir().mkpath(ts.File("DATABASE"));
    WriteSource(ts.File("S02.MDB"), std::vector<SourceRow>(50, {100, 600, 3}));
    QTemporaryDir share;
    const QString archive = TestArchiveFile(ts.dir.path(), 2, 2024), shared = share.filePath("C02_2024.MDB");
    // begun tells the run that the copy has read half, and rowsCame tells the writer that the run
    // wrote rows after that.
    std::promise<void> begun, rowsCame;
    std::shared_future<void> rowsCameSeen = rowsCame.get_future().share();
    int writes = 0;
    // The share takes the first half, then waits for the rows; later copies go as usual.
    st.shareCopier.UseWriter([&](int from, const QString& to, const filecopy::ChunkWritten& written, QString* error) {
        if (++writes > 1) return filecopy::WriteReplacing(from, to, written, error);
        struct stat info{};
        ::fstat(from, &info);
        QByteArray bytes(qsizetype(info.st_size / 2), '\0');
        EXPECT_EQ(::pread(from, bytes.data(), size_t(bytes.size()), 0), bytes.size());
        begun.set_value();
        rowsCameSeen.wait_for(std::chrono::seconds(30));
        ::fstat(from, &info);
        QByteArray rest(qsizetype(info.st_size) - bytes.size(), '\0');
        EXPECT_EQ(::pread(from, rest.data(), size_t(rest.size()), bytes.size()), rest.size());
        if (!written()) {
            *error = QStringLiteral("overtaken");
            return false;
        }
        WriteBytes(to, bytes + rest);
        return true;
    });
    std::thread copy;
    bool copied = false;
    QString error;
    int asked = 0;
    TestArchiveHooks hooks;
    // A yield interval of 0 lets the window's events run between every pair of rows.
    hooks.YieldEveryMs = 0;
    // The first call schedules a timer that starts the copy on its own thread and blocks that
    // event until half is read. The third call releases rowsCame and ends the run.
    hooks.KeepGoing = [&] {
        if (++asked == 1)  // in the next yield, the archives let go
            QTimer::singleShot(0, [&] {
                copy = std::thread([&] { copied = st.shareCopier.Copy(archive, shared, &error); });
                begun.get_future().wait_for(std::chrono::seconds(30));
            });
        if (asked < 3) return true;
        rowsCame.set_value();  // rows were written after the copy began
        return false;
    };
    GenerateTestArchives(st, hooks);
    ASSERT_TRUE(copy.joinable()) << "the copy did not begin";
    copy.join();
    ASSERT_TRUE(copied) << error.toStdString();
    // The shared copy must match the archive the run left, in both row count and bytes.
    EXPECT_EQ(ReadRows(shared).size(), ReadRows(archive).size());
    EXPECT_TRUE(ReadBytes(shared) == ReadBytes(archive)) << "the share got a database torn between two writes";
}

TEST(TestArchiveGenerator, RefusalsAndStops) {
    TempStation ts;
    Station& st = *ts.station;
    ts.clock.Set(At(2024, 6, 15, 12, 0));
    WriteSource(ts.File("S02.MDB"), std::vector<SourceRow>(50, {100, 600, 3}));

    // Without "DATABASE" the year folder cannot be made.
    EXPECT_FALSE(GenerateTestArchives(st).Error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TestArchiveFile(ts.dir.path(), 2, 2024)));
    EXPECT_TRUE(st.status.PanelVisible(6));

    QDir().mkpath(ts.File("DATABASE"));
    // A run flagged as already running is refused with its own error and writes nothing.
    st.archive.TestArchiveRunning = true;
    EXPECT_EQ(GenerateTestArchives(st).Error, "Generátor testovacího archivu již běží.");
    EXPECT_FALSE(QFileInfo::exists(TestArchiveFile(ts.dir.path(), 2, 2024)));
    st.archive.TestArchiveRunning = false;

    // A window closed meanwhile ends the run after the row in hand.
    int asked = 0;
    TestArchiveHooks hooks;
    hooks.YieldEveryMs = 0;
    // KeepGoing returns false on its third call, so the run stops with an empty error after two
    // rows in each archive.
    hooks.KeepGoing = [&] { return ++asked < 3; };
    const TestArchiveOutcome outcome = GenerateTestArchives(st, hooks);
    EXPECT_TRUE(outcome.Error.isEmpty());
    EXPECT_EQ(ReadRows(TestArchiveFile(ts.dir.path(), 2, 2024)).size(), 2u);
    EXPECT_EQ(ReadRows(TestArchiveFile(ts.dir.path(), 1, 2024)).size(), 2u);
}
}  // namespace
