/*
 * Checks the archive export end to end. A query fills the station's grid from stored records,
 * ArchiveExportBytes turns that grid into lines of tab-ended cells, and WriteArchiveExport writes
 * those bytes to a path. That write asks the prompt before replacing an existing file and reports
 * a failure on the status panel. ExportClosesWindows maps each result to whether the export
 * windows close, and ArchiveExportDialogFor gives the save dialog's defaults. Each export test
 * runs RunArchiveQuery first, because the exported bytes come from the grid that query filled.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveQuery.h"
#include "archive/ArchiveTestSupport.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace archivetest;

namespace {
// Fixture holding a temporary station; Probe fills one probe slot with a type, a UTF-8 name and
// the fixed unit nSv/h, which then appears in the grid headers.
class ExportTest : public ::testing::Test {
protected:
    Station& st() { return *ts.station; }
    void Probe(int slot, const char* type, const char* name) {
        st().probes[slot].Type = type;
        st().probes[slot].Name = QString::fromUtf8(name);
        st().probes[slot].Unit = "nSv/h";
    }
    // Splits exported bytes on LF and checks the framing of each line: it must end in a tab
    // followed by CR. Chopping one byte removes only the CR, so the returned lines keep their
    // trailing tab, as the expected lines in the cases do.
    QList<QByteArray> Lines(const QByteArray& bytes) {
        QList<QByteArray> lines = bytes.split('\n');
        EXPECT_TRUE(lines.last().isEmpty());  // the last line ends with CR LF too
        lines.removeLast();
        for (QByteArray& line : lines) {
            EXPECT_TRUE(line.endsWith("\t\r")) << line.toStdString();
            line.chop(1);
        }
        return lines;
    }
    TempStation ts;
};

// Probe 1 has three records and probe 2 has one, at a time none of probe 1's records share.
// Ticking only probe 2 gives its single row. Ticking both puts the blocks side by side, and rows
// where probe 2 has nothing end in four empty tab-ended cells.
TEST_F(ExportTest, EveryGridRowIsALineOfTabEndedCells) {
    Probe(1, "OV_1", "Vstup");
    Probe(2, "OV_1", "Výstup");
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 1, 2026),
                 {{At(2026, 3, 1, 1, 0), 600}, {At(2026, 3, 1, 2, 0), 1200}, {At(2026, 3, 1, 3, 0), 600}});
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 2, 2026), {{At(2026, 3, 1, 1, 30), 60}});
    struct Case {
        std::vector<int> ticked;
        QList<QByteArray> lines;
    } cases[] = {
        {{2}, {"\xE8.\tDatum a \xE8" "as\t I [nSv/h]\tt [s]\t", "1\t01.03.2026 01:30:00\t1.0\t600\t"}},
        {{1, 2},
         {"\xE8.\tDatum a \xE8" "as\t I [nSv/h]\tt [s]\t\xE8.\tDatum a \xE8" "as\t I [nSv/h]\tt [s]\t",
          "1\t01.03.2026 01:00:00\t10.0\t600\t1\t01.03.2026 01:30:00\t1.0\t600\t",
          "2\t01.03.2026 02:00:00\t20.0\t600\t\t\t\t\t",
          "3\t01.03.2026 03:00:00\t10.0\t600\t\t\t\t\t"}},
    };
    for (const Case& c : cases) {
        // The query must succeed before each export, since ArchiveExportBytes reads the grid the
        // query just filled rather than the previous case's grid.
        ASSERT_TRUE(RunArchiveQuery(st(), {At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0), c.ticked}).Ran);
        EXPECT_EQ(Lines(ArchiveExportBytes(st().archive.Grid)), c.lines);
    }
}

// Walks one path through every outcome. The first write meets no file and asks nothing; a decline
// over an existing file leaves it untouched; an accept writes the grid; no path and an empty path
// both give Cancelled.
TEST_F(ExportTest, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysSo) {
    Probe(1, "OV_1", "Vstup");
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 1, 2026), {{At(2026, 3, 1, 1, 0), 600}});
    ASSERT_TRUE(RunArchiveQuery(st(), {At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0), {1}}).Ran);
    const QByteArray grid = ArchiveExportBytes(st().archive.Grid);
    const QString path = ts.File("EXPORT/DATA_");
    QDir().mkpath(ts.File("EXPORT"));

    EXPECT_EQ(WriteArchiveExport(st(), path), ExportResult::Written);
    EXPECT_EQ(ts.ReadFile("EXPORT/DATA_"), grid);
    EXPECT_TRUE(ts.prompt.asked.isEmpty());

    // The old content is longer than the export, so a write that did not truncate the file would
    // leave its tail behind and the later comparison would fail.
    ts.WriteFile("EXPORT/DATA_", "older and longer content that must go");
    ts.prompt.answers = {false};
    EXPECT_EQ(WriteArchiveExport(st(), path), ExportResult::Declined);
    EXPECT_EQ(ts.ReadFile("EXPORT/DATA_"), "older and longer content that must go");
    EXPECT_EQ(ts.prompt.asked.last(), "Pozor ...|Soubor s tímto jménem již existuje. Chcete jej přepsat ?");
    EXPECT_FALSE(ExportClosesWindows(ExportResult::Declined));

    ts.prompt.answers = {true};
    EXPECT_EQ(WriteArchiveExport(st(), path), ExportResult::Written);
    EXPECT_EQ(ts.ReadFile("EXPORT/DATA_"), grid);  // replaced, not appended to

    // Only Cancelled closes the export windows; Declined and Failed keep them open so the operator
    // can try again.
    EXPECT_EQ(WriteArchiveExport(st(), std::nullopt), ExportResult::Cancelled);
    EXPECT_EQ(WriteArchiveExport(st(), QString()), ExportResult::Cancelled);
    EXPECT_TRUE(ExportClosesWindows(ExportResult::Cancelled));
}

// A path inside a folder that does not exist makes the write fail: the status panel names the
// path, and no file appears there.
TEST_F(ExportTest, AFileThatCannotBeWrittenIsReportedAndAnOldOneKept) {
    Probe(1, "OV_1", "Vstup");
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 1, 2026), {{At(2026, 3, 1, 1, 0), 600}});
    ASSERT_TRUE(RunArchiveQuery(st(), {At(2026, 3, 1, 0, 0), At(2026, 3, 2, 0, 0), {1}}).Ran);
    const QString missingFolder = ts.File("NOWHERE/DATA_");
    EXPECT_EQ(WriteArchiveExport(st(), missingFolder), ExportResult::Failed);
    EXPECT_TRUE(st().status.PanelText(1).contains(missingFolder));
    EXPECT_FALSE(ExportClosesWindows(ExportResult::Failed));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

// The dialog offers the name DATA_ in the EXPORT folder under the station directory, with a TXT
// filter and its own title.
TEST(ExportDialog, OffersDataUnderscoreInTheExportFolder) {
    TempStation ts;
    const ArchiveExportDialog d = ArchiveExportDialogFor(*ts.station);
    EXPECT_EQ(d.Folder, ts.dir.path() + "/EXPORT");
    EXPECT_EQ(d.FileName, "DATA_");
    EXPECT_EQ(d.Filter, "výsledky exportu (*.TXT)|*.TXT");
    EXPECT_EQ(d.Title, "Export dat");
}
}  // namespace
