/*
 * Drives the archive query dialog on a station that has one stored row for slot 2. It checks the
 * 64-slot list, the date pickers, the warning shown when no slot is ticked, the query for a ticked
 * slot, and the double-click on the second label that sets a 30-day range ending now. A separate
 * test checks that Escape destroys a heap-made dialog.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ui/frm_Main.h"
#include "shell/ui/MyButton.h"
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace archivetest;

namespace {
TEST(frm_Main, ListsEverySlotAndRunsTheQueryForTheTickedOnes) {
    TempStation ts;
    Station& st = *ts.station;
    st.settings.ArchiveFrom = At(2026, 3, 1, 0, 0);
    st.settings.ArchiveTo = At(2026, 3, 2, 0, 0);
    st.probes[2].Name = "Brána";
    st.probes[2].Type = "OV_1";
    {
        QString error;
        QDir().mkpath(ts.File("DATABASE/2026"));
        // The year's database for slot 2 must exist before the insert. The block ends db's
        // lifetime before the dialog reads the same file.
        ASSERT_TRUE(ArchiveDatabase::Create(archivefiles::DbFile(ts.dir.path(), 2, 2026), &error));
        ArchiveDatabase db;
        ASSERT_TRUE(db.Open(archivefiles::DbFile(ts.dir.path(), 2, 2026), ArchiveDatabase::Access::ReadWrite));
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam VALUES (1, ?, 600, 600, 0, 0, 10)",
                            {daycount::FromDateTime(At(2026, 3, 1, 12, 0))}));
    }

    frm_Main dialog(st);
    // The dialog lives on the stack, so it must not delete itself when closed.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_EQ(dialog.seznam->count(), 64);
    // Row 1 shows slot 2, so the list puts slot n at row n - 1; the tab separates the number from
    // the probe's name.
    EXPECT_EQ(dialog.seznam->item(1)->text(), " - 2\tBrána");
    EXPECT_EQ(dialog.DTPicker1[0]->dateTime(), At(2026, 3, 1, 0, 0));
    EXPECT_FALSE(dialog.Check1->isChecked());

    QSignalSpy finished(&dialog, &frm_Main::queryFinished);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);  // nothing ticked
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(st.status.WarningText(), "Pro vytvoření grafu dat nejsou vybrány žádné sondy !");

    dialog.TickSlot(2);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    // The row's last inserted value, 10, is what the query is expected to put in cell (1, 2) of
    // the grid.
    EXPECT_EQ(st.archive.Grid.Text(1, 2), "10.0");

    QTest::mouseDClick(dialog.Label1[1], Qt::LeftButton);
    EXPECT_EQ(dialog.DTPicker1[1]->dateTime(), ts.clock.Now());
    EXPECT_EQ(dialog.DTPicker1[0]->dateTime(), ts.clock.Now().addDays(-30));

    QTest::mouseClick(dialog.cmdExit, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The ticked slots outlive the closed window.
    EXPECT_EQ(dialog.TickedSlots(), std::vector<int>{2});
}

TEST(frm_Main, EscapeClosesAndDestroysIt) {
    TempStation ts;
    QPointer<frm_Main> dialog = new frm_Main(*ts.station);
    dialog->show();
    QTest::keyClick(dialog->seznam, Qt::Key_Escape);
    // Escape leads to a posted deletion, which happens only when deferred deletes are delivered;
    // the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
}  // namespace
