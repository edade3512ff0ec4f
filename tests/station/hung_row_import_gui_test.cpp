// The setup grid's row import from another station whose folder stopped answering, in the
// real main window started as the program starts it: the other station's folder lies on a
// mount of zolt-slowfs that hangs, as a network mount whose server went away does. Enter in the address editor must not freeze the window: its events
// run while the file is waited for, the wait ends once nothing moved for the stall limit, and
// the operator is told which file did not answer.
#include "DemoStation.h"
#include "app/ui/WindowCommands.h"
#include "common/WorkProgress.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr float AnswerTimeoutMs = 1000;
constexpr int TickMs = 1000;  // of the station's clock, per tick of the window's events
constexpr int Row = 5;

class HungRowImport : public ::testing::Test {
protected:
    void SetUp() override {
        CopyDemonstrationStation(ts);
        ASSERT_TRUE(QDir(ts.dir.path()).mkdir(QStringLiteral("stanice2")));
        main = StartStationWindow(st);
    }

    void TearDown() override { CloseStationWindows(main); }

    QTableView* Grid() const { return main->findChild<QTableView*>(QStringLiteral("Grid1")); }
    QLineEdit* Text1() const { return main->findChild<QLineEdit*>(QStringLiteral("Text1")); }

    // Opens the cell's editor as the operator does and types the text, not yet taken.
    void Type(int row, int column, const QString& text) {
        const QModelIndex at = Grid()->model()->index(row, column);
        Grid()->scrollTo(at);
        const QPoint centre = Grid()->visualRect(at).center();
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(Text1()->isVisible());
        Text1()->clear();
        QTest::keyClicks(Text1(), text);
    }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<MDI_hlavni> main;
};

TEST_F(HungRowImport, EnterWaitsBoundedWhileTheWindowRunsAndNamesTheFile) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    const QString folder = ts.File(QStringLiteral("stanice2"));
    ASSERT_TRUE(share.MoveIn(folder, QStringLiteral("stanice2")));
    OpenSetupWindow(*main);
    ASSERT_NE(Grid(), nullptr);
    ASSERT_NE(Text1(), nullptr);
    st.comm.AnswerTimeout = AnswerTimeoutMs;

    Type(Row, ProbeGrid::ColConnection, QStringLiteral("FILE:") + folder);
    QTest::keyClick(Text1(), Qt::Key_Return);
    ASSERT_EQ(st.setupGrid.Cell(Row, ProbeGrid::ColConnection), QStringLiteral("FILE:") + folder);
    const QString typeBefore = st.setupGrid.Cell(Row, ProbeGrid::ColType);
    const QString addressBefore = st.setupGrid.Cell(Row, ProbeGrid::ColAddress);

    // The station's hand-set clock goes on only while the window's events run.
    int ticks = 0;
    QTimer ticking;
    ticking.callOnTimeout([&] {
        ++ticks;
        ts.clock.Advance(TickMs);
    });
    ticking.start(20);
    Type(Row, ProbeGrid::ColAddress, QStringLiteral("3"));
    share.Hang();
    const int ticksBefore = ticks;
    const qint64 clockBefore = ts.clock.MonotonicMs();
    const size_t toldBefore = ts.prompt.told.size();
    // The test's processes' own time meanwhile (RestWhile): a busy machine, which slows the
    // window's ticks, never counts; a wait on the real clock rests it all.
    const qint64 restedMs = RestWhile([&] { QTest::keyClick(Text1(), Qt::Key_Return); });

    EXPECT_GE(ticks - ticksBefore, ForeignFolderStallLimitMs / TickMs) << "the window stood still while it waited";
    EXPECT_GE(ts.clock.MonotonicMs() - clockBefore, qint64(ForeignFolderStallLimitMs));
    EXPECT_LT(ts.clock.MonotonicMs() - clockBefore, qint64(ForeignFolderStallLimitMs + 4 * TickMs));
    EXPECT_LT(restedMs, 5000);
    EXPECT_FALSE(share.Expired()) << "the wait ended only when the mount was let go";
    ASSERT_EQ(ts.prompt.told.size(), toldBefore + 1);
    EXPECT_EQ(ts.prompt.told.back().title, QStringLiteral("Nastavení"));
    EXPECT_EQ(ts.prompt.told.back().text, folder + QStringLiteral("/DIDU.CFG neodpovídá"));
    // As for an unreadable file: the editor stays open and the row keeps its cells.
    EXPECT_TRUE(Text1()->isVisible());
    EXPECT_EQ(st.setupGrid.Cell(Row, ProbeGrid::ColAddress), addressBefore);
    EXPECT_EQ(st.setupGrid.Cell(Row, ProbeGrid::ColType), typeBefore);
}

}  // namespace
