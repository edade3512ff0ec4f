/*
 * Tests the import of logger files into per-slot yearly archive databases, both through the QN2000
 * window and through ImportQN2000Data directly. LoggerFile builds each file from LoggerRecord
 * values. A table of ImportCase entries sets up probes, files and year folders, runs the import
 * one or more times, and compares the final prompt text and the rows read back. Further tests
 * cover a second click during a run, a nested import refused from a hook, a run cut short by a
 * failing insert and completed by the next run, and a missing year's 64 databases being made.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/QN2000Import.h"
#include "archive/ui/frm_QN2000.h"
#include "support/ScreenContent.h"
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using namespace archivetest;

namespace {
// The seven 16-bit header fields of one logger record; the defaults give a valid record on May 1,
// 12:00.
struct LoggerRecord {
    qint16 day = 1, month = 5, hour = 12, minute = 0, second = 0, measuring3 = 200;
    std::vector<std::pair<int, float>> channels;  // channel 1..16 and its value
};

// A 4-byte file head holds the record count in its first two bytes, little-endian; the count can
// be forced to a value that differs from the records given. Each record then takes 78 bytes: 7
// qint16 fields (14 bytes) followed by 16 floats (64 bytes), one per channel.
QByteArray LoggerFile(const std::vector<LoggerRecord>& records, std::optional<qint16> count = std::nullopt,
                      int cutRecords = 0) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint16>(count.value_or(qint16(records.size())), bytes.data());
    for (const LoggerRecord& r : records) {
        QByteArray rec(78, '\0');
        // The first field is always written as 0; the test's measuring value goes into the
        // seventh.
        const qint16 fields[] = {0, r.day, r.month, r.hour, r.minute, r.second, r.measuring3};
        for (int i = 0; i < 7; ++i) qToLittleEndian<qint16>(fields[i], rec.data() + 2 * i);
        for (const auto& [channel, value] : r.channels) {
            quint32 bits;
            std::memcpy(&bits, &value, 4);
            // A channel's float goes in at byte 14 + 4 × (channel − 1), so channel 2 lands at
            // bytes 18 to 21, stored as its raw IEEE bits.
            qToLittleEndian<quint32>(bits, rec.data() + 14 + 4 * (channel - 1));
        }
        bytes += rec;
    }
    // With three records and cutRecords 2, 2 × 78 − 40 = 116 bytes are chopped: the third record,
    // and 38 bytes of the second. That leaves the first whole record plus 40 bytes of the second.
    bytes.chop(cutRecords * 78 - (cutRecords ? 40 : 0));  // a record cut in its middle
    return bytes;
}

// One probe slot's type, logger address and configuration string, copied onto the station before
// the run.
struct SlotSetup {
    int slot;
    const char* type;
    qint16 address;
    const char* configuration;
};

// One expected database row, compared field by field with the row read back.
struct ExpectedRow {
    qint64 id;
    QDateTime time;
    qint64 count;
    qint64 measuring;
};

// One table-driven import scenario, run on a fresh station.
struct ImportCase {
    const char* name;
    std::vector<SlotSetup> probes;
    std::vector<std::pair<QString, QByteArray>> files;  // under the station folder
    // Made before, empty; without them the year's folder is made before with the databases of
    // the case's probes (a missing year's 64 databases are another test's).
    std::vector<QString> yearFolders;
    int slot, year;                                     // the database read back
    std::vector<ExpectedRow> rows;
    QStringList messageLines;  // after "Trasport dat z archivu QN2000 dokončen ."
    // How many times the import button is clicked in a row.
    int importTimes = 1;
};

const char* Channel2 = "ABCDEFG02";  // characters 8 and 9: channel 2

// Each case names its expectation. The file name holds the two-digit address, month and year:
// address 3 reads 030523, and 030623 gives June 2023. From the rows: measuring field 200 stores
// 600, 20000 stores 60000, and 1 stores 3. Values 2.5 and 3.5 store 2 and 4.
TEST(frm_QN2000, TakesTheLoggerFilesIntoTheProbeDatabases) {
    const LoggerRecord may1{1, 5, 12, 0, 0, 200, {{2, 2.5f}}};
    const LoggerRecord may2{2, 5, 13, 30, 15, 20000, {{2, 3.5f}}};
    const QDateTime t1 = At(2023, 5, 1, 12, 0), t2 = At(2023, 5, 2, 13, 30, 15);
    // A NaN channel value must be counted as invalid, not stored.
    const float nan = std::nanf("");
    // In the invalid-date case, February 31 and hour 25 are the two records without a valid date,
    // and NaN and −3e9 are the two with an invalid value.
    const ImportCase cases[] = {
        {"slot with address 3 reads DATA/030523.DAT, no other address, no other type",
         {{4, "VASK", 3, Channel2}, {5, "TRV3D", 4, Channel2}},
         {{"DATA/030523.DAT", LoggerFile({may1, may2})}, {"DATA/040523.DAT", LoggerFile({may1})}},
         {}, 4, 2023, {{1, t1, 2, 600}, {2, t2, 4, 60000}}, {}},
        {"folder and names in any letter case, ZI16 too",
         {{4, "ZI16", 3, Channel2}}, {{"data/030523.dat", LoggerFile({may1})}}, {}, 4, 2023, {{1, t1, 2, 600}}, {}},
        {"a count of 0 or less writes nothing",
         {{4, "VASK", 3, Channel2}}, {{"DATA/030523.DAT", LoggerFile({may1}, -1)}}, {}, 4, 2023, {}, {}},
        {"an empty record and one without measuring time write nothing",
         {{4, "VASK", 3, Channel2}},
         {{"DATA/030523.DAT", LoggerFile({{0, 5, 1, 0, 0, 200, {{2, 9}}}, {3, 5, 1, 0, 0, 0, {{2, 9}}}, may1})}},
         {}, 4, 2023, {{1, t1, 2, 600}}, {}},
        {"values: above 1E9 capped, 0 kept as 0",
         {{4, "VASK", 3, Channel2}},
         {{"DATA/030523.DAT", LoggerFile({{1, 5, 1, 0, 0, 1, {{2, 2e9f}}}, {1, 5, 2, 0, 0, 1, {{2, 0.0f}}}})}},
         {}, 4, 2023, {{1, At(2023, 5, 1, 1, 0), 1000000000, 3}, {2, At(2023, 5, 1, 2, 0), 0, 3}}, {}},
        {"a configuration without a channel stores 0",
         {{4, "VASK", 3, "TRV3_"}}, {{"DATA/030523.DAT", LoggerFile({may1})}}, {}, 4, 2023, {{1, t1, 0, 600}}, {}},
        {"two months number from 1 each",
         {{4, "VASK", 3, Channel2}},
         {{"DATA/030523.DAT", LoggerFile({may1})}, {"DATA/030623.DAT", LoggerFile({{1, 6, 12, 0, 0, 200, {{2, 7}}}})}},
         {}, 4, 2023, {{1, t1, 2, 600}, {1, At(2023, 6, 1, 12, 0), 7, 600}}, {}},
        {"a second run stores nothing again",
         {{4, "VASK", 3, Channel2}}, {{"DATA/030523.DAT", LoggerFile({may1, may2})}}, {}, 4, 2023,
         {{1, t1, 2, 600}, {2, t2, 4, 60000}}, {}, 2},
        {"a file shorter than its count yields its whole records and is reported",
         {{4, "VASK", 3, Channel2}}, {{"DATA/030523.DAT", LoggerFile({may1, may2, may2}, std::nullopt, 2)}}, {}, 4,
         2023, {{1, t1, 2, 600}}, {"Soubor %DATA/030523.DAT obsahuje jen 1 z 3 záznamů."}},
        {"no valid date, a value not a number or below the 32-bit range: skipped and counted",
         {{4, "VASK", 3, Channel2}},
         {{"DATA/030523.DAT",
           LoggerFile({{31, 2, 1, 0, 0, 1, {{2, 1}}}, {1, 5, 25, 0, 0, 1, {{2, 1}}}, {1, 5, 1, 0, 0, 1, {{2, nan}}},
                       {1, 5, 1, 0, 0, 1, {{2, -3e9f}}}, may1})}},
         {}, 4, 2023, {{1, t1, 2, 600}},
         {"Vynecháno záznamů bez platného data: 2", "Vynecháno záznamů s neplatnou hodnotou: 2"}},
        {"a year folder without the probe's database skips the file, reported",
         {{4, "VASK", 3, Channel2}}, {{"DATA/030523.DAT", LoggerFile({may1})}}, {"DATABASE/2023"}, 4, 2023, {},
         {"Soubor %DATA/030523.DAT nebyl přenesen: databáze %DATABASE/2023/S04_2023.MDB neexistuje."}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own station folder, so no database or file carries over.
        TempStation ts;
        Station& st = *ts.station;
        for (const SlotSetup& s : c.probes) {
            st.probes[s.slot].Type = s.type;
            st.probes[s.slot].Address = s.address;
            st.probes[s.slot].Configuration = s.configuration;
            st.probes[s.slot].Name = QStringLiteral("Sonda %1").arg(s.slot);
        }
        for (const auto& [name, bytes] : c.files) {
            // Names such as "DATA/030523.DAT" need their subfolder made before writing.
            QDir().mkpath(QFileInfo(ts.File(name)).path());
            ts.WriteFile(name, bytes);
        }
        for (const QString& folder : c.yearFolders) QDir().mkpath(ts.File(folder));
        // With no year folders listed, a database is made for each probe of the case. A year
        // folder without the probe's file is the case that must be reported.
        if (c.yearFolders.empty())
            for (const SlotSetup& s : c.probes) {
                const QString db = archivefiles::DbFile(ts.dir.path(), s.slot, c.year);
                QString error;
                // The creation error text is printed if making the folder or the database fails.
                ASSERT_TRUE(QDir().mkpath(QFileInfo(db).path()) && ArchiveDatabase::Create(db, &error)) << error.toStdString();
            }
        // RecordValue is set to a known value so the check at the end shows the import leaves it
        // unchanged.
        const float recordValueBefore = st.archive.RecordValue = 123;

        frm_QN2000 window(st);
        // The window is a stack object, so closing must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        ASSERT_EQ(window.List1->count(), 64);
        // Each click runs a whole import before the next one, since QTest delivers the click
        // synchronously.
        for (int i = 0; i < c.importTimes; ++i) QTest::mouseClick(window.Command1[0], Qt::LeftButton);

        // The last run stored the rows, or found them all stored by the run before.
        const std::size_t stored = c.importTimes == 1 ? c.rows.size() : 0;
        // The prompt is recorded with a "ZOLT|" prefix before its text. With importTimes 2 and two
        // rows, the text reads 0 stored and 2 skipped.
        QStringList expected{QStringLiteral("ZOLT|Trasport dat z archivu QN2000 dokončen .\nUloženo záznamů: %1\n"
                                            "Vynecháno již uložených záznamů: %2")
                                 .arg(stored)
                                 .arg(c.rows.size() - stored)};
        // '%' stands for the station folder plus a slash, so "%DATA/030523.DAT" becomes the file's
        // full path.
        for (QString line : c.messageLines) expected.last() += u'\n' + line.replace(u'%', ts.dir.path() + u'/');
        // Only the last prompt is compared, which is the one the last run produced.
        EXPECT_EQ(ts.prompt.asked.last(), expected.last());
        const std::vector<Row> rows = ReadRows(archivefiles::DbFile(ts.dir.path(), c.slot, c.year));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].id, c.rows[i].id);
            // Times are stored as day counts, so 1e-7 of a day (under 10 ms) allows for
            // floating-point rounding.
            EXPECT_NEAR(rows[i].time, daycount::FromDateTime(c.rows[i].time), 1e-7);
            EXPECT_EQ(rows[i].count, c.rows[i].count);
            EXPECT_EQ(rows[i].measuringTime, c.rows[i].measuring);
            // The import fills no temperature or humidity columns, so these stay at 0 and the
            // optional one stays null.
            EXPECT_EQ(rows[i].t, 0.0);
            EXPECT_EQ(rows[i].h, 0);
            EXPECT_EQ(rows[i].tint, std::nullopt);
        }
        EXPECT_EQ(st.archive.RecordValue, recordValueBefore);
    }
}

// Slot 4 with address 3 and a file of ten records at 12:01 to 12:10 on May 1, 2023. Record n
// carries value n, so its stored count is n too.
struct ImportStation {
    ImportStation() {
        Station& st = *ts.station;
        st.probes[4].Type = "VASK";
        st.probes[4].Address = 3;
        st.probes[4].Configuration = Channel2;
        std::vector<LoggerRecord> records;
        for (qint16 minute = 1; minute <= RecordCount; ++minute)
            records.push_back({1, 5, 12, minute, 0, 200, {{2, float(minute)}}});
        QDir().mkpath(ts.File("DATA"));
        ts.WriteFile("DATA/030523.DAT", LoggerFile(records));
        StoreRecords(Db(), {});  // the year's folder and the probe's database
    }
    QString Db() const { return archivefiles::DbFile(ts.dir.path(), 4, 2023); }
    static constexpr int RecordCount = 10;
    TempStation ts;
};

// "&Transport" clicked again while a run lets events in: no second run, every record once.
TEST(frm_QN2000, ASecondClickWhileImportingStartsNoSecondRun) {
    ImportStation is;
    frm_QN2000 window(*is.ts.station);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    bool clickedAgain = false;
    bool enabledMeanwhile = true;
    // The slot skips value 0 and uses std::exchange to click only once, on the first nonzero
    // progress step. It records whether the button was enabled at that moment.
    QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0 || std::exchange(clickedAgain, true)) return;
        enabledMeanwhile = window.Command1[0]->isEnabled();
        QTest::mouseClick(window.Command1[0], Qt::LeftButton);
    });
    QTest::mouseClick(window.Command1[0], Qt::LeftButton);
    ASSERT_TRUE(clickedAgain);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(window.Command1[0]->isEnabled());  // back for the next run
    // Ten rows, one per record, prove that the second click started no second run.
    EXPECT_EQ(ReadRows(is.Db()).size(), std::size_t(ImportStation::RecordCount));
    EXPECT_EQ(is.ts.prompt.asked.filter("dokončen").size(), 1);
}

// The same from any road: the import refuses a run started while one is going on.
TEST(frm_QN2000, AnImportStartedDuringAnImportIsRefused) {
    ImportStation is;
    Station& st = *is.ts.station;
    std::optional<QN2000ImportReport> nested;
    QN2000ImportHooks hooks;
    // The first finished record starts a nested import on the same station; later records do
    // nothing.
    hooks.RecordDone = [&](int) {
        if (!nested) nested = ImportQN2000Data(st);
    };
    // The outer run must still store all ten records despite the refused nested one.
    const QN2000ImportReport outer = ImportQN2000Data(st, hooks);
    ASSERT_TRUE(nested.has_value());
    EXPECT_TRUE(nested->AlreadyRunning);
    EXPECT_EQ(nested->Message(), "Transport dat z QN2000 již běží.");
    EXPECT_EQ(outer.RowsWritten, ImportStation::RecordCount);
    EXPECT_EQ(ReadRows(is.Db()).size(), std::size_t(ImportStation::RecordCount));
    // The running flag is cleared once the outer run returns.
    EXPECT_FALSE(st.archive.ImportRunning);
}

// A write error (a full disk) in the middle of a file, then the import run again once the
// cause is mended: every record stored once, numbered as one whole run, in the shared copy
// too; each message says what was stored and what skipped.
TEST(frm_QN2000, AnImportCutShortByAWriteErrorIsCompletedByTheNextRun) {
    ImportStation is;
    Station& st = *is.ts.station;
    // A separate share folder with the year's folder made, so the copy of the database has
    // somewhere to go.
    QTemporaryDir share;
    ASSERT_TRUE(QDir().mkpath(share.filePath("DATABASE/2023")));
    st.archive.SharePath = share.path();
    st.archive.ShareEnabled[0] = 1;
    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(is.Db(), ArchiveDatabase::Access::ReadWrite));
        // Since record n's count is n, the trigger makes the seventh insert fail, leaving the six
        // before it stored.
        ASSERT_TRUE(db.Exec("CREATE TRIGGER full BEFORE INSERT ON S_zaznam WHEN NEW.Pocet_Imp = 7 "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    QN2000ImportHooks hooks;
    hooks.YieldEveryMs = 0;  // committed record by record, as a long file is
    const QN2000ImportReport cut = ImportQN2000Data(st, hooks);
    EXPECT_EQ(cut.RowsWritten, 6);
    EXPECT_EQ(ReadRows(is.Db()).size(), 6u);
    EXPECT_TRUE(cut.Message().startsWith("Trasport dat z archivu QN2000 dokončen .\nUloženo záznamů: 6\n"
                                         "Vynecháno již uložených záznamů: 0\nSoubor "))
        << cut.Message().toStdString();
    // In the station's words: the trigger's refusal is a rule of the database broken.
    EXPECT_TRUE(cut.Message().contains("záznam porušuje pravidla databáze")) << cut.Message().toStdString();

    {
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(is.Db(), ArchiveDatabase::Access::ReadWrite));
        ASSERT_TRUE(db.Exec("DROP TRIGGER full"));
    }
    // With the trigger dropped, the rerun stores records 7 to 10 and counts 1 to 6 as already
    // stored.
    const QN2000ImportReport rest = ImportQN2000Data(st, hooks);
    EXPECT_EQ(rest.Message(), "Trasport dat z archivu QN2000 dokončen .\nUloženo záznamů: 4\n"
                              "Vynecháno již uložených záznamů: 6");
    const std::vector<Row> rows = ReadRows(is.Db());
    ASSERT_EQ(rows.size(), std::size_t(ImportStation::RecordCount));
    std::vector<std::pair<double, std::pair<qint64, qint64>>> byTime;  // time: count, ID_Z
    for (const Row& r : rows) byTime.push_back({r.time, {*r.count, r.id}});
    // Sorting by time orders the rows by minute, whatever order the two runs stored them in.
    std::sort(byTime.begin(), byTime.end());
    for (std::size_t i = 0; i < byTime.size(); ++i) {
        EXPECT_NEAR(byTime[i].first, daycount::FromDateTime(At(2023, 5, 1, 12, int(i) + 1)), 1e-7);
        // The minute-n row has count n and ID n, so the IDs run 1 to 10 without a gap across the
        // two runs.
        EXPECT_EQ(byTime[i].second, std::make_pair(qint64(i) + 1, qint64(i) + 1));
    }
    // The shared copy is checked only after the copier reports idle, within 30000 ms.
    ASSERT_TRUE(st.shareCopier.WaitIdle(30000));
    EXPECT_EQ(ReadRows(archivefiles::DbFile(share.path(), 4, 2023)).size(), std::size_t(ImportStation::RecordCount));
}

// No DATABASE folder exists here, so the run must make all 64 databases of 2023. The file holds an
// empty record, one with measuring time 0, one valid record and an empty record, so only one row
// is stored.
TEST(frm_QN2000, AMissingYearGetsAllItsDatabasesAndTheWindowShowsTheFilesAndSlots) {
    TempStation ts;
    Station& st = *ts.station;
    st.probes[4].Type = "VASK";
    st.probes[4].Address = 3;
    st.probes[4].Configuration = Channel2;
    st.probes[4].Name = "Komin";
    // note.txt in the station folder and readme.txt in DATA must not appear in the file list,
    // which holds only the .DAT file.
    ts.WriteFile("note.txt", "");
    QDir().mkpath(ts.File("DATA"));
    ts.WriteFile("DATA/030523.DAT",
                 LoggerFile({{0, 0, 0, 0, 0, 0, {}}, {1, 5, 12, 0, 0, 0, {{2, 1}}}, {1, 5, 12, 0, 0, 200, {{2, 1}}},
                             {0, 0, 0, 0, 0, 0, {}}}));
    ts.WriteFile("DATA/readme.txt", "");

    frm_QN2000 window(st);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // Sets a size of 536 by 429 pixels before the screenshot below.
    window.resize(8040 / 15, 6435 / 15);
    window.show();
    ASSERT_EQ(window.File1->count(), 1);
    EXPECT_EQ(window.File1->item(0)->text(), "030523.DAT");
    // Row 3 is slot 4, shown as type, configuration and name.
    EXPECT_EQ(window.List1->item(3)->text(), "VASK ABCDEFG02 Komin");
    // Clicking the item's centre in the viewport selects it, and the label then names the archive.
    QTest::mouseClick(window.File1->viewport(), Qt::LeftButton, {},
                      window.File1->visualItemRect(window.File1->item(0)).center());
    EXPECT_EQ(window.Label1[0]->text(), "Archiv : 030523.DAT");
    // Both buttons carry their own pointer.
    EXPECT_EQ(window.Command1[0]->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window.Command1[1]->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(window.Command1[0], Qt::LeftButton);
    for (int slot = 1; slot <= 64; ++slot)
        EXPECT_TRUE(QFileInfo::exists(archivefiles::DbFile(ts.dir.path(), slot, 2023))) << slot;
    // Records 2 and 3 moved the bar; the empty last one did not.
    EXPECT_EQ(window.ProgressBar1->maximum(), 4);
    EXPECT_EQ(window.ProgressBar1->value(), 3);
    // Status panel 1 names the source file and the target database.
    EXPECT_EQ(st.status.PanelText(1), "Transport dat z " + ts.File("DATA/030523.DAT") + " do " +
                                          archivefiles::DbFile(ts.dir.path(), 4, 2023));
    EXPECT_EQ(ReadRows(archivefiles::DbFile(ts.dir.path(), 4, 2023)).size(), 1u);

    QDir().mkpath(QStringLiteral(ZOLT_SCREENS_DIR));
    // The screenshot is written into the folder the build gives in ZOLT_SCREENS_DIR.
    window.grab().save(QStringLiteral(ZOLT_SCREENS_DIR "/frm_QN2000.png"));
    screen::ExpectControlsShown(&window);
    // The second button closes the window.
    QTest::mouseClick(window.Command1[1], Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}
}  // namespace
