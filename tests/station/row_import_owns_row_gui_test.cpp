// The setup grid's row import from another station whose folder hangs (a FUSE mount whose
// every operation blocks), in the real main window started as the program starts it. While
// Enter in the address editor waits for that folder the window's events run, and whatever the
// operator does then in the setup window (edit the row, press Enter again, save, load) must
// neither change the row nor take the grid: when the folder answers, the block goes into the
// row that asked for it, under the folder it came from, and the station's file is as it was.
#include "DemoStation.h"
#include "setup/ProbeGrid.h"
#include "setup/ui/frm_SETUP.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/OtherStationFolders.h"
#include "support/PatientWait.h"
#include "support/QStringPrinter.h"
#include "support/ShareHungWhile.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

namespace {

constexpr int ImportedRow = 5;

class RowImportOwnsItsRow;

// What the operator does in the setup window while the import waits.
struct OperatorStep {
    const char* what;
    std::function<void(RowImportOwnsItsRow&)> act;
};

void PrintTo(const OperatorStep& step, std::ostream* out) { *out << step.what; }

class RowImportOwnsItsRow : public ::testing::TestWithParam<OperatorStep> {
public:
    void SetUp() override {
        SKIP_WITHOUT_SLOW_SHARE();
        others = std::make_unique<OtherStationFolders>(ts.File(QStringLiteral("stanice3")));
        ASSERT_TRUE(others->share.Mounted());

        CopyDemonstrationStation(ts);
        main = StartStationWindow(st);
        QApplication::setActiveWindow(main.get());
        OpenSetupWindow(*main);
        ASSERT_NE(Grid(), nullptr);
        ASSERT_NE(Text1(), nullptr);
        saved = ts.ReadFile(QStringLiteral("DIDU.CFG"));
        ASSERT_FALSE(saved.isEmpty());
    }

    void TearDown() override { CloseStationWindows(main); }

    QTableView* Grid() const { return main->findChild<QTableView*>(QStringLiteral("Grid1")); }
    QLineEdit* Text1() const { return main->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    frm_SETUP* Window() const { return main->findChild<frm_SETUP*>(); }
    QAbstractButton* Button(int index) const {
        return main->findChild<QAbstractButton*>(QStringLiteral("Command1(%1)").arg(index));
    }

    // A click on the cell, as the operator makes it current.
    void ClickCell(int row, int column) {
        const QModelIndex at = Grid()->model()->index(row, column);
        Grid()->scrollTo(at);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(at).center());
    }

    // A click and a double-click on the cell, as the operator opens its editor.
    void OpenCell(int row, int column) {
        ClickCell(row, column);
        const QModelIndex at = Grid()->model()->index(row, column);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(at).center());
    }

    void Type(int row, int column, const QString& text) {
        OpenCell(row, column);
        ASSERT_TRUE(Text1()->isVisible());
        Text1()->clear();
        QTest::keyClicks(Text1(), text);
    }

    // Enter after "3" in the row's address, with `meanwhile` done while the import waits for
    // the hung folder; the folder answers once it is done. Whether the window took input
    // while it waited goes to `tookInput`.
    void ImportWhile(const std::function<void()>& meanwhile, bool& tookInput) {
        Type(ImportedRow, ProbeGrid::ColConnection, others->onShare);
        QTest::keyClick(Text1(), Qt::Key_Return);
        ASSERT_EQ(st.setupGrid.Cell(ImportedRow, ProbeGrid::ColConnection), others->onShare);
        Type(ImportedRow, ProbeGrid::ColAddress, QStringLiteral("3"));
        const bool waited = ShareHungWhile(
            others->share, [&] { QTest::keyClick(Text1(), Qt::Key_Return); },
            [&] {
                tookInput = Grid()->isEnabled() || Text1()->isEnabled() || Button(5)->isEnabled();
                meanwhile();
            });
        EXPECT_TRUE(waited) << "the import did not wait";
    }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<MDI_hlavni> main;
    std::unique_ptr<OtherStationFolders> others;
    QByteArray saved;
};

TEST_P(RowImportOwnsItsRow, NothingIsTakenUntilTheImportIsBack) {
    const size_t toldBefore = ts.prompt.told.size();
    bool tookInput = true;
    ImportWhile([this] { GetParam().act(*this); }, tookInput);

    EXPECT_FALSE(tookInput) << "the grid, the editor or the buttons took input while the import waited";
    EXPECT_EQ(st.setupGrid.Cell(ImportedRow, ProbeGrid::ColConnection), others->onShare);
    EXPECT_EQ(st.setupGrid.Cell(ImportedRow, ProbeGrid::ColType), "A3");
    EXPECT_EQ(st.setupGrid.Cell(ImportedRow, ProbeGrid::ColAddress), "3");
    EXPECT_EQ(st.setupGrid.Cell(ImportedRow, ProbeGrid::ColConfiguration), "K3 - FILE:K03");
    EXPECT_FALSE(Text1()->isVisible()) << "the address was not taken";
    EXPECT_EQ(ts.ReadFile(QStringLiteral("DIDU.CFG")), saved);
    for (size_t i = toldBefore; i < ts.prompt.told.size(); ++i)
        ADD_FAILURE() << "told: " << ts.prompt.told[i].text.toStdString();
}

const OperatorStep Steps[] = {
    {"ConnectionRetyped",
     [](RowImportOwnsItsRow& t) {
         t.OpenCell(ImportedRow, ProbeGrid::ColConnection);
         QTest::keyClick(t.Text1(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(t.Text1(), t.others->local);
         QTest::keyClick(t.Text1(), Qt::Key_Return);
     }},
    {"ConnectionPasted",
     [](RowImportOwnsItsRow& t) {
         QGuiApplication::clipboard()->setText(t.others->local);
         t.ClickCell(ImportedRow, ProbeGrid::ColConnection);
         QTest::keyClick(t.Grid(), Qt::Key_V, Qt::ControlModifier);
     }},
    {"ConnectionDeleted",
     [](RowImportOwnsItsRow& t) {
         t.ClickCell(ImportedRow, ProbeGrid::ColConnection);
         QTest::keyClick(t.Grid(), Qt::Key_Delete);
     }},
    {"SecondEnter", [](RowImportOwnsItsRow& t) { QTest::keyClick(t.Text1(), Qt::Key_Return); }},
    {"SaveClicked", [](RowImportOwnsItsRow& t) { QTest::mouseClick(t.Button(5), Qt::LeftButton); }},
    {"SaveByAccessKey",
     [](RowImportOwnsItsRow& t) {
         QTest::keyClick(t.Window(), Qt::Key_U, Qt::AltModifier);
         PassOwnTimeRunningEvents(150);  // a button's access key clicks it a moment later
     }},
    {"LoadClicked",
     [](RowImportOwnsItsRow& t) {
         t.ts.prompt.files.push_back(QDir(t.others->local.mid(5)).filePath(QStringLiteral("DIDU.CFG")));
         QTest::mouseClick(t.Button(2), Qt::LeftButton);
     }},
};

INSTANTIATE_TEST_SUITE_P(WhileTheImportWaits, RowImportOwnsItsRow, ::testing::ValuesIn(Steps),
                         [](const ::testing::TestParamInfo<OperatorStep>& info) { return std::string(info.param.what); });

}  // namespace
