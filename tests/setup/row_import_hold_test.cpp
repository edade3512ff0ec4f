// The row import owns the grid while it waits for another station's folder: the folder hangs
// (a FUSE mount whose every operation blocks), the station's events run meanwhile, and
// whatever the operator does then through the setup logic must neither change the row nor
// take the grid before the import is back.
#include "setup/GridBlockKeys.h"
#include "setup/GridEditing.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/SetupCommands.h"
#include "support/OtherStationFolders.h"
#include "support/QStringPrinter.h"
#include "support/ShareHungWhile.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

constexpr int ImportRow = 5;
constexpr int OtherRow = 7;

// What the operator does while the import waits, through the logic the window forwards to;
// returns the refusal ("" when the logic took it).
struct Road {
    const char* what;
    std::function<QString(Station&, const QString& elsewhere)> act;
};

GridBlockKeys::Block ConnectionCell(int row) {
    return {row, ProbeGrid::ColConnection, row, ProbeGrid::ColConnection};
}

const Road Roads[] = {
    {"\"Zdroj / Port\" typed",
     [](Station& st, const QString& elsewhere) {
         return gridediting::TakeTextEdit(st, ImportRow, ProbeGrid::ColConnection, elsewhere);
     }},
    {"\"Zdroj / Port\" pasted",
     [](Station& st, const QString& elsewhere) {
         return GridBlockKeys().Paste(st.setupGrid, 1, ConnectionCell(ImportRow), ImportRow,
                                      ProbeGrid::ColConnection, elsewhere).refusal;
     }},
    {"\"Zdroj / Port\" deleted",
     [](Station& st, const QString&) {
         return GridBlockKeys().Delete(st.setupGrid, 1, ConnectionCell(ImportRow)).refusal;
     }},
    {"a second Enter in the address",
     [](Station& st, const QString&) {
         return gridediting::TakeTextEdit(st, ImportRow, ProbeGrid::ColAddress, QStringLiteral("4"));
     }},
    {"an import in another row from a folder that answers",
     [](Station& st, const QString&) {
         return gridediting::TakeTextEdit(st, OtherRow, ProbeGrid::ColAddress, QStringLiteral("2"));
     }},
    {"\"&Uložit CFG\"",
     [](Station& st, const QString&) {
         setupcommands::TimingTexts shown;
         return setupcommands::SaveConfig(st, QStringLiteral("1000"), QStringLiteral("5"),
                                          setupcommands::StationConfigPath(st), shown);
     }},
    {"\"&Načti CFG\"",
     [](Station& st, const QString& elsewhere) {
         setupcommands::TimingTexts shown;
         return setupcommands::LoadConfig(st, QDir(elsewhere.mid(5)).filePath(QStringLiteral("DIDU.CFG")), shown);
     }},
    {"the save of \"&Zápis do sond\"",
     [](Station& st, const QString&) { return LoadSaveProbeConfig(st, probeconfig::Save); }},
};

class RowImportOnHungFolder : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SLOW_SHARE();
        others = std::make_unique<OtherStationFolders>(ts.File(QStringLiteral("stanice3")));
        ASSERT_TRUE(others->share.Mounted());
        grid().SetCell(OtherRow, ProbeGrid::ColConnection, others->local);
        ASSERT_EQ(LoadSaveProbeConfig(st, probeconfig::Save), "");
    }

    ProbeGrid& grid() { return st.setupGrid; }

    // Enter after `typed` in the import row's address, with `meanwhile` run while the import
    // waits for the hung folder; the folder answers once it has run.
    QString ImportWhile(int row, const QString& typed, const std::function<void()>& meanwhile) {
        grid().SetCell(row, ProbeGrid::ColConnection, others->onShare);
        QString error;
        EXPECT_TRUE(ShareHungWhile(
            others->share, [&] { error = gridediting::TakeTextEdit(st, row, ProbeGrid::ColAddress, typed); }, meanwhile))
            << "the import did not wait";
        return error;
    }

    QString Waiting() const {
        return QStringLiteral("Tabulka čeká na soubor %1/DIDU.CFG").arg(others->onShare.mid(5));
    }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<OtherStationFolders> others;
};

// Each road is refused with what the grid waits for, and when the folder answers the block
// goes into the row that asked for it, under the folder it came from; the station's file is
// as it was, the other row untouched.
TEST_F(RowImportOnHungFolder, EveryRoadIsRefusedWhileTheImportWaitsAndTheImportGoesIn) {
    const QByteArray saved = ts.ReadFile(QStringLiteral("DIDU.CFG"));
    for (const Road& road : Roads) {
        SCOPED_TRACE(road.what);
        QString refusal = QStringLiteral("not tried");
        EXPECT_EQ(ImportWhile(ImportRow, QStringLiteral("3"), [&] { refusal = road.act(st, others->local); }), "");
        EXPECT_EQ(refusal, Waiting());
        EXPECT_EQ(grid().Cell(ImportRow, ProbeGrid::ColConnection), others->onShare);
        EXPECT_EQ(grid().Cell(ImportRow, ProbeGrid::ColType), "A3");
        EXPECT_EQ(grid().Cell(ImportRow, ProbeGrid::ColAddress), "3");
        EXPECT_EQ(grid().Cell(ImportRow, ProbeGrid::ColConfiguration), "K3 - FILE:K03");
        EXPECT_EQ(grid().Cell(OtherRow, ProbeGrid::ColType), "");
        EXPECT_EQ(grid().Cell(OtherRow, ProbeGrid::ColConnection), others->local);
        EXPECT_EQ(ts.ReadFile(QStringLiteral("DIDU.CFG")), saved);
        grid().SetCell(ImportRow, ProbeGrid::ColType, {});
        grid().SetCell(ImportRow, ProbeGrid::ColAddress, {});
    }
}

// The greyed window says in the status bar what it waits for, and the bar has its former
// text back once the file is in.
TEST_F(RowImportOnHungFolder, StatusBarSaysWhatTheImportWaitsFor) {
    const QString before = QStringLiteral("Komunikace je vypnuta.");
    st.status.SetPanelText(1, before);
    QString shown;
    EXPECT_EQ(ImportWhile(ImportRow, QStringLiteral("3"), [&] { shown = st.status.PanelText(1); }), "");
    EXPECT_EQ(shown, Waiting());
    EXPECT_EQ(st.status.PanelText(1), before);
    EXPECT_EQ(grid().Cell(ImportRow, ProbeGrid::ColType), "A3");
}

// Should the row change all the same (here straight in the grid, as no road of the window
// does), the blocks that come back are not its own any more: nothing is imported, the address
// is not taken, and the operator is told why. For a whole table (row 1, address 0) too.
TEST_F(RowImportOnHungFolder, ImportWhoseRowChangedMeanwhileIsDropped) {
    const struct {
        int row;
        const char* typed;
        int watchedRow;  // a row the import would fill
    } cases[] = {{ImportRow, "3", ImportRow}, {1, "0", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QString error = ImportWhile(c.row, QString::fromLatin1(c.typed), [&] {
            grid().SetCell(c.row, ProbeGrid::ColConnection, others->local);
        });
        EXPECT_EQ(error, QStringLiteral("Řádek %1 se během čtení souboru %2/DIDU.CFG změnil, nic nebylo převzato")
                             .arg(c.row).arg(others->onShare.mid(5)));
        EXPECT_EQ(grid().Cell(c.watchedRow, ProbeGrid::ColType), "");
        EXPECT_EQ(grid().Cell(c.row, ProbeGrid::ColAddress), "");
        EXPECT_EQ(grid().Cell(c.row, ProbeGrid::ColConnection), others->local);
    }
}

// The hold itself, without a folder that hangs: the window is told when it starts and ends,
// the list editors and the buttons are refused while it lasts, and every road takes its
// input again afterwards.
TEST(ProbeGridHold, RefusesWhileHeldAndTakesAgainAfter) {
    TempStation ts;
    Station& st = *ts.station;
    ProbeGrid& grid = st.setupGrid;
    QSignalSpy told(&grid, &ProbeGrid::heldChanged);
    const QString why = QStringLiteral("Tabulka čeká na soubor /x/DIDU.CFG");
    {
        ProbeGrid::Hold hold(grid, why);
        EXPECT_TRUE(grid.Held());
        EXPECT_EQ(grid.HoldReason(), why);
        EXPECT_FALSE(setupcommands::TakesButtons(st));
        EXPECT_EQ(gridediting::TakeListChoice(grid, ImportRow, ProbeGrid::ColActive, QStringLiteral("ANO")), why);
        EXPECT_EQ(grid.Cell(ImportRow, ProbeGrid::ColActive), "");
        for (const Road& road : Roads) EXPECT_EQ(road.act(st, QStringLiteral("FILE:") + ts.File("b")), why) << road.what;
        EXPECT_FALSE(QFileInfo::exists(ts.File(QStringLiteral("DIDU.CFG"))));
    }
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0][0].toBool(), true);
    EXPECT_EQ(told[1][0].toBool(), false);
    EXPECT_FALSE(grid.Held());
    EXPECT_TRUE(setupcommands::TakesButtons(st));
    EXPECT_EQ(gridediting::TakeListChoice(grid, ImportRow, ProbeGrid::ColActive, QStringLiteral("ANO")), "");
    EXPECT_EQ(grid.Cell(ImportRow, ProbeGrid::ColActive), "ANO");
    EXPECT_EQ(Roads[0].act(st, QStringLiteral("FILE:/x")), "");
    EXPECT_EQ(grid.Cell(ImportRow, ProbeGrid::ColConnection), "FILE:/x");
    EXPECT_EQ(LoadSaveProbeConfig(st, probeconfig::Save), "");
    EXPECT_TRUE(QFileInfo::exists(ts.File(QStringLiteral("DIDU.CFG"))));
}

}  // namespace
