// The demonstration station as the program starts it, with one more probe that another station
// measures, whose folder is a mount that stopped answering. The operator asks the archive for
// that probe: the station goes on measuring while the query waits, and the query ends within
// its bound with the folder named in the banner.
#include "app/ui/WindowCommands.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ServedArchive.h"
#include "archive/ui/frm_Main.h"
#include "common/LineFile.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeConfigFile.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "support/BlockingFifo.h"
#include "support/TempStation.h"
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int ServedSlot = 6;

class ServedArchiveQuery : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir demo(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo"));
        for (const QString& name : demo.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo.filePath(name), ts.File(name))) << name.toStdString();
        // A cycle every second, so that every tick of the main timer is due.
        QStringList lines = linefile::Read(ts.File("DIDU.CFG")).value_or(QStringList());
        ASSERT_GE(lines.size(), probeconfig::LineCount);
        lines[probeconfig::CellLines + 1] = QStringLiteral(" 1 ");
        ASSERT_TRUE(linefile::Write(ts.File("DIDU.CFG"), lines));
        ts.clock.Set(QDateTime(QDate(2026, 3, 2), QTime(11, 0, 0)));

        main = std::make_unique<MDI_hlavni>(st, [this](int first) { RunDataCycle(st, first); });
        RegisterWindowCommands(*main, st);
        StartupSequence(st, *main, [this](int first) { RunDataCycle(st, first); }).Run();
        st.AccessLevel = 1;
        main->ApplyAccessRights();
        main->show();
        QCoreApplication::processEvents();

        ProbeRecord& served = st.probes[ServedSlot];
        served.Type = QStringLiteral("TRV3D");
        served.Name = QStringLiteral("Vzdálená brána");
        served.Unit = QStringLiteral("uSv/h");
        served.Connection = QStringLiteral("FILE:") + server.path() + u'/';
        served.Configuration = QStringLiteral("TRV3D - FILE:K01");
        served.Active = false;  // measured by the other station; here only its archive is read
    }

    void TearDown() override {
        main.reset();

        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempStation ts;
    Station& st = *ts.station;
    QTemporaryDir server;
    std::unique_ptr<MDI_hlavni> main;
};

TEST_F(ServedArchiveQuery, AHungServerFolderEndsTheQueryWithinItsBoundWhileTheStationMeasures) {
    const QString hungFile = archivefiles::DbFile(server.path(), 1, 2026);
    QDir().mkpath(QFileInfo(hungFile).path());
    BlockingFifo hung(hungFile);
    ASSERT_TRUE(hung.Made());
    ASSERT_TRUE(main->LongTimer1().Enabled()) << "the start-up left the main timer off";

    // The station's clock goes on a second at a time, five times as fast as the real one.
    QTimer clockRuns;
    QObject::connect(&clockRuns, &QTimer::timeout, [this] { ts.clock.Advance(1000); });
    clockRuns.start(200);
    int ticks = 0;
    QObject::connect(&main->LongTimer1(), &LongTimer::Timer, [&] { ++ticks; });

    QAction* menu = main->Item(QStringLiteral("march"));
    ASSERT_TRUE(menu && menu->isEnabled());
    menu->trigger();
    QCoreApplication::processEvents();
    frm_Main* dialog = main->findChild<frm_Main*>();
    ASSERT_NE(dialog, nullptr);
    dialog->DTPicker1[0]->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    dialog->DTPicker1[1]->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    for (int row = 0; row < dialog->seznam->count(); ++row)
        dialog->seznam->item(row)->setCheckState(row + 1 == ServedSlot ? Qt::Checked : Qt::Unchecked);

    const QByteArray currentBefore = ts.ReadFile(QStringLiteral("DIDU.AKT"));
    const QDateTime cycleBefore = st.cycle.CycleTime;
    const qint64 clockBefore = ts.clock.MonotonicMs();
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    const qint64 waited = ts.clock.MonotonicMs() - clockBefore;
    clockRuns.stop();

    EXPECT_FALSE(hung.Expired()) << "the query waited until the pipe was let go";
    EXPECT_GE(waited, ForeignFolderStallLimitMs);
    const QString message = QStringLiteral("Nastala chyba při přístupu k souboru ") + hungFile +
                            QStringLiteral(" neodpovídá)");
    EXPECT_TRUE(st.status.WarningHistory().contains(message)) << st.status.WarningText().toStdString();
    // Shown as the query's other failures are: in the main window's banner.
    auto* banner = main->findChild<QWidget*>(QStringLiteral("Varovani"));
    auto* bannerText = main->findChild<QLabel*>(QStringLiteral("Varo"));
    ASSERT_TRUE(banner && bannerText);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(bannerText->text(), message);

    // Meanwhile the main timer ticked and its cycles measured and wrote the current data.
    EXPECT_GE(ticks, 2);
    EXPECT_GT(st.cycle.CycleTime, cycleBefore);
    EXPECT_NE(ts.ReadFile(QStringLiteral("DIDU.AKT")), currentBefore);
}

}  // namespace
