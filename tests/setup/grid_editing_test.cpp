#include "common/LineFile.h"
#include "common/WorkProgress.h"
#include "setup/GridEditing.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/RowImport.h"
#include "support/NotAFile.h"
#include "support/PacedClock.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTimer>

using gridediting::Editor;

namespace {

// --- opening rules: column x level x row served by another station

struct Opening {
    int column;
    Editor editor;
    bool level1, level2Local, level2File;
};

const Opening OpeningCases[] = {
    {0, Editor::None, false, false, false},
    {1, Editor::TypeList, true, true, true},
    {2, Editor::Text, true, false, false},
    {3, Editor::Text, true, false, true},
    {4, Editor::Text, true, false, true},
    {5, Editor::Text, true, false, true},
    {6, Editor::Text, true, false, true},
    {7, Editor::Text, true, false, true},
    {8, Editor::Text, true, true, true},
    {9, Editor::Text, true, true, true},
    {10, Editor::Text, true, true, true},
    {11, Editor::Text, true, true, true},
    {12, Editor::Text, true, true, true},
    {13, Editor::Text, true, true, true},
    {14, Editor::Text, true, false, false},
    {15, Editor::ActiveList, true, true, true},
    {16, Editor::NotificationList, true, true, true},
    {17, Editor::Text, true, false, true},
};

TEST(GridEditing, OpeningRulesByColumnLevelAndServedRow) {
    ProbeGrid grid;
    grid.SetCell(3, ProbeGrid::ColConnection, "RS485:3");
    grid.SetCell(4, ProbeGrid::ColConnection, "FILE:/mnt/other");
    for (const Opening& c : OpeningCases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(gridediting::EditorOf(c.column), c.editor);
        EXPECT_EQ(gridediting::MayEdit(grid, 1, 3, c.column), c.level1);
        EXPECT_EQ(gridediting::MayEdit(grid, 2, 3, c.column), c.level2Local);
        EXPECT_EQ(gridediting::MayEdit(grid, 2, 4, c.column), c.level2File);
        // Level 3 has the rights of level 2 in the grid.
        EXPECT_EQ(gridediting::MayEdit(grid, 3, 4, c.column), c.level2File);
    }
    // Captions are never edited, whoever asks.
    EXPECT_FALSE(gridediting::MayEdit(grid, 1, 0, 1));
    EXPECT_FALSE(gridediting::MayEdit(grid, 1, 65, 1));  // no row 65 before a load
}

TEST(GridEditing, ServedRowIsFileAnywhereInUpperCase) {
    ProbeGrid grid;
    grid.SetCell(1, ProbeGrid::ColConnection, "x FILE:");
    grid.SetCell(2, ProbeGrid::ColConnection, "file:/a");
    EXPECT_TRUE(gridediting::ServedByOtherStation(grid, 1));
    EXPECT_FALSE(gridediting::ServedByOtherStation(grid, 2));
}

TEST(GridEditing, RecordPeriodsAreMultiplesOfThreeFromNine) {
    const std::pair<const char*, const char*> cases[] = {
        {"14", "12"}, {"5", "9"}, {"10", "9"}, {"301", "300"}, {"8", "9"},  {"0", "9"},
        {"3600", "3600"}, {"-5", "9"}, {"13.5", "12"}, {"", "9"}, {"abc", "9"}, {"32767", "32766"},
    };
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        const auto text = gridediting::PeriodText(QString::fromLatin1(typed));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, QString::fromLatin1(shown));
    }
    EXPECT_FALSE(gridediting::PeriodText("40000"));
    EXPECT_FALSE(gridediting::PeriodText("-40000"));
}

TEST(GridEditing, ListsOpenOnTheCellsItemOrTheirDefault) {
    struct Case {
        Editor editor;
        const char* cell;
        const char* previous;
        const char* shown;
    } cases[] = {
        {Editor::NotificationList, "Adr1 / Ano", "", "Adr1 / Ano"},
        {Editor::NotificationList, "", "", "Ne / Ne"},
        {Editor::ActiveList, "", "", "NE"},
        {Editor::ActiveList, "ANO", "", "ANO"},
        {Editor::ActiveList, "ano", "", "NE"},
        {Editor::TypeList, "TRV4T", "VASK", "TRV4T"},
        {Editor::TypeList, "HUR16", "VASK", "VASK"},  // not in the list: the previous choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(gridediting::ListChoice(c.editor, c.cell, c.previous), c.shown);
    }
}

TEST(GridEditing, TextEditTakesPeriodRuleOrKeepsTheCell) {
    TempStation temp;
    ProbeGrid& grid = temp.station->setupGrid;
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 2, ProbeGrid::ColNormalPeriod, "14"), "");
    EXPECT_EQ(grid.Cell(2, ProbeGrid::ColNormalPeriod), "12");
    EXPECT_NE(gridediting::TakeTextEdit(*temp.station, 2, ProbeGrid::ColNormalPeriod, "40000"), "");
    EXPECT_EQ(grid.Cell(2, ProbeGrid::ColNormalPeriod), "12");
    // Other columns take the text as typed, but never a line break.
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 2, ProbeGrid::ColName, "Brána\r\nB"), "");
    EXPECT_EQ(grid.Cell(2, ProbeGrid::ColName), QString::fromUtf8("Brána"));
}

// "DIDU.CFG" is in code page 1250: a text with a character it has no byte for is refused
// with the reason and nothing is stored, the cell keeps its text and the file saved after it
// is the file saved before. A served probe's folder is named as the shared-folder window
// names one. "ř" and "€" are in the code page; "ñ" and "漢" are not.
TEST(GridEditing, TextThatTheConfigFileCannotStoreIsRefused) {
    TempStation temp;
    ProbeGrid& grid = temp.station->setupGrid;
    grid.SetCell(3, ProbeGrid::ColConnection, "RS485:3");
    grid.SetCell(3, ProbeGrid::ColName, QString::fromUtf8("Brána"));
    ASSERT_EQ(LoadSaveProbeConfig(*temp.station, probeconfig::Save), "");
    const QByteArray saved = temp.ReadFile("DIDU.CFG");
    const struct {
        int column;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {ProbeGrid::ColConnection, "FILE:/mnt/stanice-řñ漢",
         "Adresář /mnt/stanice-řñ漢 má v názvu znaky ñ漢, které soubor DIDU.CFG nemůže uložit. "
         "Zvolte jiný adresář."},
        {ProbeGrid::ColConnection, "RS485ñ:3",
         "Text RS485ñ:3 obsahuje znaky ñ, které soubor DIDU.CFG nemůže uložit. Zadejte jiný text."},
        {ProbeGrid::ColName, "Brána 漢漢 ñ\nzbytek",
         "Text Brána 漢漢 ñ obsahuje znaky 漢ñ, které soubor DIDU.CFG nemůže uložit. Zadejte jiný text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = grid.Cell(3, c.column);
        EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 3, c.column, QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.refusal));
        EXPECT_EQ(grid.Cell(3, c.column), before);
    }
    ASSERT_EQ(LoadSaveProbeConfig(*temp.station, probeconfig::Save), "");
    EXPECT_EQ(temp.ReadFile("DIDU.CFG"), saved);

    // What the code page holds is taken, and a break ends the cell before what it could not.
    const QString folder = QString::fromUtf8("FILE:/mnt/stanice-ř€");
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 3, ProbeGrid::ColConnection, folder), "");
    EXPECT_EQ(grid.Cell(3, ProbeGrid::ColConnection), folder);
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 3, ProbeGrid::ColName,
                                        QString::fromUtf8("Sklad\n漢")), "");
    EXPECT_EQ(grid.Cell(3, ProbeGrid::ColName), "Sklad");
}

TEST(ProbeGrid, CellKeepsTextUpToItsFirstLineBreak) {
    ProbeGrid grid;
    const std::pair<const char*, const char*> cases[] = {
        {"a\nb", "a"}, {"a\r\nb", "a"}, {"a\rb", "a"}, {"\nb", ""}, {"ab", "ab"}};
    for (const auto& [text, kept] : cases) {
        grid.SetCell(1, 1, QString::fromLatin1(text));
        EXPECT_EQ(grid.Cell(1, 1), QString::fromLatin1(kept)) << text;
    }
}

// --- row import from another station's folder

class RowImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(temp.dir.path()).mkpath("other"));
        other = temp.File("other");
    }
    // The other station's DIDU.CFG: block d has "T<d>" as type, "<d>" as address, "N<d>" as
    // name, "C<d>" as configuration, "RS485:<d>" as connection; block 9 is empty.
    void WriteOtherFile(int lines = probeconfig::LineCount, const QString& name = "DIDU.CFG") {
        ProbeGrid g;
        g.SetRowCount(66);
        for (int d = 1; d <= 65; ++d) {
            if (d == 9) continue;
            g.SetCell(d, ProbeGrid::ColType, QStringLiteral("TRV%1").arg(d));
            g.SetCell(d, ProbeGrid::ColAddress, QString::number(d));
            g.SetCell(d, ProbeGrid::ColUnit, "uSv/h");
            g.SetCell(d, ProbeGrid::ColName, QStringLiteral("N%1").arg(d));
            g.SetCell(d, ProbeGrid::ColConfiguration, QStringLiteral("C%1").arg(d));
            g.SetCell(d, ProbeGrid::ColConnection, QStringLiteral("RS485:%1").arg(d));
            g.SetCell(d, ProbeGrid::ColActive, "ANO");
        }
        QStringList all = probeconfig::Lines(g, 1000, 5);
        ASSERT_TRUE(linefile::Write(QDir(other).filePath(name), all.mid(0, lines)));
    }
    ProbeGrid& grid() { return temp.station->setupGrid; }
    QString Link() const { return "FILE:" + other; }

    TempStation temp;
    QString other;
};

TEST_F(RowImportTest, AddressCopiesThatBlockIntoTheRowAndMarksIt) {
    WriteOtherFile();
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    grid().SetCell(5, ProbeGrid::ColEmailSignal, "Adr2 / Ano");
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7"), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "TRV7");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColAddress), "7");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColName), "N7");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColConfiguration), "C7 - FILE:K07");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColConnection), Link());
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColEmailSignal), "");  // block 7 line 16 is empty
    EXPECT_EQ(grid().Cell(4, ProbeGrid::ColType), "");
}

TEST_F(RowImportTest, EmptyAddressInRowOneCopiesRowsTwoToSixtyFour) {
    WriteOtherFile();
    grid().SetCell(1, ProbeGrid::ColConnection, Link());
    grid().SetCell(9, ProbeGrid::ColType, "VASK");
    grid().SetCell(9, ProbeGrid::ColConnection, "RS485:1");
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 1, ProbeGrid::ColAddress, ""), "");
    EXPECT_EQ(grid().Cell(1, ProbeGrid::ColType), "");  // row 1 itself is not copied
    EXPECT_EQ(grid().Cell(2, ProbeGrid::ColType), "TRV2");
    EXPECT_EQ(grid().Cell(2, ProbeGrid::ColAddress), "2");
    EXPECT_EQ(grid().Cell(2, ProbeGrid::ColConfiguration), "C2 - FILE:K02");
    EXPECT_EQ(grid().Cell(2, ProbeGrid::ColConnection), Link());
    EXPECT_EQ(grid().Cell(64, ProbeGrid::ColConfiguration), "C64 - FILE:K64");
    // An empty block empties the row, "Zdroj / Port" included.
    EXPECT_EQ(grid().Cell(9, ProbeGrid::ColType), "");
    EXPECT_EQ(grid().Cell(9, ProbeGrid::ColConnection), "");
}

TEST_F(RowImportTest, OtherFileIsFoundInAnyLetterCase) {
    WriteOtherFile(probeconfig::LineCount, "didu.cfg");
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "3"), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColName), "N3");
}

// An address that "DIDU.CFG" cannot store is refused before anything is imported.
TEST_F(RowImportTest, UnstorableAddressImportsNothing) {
    WriteOtherFile();
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, QString::fromUtf8("7ñ")),
              QString::fromUtf8("Text 7ñ obsahuje znaky ñ, které soubor DIDU.CFG nemůže uložit. "
                                "Zadejte jiný text."));
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColAddress), "");
}

TEST_F(RowImportTest, ShortFileChangesNoCellAndSaysWhy) {
    WriteOtherFile(1087);  // one line short of 64 blocks
    grid().SetCell(1, ProbeGrid::ColConnection, Link());
    grid().SetCell(2, ProbeGrid::ColName, "kept");
    const QString error = gridediting::TakeTextEdit(*temp.station, 1, ProbeGrid::ColAddress, "0");
    EXPECT_TRUE(error.contains("1087")) << error.toStdString();
    EXPECT_EQ(grid().Cell(2, ProbeGrid::ColName), "kept");
    EXPECT_EQ(grid().Cell(1, ProbeGrid::ColAddress), "");
}

// The message names the file as it lies in the folder, one "/" before its name, whether or
// not the folder typed after "FILE:" ends in one.
TEST_F(RowImportTest, MessageNamesTheFileWithOneSeparator) {
    WriteOtherFile(1087);
    for (const QString& link : {Link(), Link() + QLatin1Char('/')}) {
        SCOPED_TRACE(link.toStdString());
        grid().SetCell(5, ProbeGrid::ColConnection, link);
        const QString error = gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7");
        EXPECT_EQ(error, QStringLiteral("Soubor %1/DIDU.CFG je neúplný: 1087 řádků z 1088").arg(other));
    }
}

// A file far larger than any station writes (a log, an image, a disk image under the
// wrong name) is refused before it is read whole, however good its first blocks are.
TEST_F(RowImportTest, FileFarLargerThanAnyStationsIsRefusedUnread) {
    WriteOtherFile();
    {
        QFile f(QDir(other).filePath("DIDU.CFG"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.write(QByteArray(1024 * 1024, 'x')));
    }
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    const QString error = gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7");
    EXPECT_TRUE(error.contains("DIDU.CFG") && error.contains("1 MiB")) << error.toStdString();
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColAddress), "");

    // A station's file of 1 MiB to the byte is still taken.
    QFile f(QDir(other).filePath("DIDU.CFG"));
    ASSERT_TRUE(f.resize(1024 * 1024));
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7"), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "TRV7");
}

// Nothing but a regular file at the other station's "DIDU.CFG" is read: a named pipe, whose
// opening would hold the folder's reader for good, is named unreadable at once, and a file put
// at the name afterwards is imported at the next Enter.
TEST_F(RowImportTest, NamedPipeIsUnreadableAtOnceAndTheFileAfterItIsImported) {
    const QString path = QDir(other).filePath("DIDU.CFG");
    NotAFileAt pipe(NotAFile::NamedPipe, path);
    ASSERT_TRUE(pipe.Made());
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    PacedClock clockRuns(temp.clock, 1000, 10);  // the station's hand-set clock goes on while its events run
    const qint64 before = temp.clock.MonotonicMs();
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7"),
              path + QString::fromUtf8(" nelze přečíst"));
    EXPECT_LT(temp.clock.MonotonicMs() - before, ForeignFolderStallLimitMs) << "the pipe was waited for";
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "");

    pipe.Remove();
    WriteOtherFile();
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7"), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "TRV7");
}

TEST_F(RowImportTest, WithoutOtherFileTheAddressIsJustTaken) {
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, "7"), "");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColAddress), "7");
    EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "");
}

TEST_F(RowImportTest, AddressesThatNameNoBlockImportNothing) {
    WriteOtherFile();
    grid().SetCell(5, ProbeGrid::ColConnection, Link());
    for (const char* typed : {"0", "65", "7.5", "-1"}) {
        EXPECT_EQ(gridediting::TakeTextEdit(*temp.station, 5, ProbeGrid::ColAddress, typed), "");
        EXPECT_EQ(grid().Cell(5, ProbeGrid::ColType), "") << typed;
        EXPECT_EQ(grid().Cell(6, ProbeGrid::ColType), "") << typed;
    }
}

}  // namespace
