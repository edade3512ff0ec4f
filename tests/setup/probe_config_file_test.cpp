/*
 * Tests the save and load of DIDU.CFG: 65 blocks of 17 lines, one line per grid cell, then the
 * answer time-out and the data period, 1107 lines in all, each ended by CR LF and written in code
 * page 1250. The cases cover round trips to the byte, short or odd files, how far the two numbers
 * are clamped, the probe table rebuilt after every call, file names in any letter case, copies
 * under another name, publishing to the share and the demonstration station's file. The second
 * namespace tests LoadProbeSetup, which puts floors under both timings and warns when a value was
 * cut.
 */
#include "common/Cp1250.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeSetupLoad.h"
#include "setup/ProbeTableFill.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// Distinct texts in every cell of rows 1..65, with Czech letters, blanks at the ends,
// empty cells and the kind of texts the grid really holds.
QString CellText(int row, int column) {
    // Every cell whose row plus column is a multiple of 7 is empty, e.g. row 3 column 4, so empty
    // lines turn up all through the file.
    if ((row + column) % 7 == 0) return {};
    switch (column) {
    case ProbeGrid::ColType: return row % 2 ? "TRV3D" : "  ?";
    // The trailing blank and the Czech letters check that the file keeps spaces and encodes
    // through code page 1250.
    case ProbeGrid::ColName: return QString::fromUtf8("Sonda č. %1 – Žďár ").arg(row);
    case ProbeGrid::ColConnection: return QStringLiteral("RS485:%1").arg(row);
    case ProbeGrid::ColActive: return row % 3 ? "ANO" : "NE";
    case ProbeGrid::ColBackground: return "0,5";
    default: return QStringLiteral(" r%1c%2 ").arg(row).arg(column);
    }
}

void FillGrid(ProbeGrid& grid) {
    // 66 rows: row 0 holds the captions, rows 1 to 65 the probes.
    grid.SetRowCount(66);
    for (int row = 1; row <= 65; ++row)
        for (int column = 1; column <= 17; ++column) grid.SetCell(row, column, CellText(row, column));
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, which the share test takes as "not
    // published".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProbeConfigFile, SaveAndLoadGiveBackEveryCellAndBothNumbers) {
    TempStation t;
    Station& s = *t.station;
    FillGrid(s.setupGrid);
    s.comm.AnswerTimeout = 1500;
    s.cycle.DataPeriod = 5;

    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save), "");
    const QByteArray saved = t.ReadFile("DIDU.CFG");

    // The layout other stations read: 1107 lines, CR LF after each, code page 1250.
    EXPECT_EQ(saved.count("\r\n"), 1107);
    // Equal counts of "\r\n" and "\n" mean no line ends with a bare LF.
    EXPECT_EQ(saved.count('\n'), 1107);
    // Both numbers are written with a blank before and after them.
    EXPECT_TRUE(saved.endsWith("\r\n 1500 \r\n 5 \r\n"));
    const QByteArray name3 = cp1250::Encode(CellText(3, ProbeGrid::ColName));
    EXPECT_TRUE(saved.contains("\r\n" + name3 + "\r\n"));
    EXPECT_TRUE(name3.contains('\xE8'));  // "č" in code page 1250
    const QList<QByteArray> lines = saved.split('\n');
    // Block b, line l sits at index 17*(b-1)+l-1, here 81; splitting on '\n' leaves the '\r' on
    // the line.
    EXPECT_EQ(lines[17 * (5 - 1) + 14 - 1], "RS485:5\r");  // block 5, line 14

    // Everything is cleared so that only the load can give back each value.
    s.setupGrid.ClearSetupGrid();
    s.comm.AnswerTimeout = 0;
    s.cycle.DataPeriod = 0;
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Load), "");

    for (int row = 1; row <= 65; ++row)
        for (int column = 1; column <= 17; ++column)
            ASSERT_EQ(s.setupGrid.Cell(row, column), CellText(row, column)) << row << "," << column;
    EXPECT_EQ(s.comm.AnswerTimeout, 1500);
    EXPECT_EQ(s.cycle.DataPeriod, 5);

    // Saved again, the file is the same to the byte.
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save), "");
    EXPECT_EQ(t.ReadFile("DIDU.CFG"), saved);
}

TEST(ProbeConfigFile, LoadFillsFromWhatTheFileHas) {
    struct Case {
        const char* what;
        // A null array means no file is written, while QByteArray("") writes an empty file.
        QByteArray file;  // nullptr: no file at all
        int lastFilledCell;  // cells 1..n of the grid (in file order) hold "v"
        float timeout, period;
    };
    // cells(n) gives n lines of "v", filling the grid in file order.
    auto cells = [](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i) out += "v\r\n";
        return out;
    };
    const Case cases[] = {
        {"no file", QByteArray(), 0, 0, 0},
        {"empty file", QByteArray(""), 0, 0, 0},
        {"half a block", cells(9), 9, 0, 0},
        {"cells without numbers", cells(1105), 1105, 0, 0},
        {"only the time-out", cells(1105) + " 800 \r\n", 1105, 800, 0},
        {"both numbers", cells(1105) + " 800 \r\n 2.5 \r\n", 1105, 800, 2.5f},
        {"numbers read up to the first odd character", cells(1105) + "  750ms\r\n3,5\r\n", 1105, 750, 3},
        {"numbers that are no numbers", cells(1105) + "abc\r\n\r\n", 1105, 0, 0},
        {"negative numbers", cells(1105) + "-1 \r\n-2 \r\n", 1105, -1, -2},
        {"last line without line end", cells(1105) + " 800 \r\n 7 ", 1105, 800, 7},
        // The longest period is the longest an archive record's 16-bit column carries.
        {"longest period", cells(1105) + " 800 \r\n 32767 \r\n", 1105, 800, 32767},
        {"period beyond the longest", cells(1105) + " 800 \r\n 32768 \r\n", 1105, 800, 32767},
        {"period of a day", cells(1105) + " 800 \r\n 86400 \r\n", 1105, 800, 32767},
        {"period beyond 32 bits", cells(1105) + " 800 \r\n 3000000000 \r\n", 1105, 800, 32767},
        {"period beyond single precision", cells(1105) + " 800 \r\n 1E+39 \r\n", 1105, 800, 32767},
        {"time-out beyond a day", cells(1105) + " 9E+07 \r\n 5 \r\n", 1105, 86400000, 5},
        // Far below zero nothing is said: the setup's floors make both positive anyway.
        {"both far below zero", cells(1105) + "-1E+39 \r\n-1E+39 \r\n", 1105, -86400000, -32767},
    };
    for (const Case& c : cases) {
        TempStation t;
        Station& s = *t.station;
        // The grid is filled first, so cells the file lacks must come out empty rather than left
        // over.
        FillGrid(s.setupGrid);  // whatever was there before must go
        s.comm.AnswerTimeout = 99;
        s.cycle.DataPeriod = 99;
        if (!c.file.isNull()) t.WriteFile("DIDU.CFG", c.file);

        const QString error = LoadSaveProbeConfig(s, probeconfig::Load);

        // Only a missing file gives an error; an empty or short file loads without one.
        EXPECT_EQ(error.isEmpty(), !c.file.isNull()) << c.what;
        for (int i = 0; i < 1105; ++i) {
            // Cell i maps to row i/17+1 and column i%17+1, e.g. i = 17 is row 2, column 1.
            const int row = i / 17 + 1, column = i % 17 + 1;
            ASSERT_EQ(s.setupGrid.Cell(row, column), i < c.lastFilledCell ? "v" : "")
                << c.what << " row " << row << " column " << column;
        }
        EXPECT_EQ(s.comm.AnswerTimeout, c.timeout) << c.what;
        EXPECT_EQ(s.cycle.DataPeriod, c.period) << c.what;
        // The row caption " 1" is kept, since the file holds no column 0.
        EXPECT_EQ(s.setupGrid.Cell(1, 0), " 1") << c.what;  // column 0 is not the file's
    }
}

TEST(ProbeConfigFile, CountAndTableFollowEverySaveAndLoad) {
    TempStation t;
    Station& s = *t.station;
    s.setupGrid.SetRowCount(66);
    const char* types[] = {"TRV3D", "HUR16", "XE1", "", "KOB2_A"};
    for (int row = 1; row <= 5; ++row) {
        s.setupGrid.SetCell(row, ProbeGrid::ColType, types[row - 1]);
        s.setupGrid.SetCell(row, ProbeGrid::ColAddress, QString::number(row));
    }
    s.setupGrid.SetCell(65, ProbeGrid::ColType, "TRV3D");
    s.setupGrid.SetCell(65, ProbeGrid::ColAddress, "1");
    // The stale device code shows that the save rebuilds each record rather than patching it.
    s.probes[1].DeviceCode = "?";

    LoadSaveProbeConfig(s, probeconfig::Save);
    EXPECT_EQ(s.probes.ProbeCount, 3);  // rows 1, 5 and the spare row 65
    EXPECT_EQ(s.probes[1].Type, "TRV3D");
    EXPECT_TRUE(s.probes[1].DeviceCode.isEmpty());
    EXPECT_EQ(s.probes[2].Type, "HUR16");
    EXPECT_EQ(s.probes[3].Type, "XE1");
    EXPECT_TRUE(s.probes[4].Type.isEmpty());
    // Record 65 stays the default record although row 65 has a type and an address.
    EXPECT_EQ(s.probes[65], ProbeRecord{});

    s.setupGrid.ClearSetupGrid();
    // With the grid cleared the rebuilt table is empty, so the load below has to fill it again.
    LoadProbeTableFromGrid(s);
    ASSERT_TRUE(s.probes[1].Type.isEmpty());
    LoadSaveProbeConfig(s, probeconfig::Load);
    EXPECT_EQ(s.probes.ProbeCount, 3);
    EXPECT_EQ(s.probes[5].Type, "KOB2_A");
    EXPECT_EQ(s.setupGrid.Cell(65, ProbeGrid::ColType), "TRV3D");
    EXPECT_EQ(s.probes[65], ProbeRecord{});
}

TEST(ProbeConfigFile, OtherModeOnlyRebuildsTheTable) {
    TempStation t;
    Station& s = *t.station;
    s.setupGrid.SetCell(1, ProbeGrid::ColType, "TRV3D");
    s.setupGrid.SetCell(1, ProbeGrid::ColAddress, "4");
    s.probes.ProbeCount = 17;

    // Mode 2 is neither load nor save: no file is written and ProbeCount keeps its 17, yet the
    // grid is sized to 66 rows and record 1 takes address 4 from it.
    EXPECT_EQ(LoadSaveProbeConfig(s, 2), "");

    EXPECT_FALSE(QFile::exists(t.File("DIDU.CFG")));
    EXPECT_EQ(s.setupGrid.RowCount(), 66);
    EXPECT_EQ(s.probes.ProbeCount, 17);
    EXPECT_EQ(s.probes[1].Address, 4);
}

TEST(ProbeConfigFile, StationFileNameInAnyCaseMeansTheStationFolder) {
    TempStation t;
    Station& s = *t.station;
    // A file carried over from a station already in service may be spelt in lower case.
    t.WriteFile("didu.cfg", "KOB3\r\n");
    // The name asked for is matched against the file in the station folder without regard to
    // letter case.
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Load, "Didu.Cfg"), "");
    EXPECT_EQ(s.setupGrid.Cell(1, ProbeGrid::ColType), "KOB3");

    s.setupGrid.SetCell(1, ProbeGrid::ColType, "KOB2_A");
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save, "DIDU.CFG"), "");
    EXPECT_TRUE(t.ReadFile("didu.cfg").startsWith("KOB2_A\r\n"));  // the same file, no twin
    // The save goes to the lower-case file that is already there, so the folder still holds one
    // file.
    EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(ProbeConfigFile, CopyUnderAnotherNameLeavesTheStationFileAlone) {
    TempStation t;
    Station& s = *t.station;
    t.WriteFile("DIDU.CFG", "KOB3\r\n");
    s.setupGrid.SetCell(1, ProbeGrid::ColType, "ZI16");

    // A full path under another name writes only that file; DIDU.CFG keeps its bytes.
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save, t.File("KOPIE.CFG")), "");

    EXPECT_TRUE(t.ReadFile("KOPIE.CFG").startsWith("ZI16\r\n"));
    EXPECT_EQ(t.ReadFile("DIDU.CFG"), "KOB3\r\n");
}

TEST(ProbeConfigFile, OnlyTheBareStationNamePublishesToTheShare) {
    struct Case {
        const char* what;
        bool shareOn;
        bool fullPath;  // the setup window's own save passes the full path
        bool published;
    };
    const Case cases[] = {
        {"bare name, sharing on", true, false, true},
        {"full path of the same file", true, true, false},
        {"sharing off", false, false, false},
    };
    for (const Case& c : cases) {
        TempStation t;
        Station& s = *t.station;
        QTemporaryDir share;
        s.archive.SharePath = share.path();
        // Sharing is switched on through element 0 of ShareEnabled.
        s.archive.ShareEnabled[0] = c.shareOn ? 1 : 0;
        s.setupGrid.SetCell(1, ProbeGrid::ColType, "TRV3D");
        s.setupGrid.SetCell(1, ProbeGrid::ColAddress, "1");

        ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save,
                                      c.fullPath ? t.File("DIDU.CFG") : QString("DIDU.CFG")),
                  "") << c.what;

        // The share copy is looked for under the lower-case name.
        const QByteArray copy = ReadBytes(share.filePath("didu.cfg"));
        EXPECT_EQ(!copy.isEmpty(), c.published) << c.what;
        if (c.published) {
            EXPECT_EQ(copy, t.ReadFile("DIDU.CFG")) << c.what;
            EXPECT_TRUE(s.status.PanelVisible(5)) << c.what;  // "NET ON"
        }
    }
}

TEST(ProbeConfigFile, FailedSaveIsReportedAndTheTableStillRebuilt) {
    TempStation t;
    Station& s = *t.station;
    s.setupGrid.SetCell(1, ProbeGrid::ColType, "TRV3D");
    s.setupGrid.SetCell(1, ProbeGrid::ColAddress, "2");

    // The folder "chybi" does not exist, so the write fails.
    const QString error =
        LoadSaveProbeConfig(s, probeconfig::Save, t.File("chybi/DIDU.CFG"));

    EXPECT_FALSE(error.isEmpty());
    // The table is rebuilt from the grid even though nothing was saved.
    EXPECT_EQ(s.probes.ProbeCount, 1);
    EXPECT_EQ(s.probes[1].Address, 2);
}

TEST(ProbeConfigFile, DemonstrationStationFileIsWhatTheSaverWrites) {
    // The path is built from ZOLT_TEST_DATA and points at the demonstration station's file.
    const QString demo = QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo/DIDU.CFG");
    const QByteArray original = ReadBytes(demo);
    ASSERT_FALSE(original.isEmpty()) << demo.toStdString();

    TempStation t;
    Station& s = *t.station;
    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Load, demo), "");
    EXPECT_FALSE(s.status.WarningVisible()) << s.status.WarningText().toStdString();
    EXPECT_GE(s.probes.ProbeCount, 3);
    EXPECT_GE(s.cycle.DataPeriod, 1);
    EXPECT_GT(s.comm.AnswerTimeout, 0);
    // Each probe of the demonstration station uses the "RANDOM" connection.
    for (int slot = 1; slot <= s.probes.ProbeCount; ++slot)
        EXPECT_EQ(s.probes[slot].Connection, "RANDOM") << slot;

    ASSERT_EQ(LoadSaveProbeConfig(s, probeconfig::Save), "");
    // A load and a save give back the demonstration file to the byte.
    EXPECT_EQ(t.ReadFile("DIDU.CFG"), original);
}

}  // namespace

namespace {

// LoadProbeSetup raises a time-out of zero or less to 1000 and a period below 1 to 1, and cuts a
// period above 32767 to 32767 and a time-out above a day to 86400000, with a warning that names
// DIDU.CFG only when it cut a value; raising to a floor is not reported.
TEST(ProbeSetupLoad, TimingsGetTheirFloors) {
    struct Case {
        const char* what;
        QByteArray numbers;  // the two number lines; null: no file at all
        float timeout;
        double period;
        bool reported;  // the banner names the file
    };
    const Case cases[] = {
        {"no file", QByteArray(), 1000, 1, false},
        {"zero time-out, half a second", " 0 \r\n .5 \r\n", 1000, 1, false},
        {"negative time-out", "-20 \r\n 3 \r\n", 1000, 3, false},
        {"values kept", " 250 \r\n 10 \r\n", 250, 10, false},
        {"the longest kept", " 250 \r\n 32767 \r\n", 250, 32767, false},
        {"a day", " 250 \r\n 86400 \r\n", 250, 32767, true},
        {"beyond 32 bits", " 250 \r\n 3000000000 \r\n", 250, 32767, true},
        {"beyond single precision", " 250 \r\n 1E+39 \r\n", 250, 32767, true},
        {"time-out beyond single precision", " 1E+39 \r\n 10 \r\n", 86400000, 10, true},
        {"both far below zero", "-1E+39 \r\n-1E+39 \r\n", 1000, 1, false},
    };
    for (const Case& c : cases) {
        TempStation t;
        Station& s = *t.station;
        if (!c.numbers.isNull()) {
            QByteArray file;
            // 1105 cell lines with only block 1 filled: type TRV3D and address 1.
            for (int i = 0; i < 1105; ++i) file += i == 0 ? "TRV3D\r\n" : i == 1 ? "1\r\n" : "\r\n";
            t.WriteFile("DIDU.CFG", file + c.numbers);
        }
        // A leftover cell shows that the load clears the grid, whether or not a file is there.
        s.setupGrid.SetCell(2, ProbeGrid::ColType, "leftover");

        // Unlike LoadSaveProbeConfig, a missing file gives no error here.
        EXPECT_EQ(LoadProbeSetup(s), "") << c.what;

        EXPECT_EQ(s.comm.AnswerTimeout, c.timeout) << c.what;
        EXPECT_EQ(s.cycle.DataPeriod, c.period) << c.what;
        EXPECT_EQ(s.setupGrid.Cell(2, ProbeGrid::ColType), "") << c.what;
        EXPECT_EQ(s.setupGrid.RowCount(), 66) << c.what;
        EXPECT_EQ(s.probes[1].Type, c.numbers.isNull() ? "" : "TRV3D") << c.what;
        const QString banner = s.status.WarningHistory().join(u'|');
        EXPECT_EQ(banner.contains("DIDU.CFG"), c.reported) << c.what << ": " << banner.toStdString();
        // The expected text depends on which value was cut: the period in seconds or the time-out
        // in milliseconds.
        const char* said = c.period == 32767 ? "je delší než 32767 s, platí 32767 s" : "je delší než den, platí 86400000 ms";
        if (c.reported) EXPECT_TRUE(s.status.WarningText().contains(QString::fromUtf8(said))) << c.what;
    }
}

}  // namespace
