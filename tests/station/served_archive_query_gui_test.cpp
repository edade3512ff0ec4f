// The demonstration station as the program starts it, with one more probe that another station
// measures. The operator asks the archive for that probe while that station's folder is a mount
// that stopped answering, or one that answers slowly: the station goes on measuring (and reading
// the served probe's current data) while the query waits; a slow folder gives its rows however
// long they take, and one that does not answer ends the query within the stall limit, with the
// file named in the banner.
#include "app/ui/WindowCommands.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ServedArchive.h"
#include "archive/ui/frm_Main.h"
#include "common/LineFile.h"
#include "common/WorkProgress.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeConfigFile.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "support/CurrentDataFile.h"
#include "support/PacedClock.h"
#include "support/SlowShare.h"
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
    void SetUp() override { CopyDemonstration(); }

    void TearDown() override {
        main.reset();

        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The demonstration station's files, a cycle every second, so that every tick of the main
    // timer is due; `served` the lines of the served probe's block, when it is measured here too.
    void CopyDemonstration(const QStringList& served = {}) {
        const QDir demo(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo"));
        for (const QString& name : demo.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo.filePath(name), ts.File(name))) << name.toStdString();
        QStringList lines = linefile::Read(ts.File("DIDU.CFG")).value_or(QStringList());
        ASSERT_GE(lines.size(), probeconfig::LineCount);
        lines[probeconfig::CellLines + 1] = QStringLiteral(" 1 ");
        for (int k = 0; k < served.size(); ++k) lines[(ServedSlot - 1) * probeconfig::LinesPerBlock + k] = served[k];
        ASSERT_TRUE(linefile::Write(ts.File("DIDU.CFG"), lines));
        ts.clock.Set(QDateTime(QDate(2026, 3, 2), QTime(11, 0, 0)));
    }

    void Start() {
        main = std::make_unique<MDI_hlavni>(st, [this](int first) { RunDataCycle(st, first); });
        RegisterWindowCommands(*main, st);
        StartupSequence(st, *main, [this](int first) { RunDataCycle(st, first); }).Run();
        st.AccessLevel = 1;
        main->ApplyAccessRights();
        main->show();
        QCoreApplication::processEvents();
    }

    // Only its archive is read here: the other station measures it.
    void ServedProbeOf(const QString& folder) {
        ProbeRecord& served = st.probes[ServedSlot];
        served.Type = QStringLiteral("TRV3D");
        served.Name = QStringLiteral("Vzdálená brána");
        served.Unit = QStringLiteral("uSv/h");
        served.Connection = QStringLiteral("FILE:") + folder + u'/';
        served.Configuration = QStringLiteral("TRV3D - FILE:K01");
        served.Active = false;
    }

    // The probe-list dialog with only the served probe ticked, over the range.
    frm_Main* AskForTheServedProbe(const QDateTime& from, const QDateTime& to) {
        QAction* menu = main->Item(QStringLiteral("march"));
        if (!menu || !menu->isEnabled()) return nullptr;
        menu->trigger();
        QCoreApplication::processEvents();
        frm_Main* dialog = main->findChild<frm_Main*>();
        if (!dialog) return nullptr;
        dialog->DTPicker1[0]->setDateTime(from);
        dialog->DTPicker1[1]->setDateTime(to);
        for (int row = 0; row < dialog->seznam->count(); ++row)
            dialog->seznam->item(row)->setCheckState(row + 1 == ServedSlot ? Qt::Checked : Qt::Unchecked);
        return dialog;
    }

    QString NotAnswering(const QString& file) const {
        return QStringLiteral("Nastala chyba při přístupu k souboru ") + file + QStringLiteral(" neodpovídá)");
    }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<MDI_hlavni> main;
};

TEST_F(ServedArchiveQuery, AHungServerFolderEndsTheQueryWithinItsBoundWhileTheStationMeasures) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    Start();
    ServedProbeOf(share.Path());
    archivetest::StoreRecords(archivefiles::DbFile(share.Backing(), 1, 2026), {{QDateTime(QDate(2026, 3, 1), QTime(1, 0)), 600}});
    const QString hungFile = archivefiles::DbFile(share.Path(), 1, 2026);
    share.Hang();
    ASSERT_TRUE(main->LongTimer1().Enabled()) << "the start-up left the main timer off";

    // The station's clock goes on a second at a time, five times as fast as the real one.
    PacedClock clockRuns(ts.clock, 1000, 200);
    int ticks = 0;
    QObject::connect(&main->LongTimer1(), &LongTimer::Timer, [&] { ++ticks; });

    frm_Main* dialog = AskForTheServedProbe(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    ASSERT_NE(dialog, nullptr);
    const QByteArray currentBefore = ts.ReadFile(QStringLiteral("DIDU.AKT"));
    const QDateTime cycleBefore = st.cycle.CycleTime;
    const qint64 clockBefore = ts.clock.MonotonicMs();
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    const qint64 waited = ts.clock.MonotonicMs() - clockBefore;
    clockRuns.Stop();

    EXPECT_GE(waited, ForeignFolderStallLimitMs);
    const QString message = NotAnswering(hungFile);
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

// The other station's folder is a FUSE mount (zolt-slowfs) holding its current data and a year
// of one-minute records of its slot 1, which this station serves in slot 6 and measures too.
class ServedFolderOnSlowShare : public ServedArchiveQuery {
protected:
    // A year of one-minute records: 37.5 MB, about 23 s at 1.6 MB/s.
    static constexpr int YearRecords = 525600;
    static constexpr int BytesPerSecond = 1600000;

    void SetUp() override {
        SKIP_WITHOUT_SLOW_SHARE();
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        QDir().mkpath(share.Backing());
        WriteServersCurrentData();
        archivetest::StoreMinuteRecords(archivefiles::DbFile(share.Backing(), 1, 2026),
                                        QDateTime(QDate(2026, 1, 1), QTime(0, 0)), YearRecords);
        CopyDemonstration({"TRV3D", "1", "300", "60", "uSv/h", "10", "10000", "250", "1000", "5000", "",
                           "Vzdálená brána", "TRV3D - FILE:K01", "FILE:" + share.Path() + u'/', "ANO", "Ne / Ne", "0"});
        Start();
        ServedProbeOf(share.Path());
        st.probes[ServedSlot].Active = true;
        ASSERT_TRUE(main->LongTimer1().Enabled()) << "the start-up left the main timer off";
    }

    // The server's line: its slot 1 at status "0" and 1.2345E-01.
    void WriteServersCurrentData() {
        QByteArray line = "02.03.2026 11:00:00" + QByteArray(64, '-');
        line[19] = '0';
        for (int slot = 1; slot <= 64; ++slot) line += slot == 1 ? "|1.2345E-01" : "|0.0000E+00";
        QFile file(share.Backing() + "/didu.akt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line + "\r\n");
    }

    // The served probe's status in this station's current data at every cycle while `during`
    // runs, looked at as the cycles end.
    QString ServedStatusesWhile(const std::function<void()>& during) {
        QString statuses;
        QDateTime lastStamp;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const auto published = e2e::ParsePublished(ts.ReadFile(QStringLiteral("DIDU.AKT")));
            if (!published || published->stamp == lastStamp) return;
            lastStamp = published->stamp;
            statuses += published->status.at(ServedSlot - 1);
        });
        look.start(20);
        during();
        return statuses;
    }

    SlowShare share;
};

// A folder at about 1.6 MB/s cannot give a year's file whole within the stall limit, yet it
// answers all along: the query reads the pages it needs, is waited for while they arrive (here
// longer than the limit on the station's clock, which runs ten times as fast as the real one),
// and ends with its rows. Meanwhile every cycle reads the served probe's current data from the
// same folder on time.
TEST_F(ServedFolderOnSlowShare, ASlowFolderGivesItsRowsWhileTheCycleReadsItsCurrentData) {
    share.SetBytesPerSecond(BytesPerSecond);
    PacedClock clockRuns(ts.clock, 500, 50);
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 10), QTime(0, 0));
    frm_Main* dialog = AskForTheServedProbe(from, to);
    ASSERT_NE(dialog, nullptr);
    const qint64 clockBefore = ts.clock.MonotonicMs();
    const QString statuses = ServedStatusesWhile([&] { QTest::mouseClick(dialog->Command1, Qt::LeftButton); });
    const qint64 waited = ts.clock.MonotonicMs() - clockBefore;
    clockRuns.Stop();

    EXPECT_GT(waited, ForeignFolderStallLimitMs) << "the query did not outlast the limit: it proves nothing";
    EXPECT_FALSE(st.status.WarningHistory().join(u'|').contains(QStringLiteral("neodpovídá")))
        << st.status.WarningHistory().join(u'|').toStdString();
    EXPECT_EQ(st.archive.Grid.Rows() - 1, int(from.secsTo(to) / 60) + 1);
    EXPECT_GE(statuses.size(), 2) << "no cycle ran while the query read";
    EXPECT_EQ(statuses, QString(statuses.size(), u'0')) << "a cycle's read of the served probe failed (P)";
}

// The folder stops answering altogether: the query ends once nothing moved for the stall limit,
// with the file named in the banner, while the cycles go on.
TEST_F(ServedFolderOnSlowShare, AHungFolderIsNamedWithinTheLimitWhileTheCyclesGoOn) {
    share.Hang();
    PacedClock clockRuns(ts.clock, 1000, 100);
    frm_Main* dialog = AskForTheServedProbe(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    ASSERT_NE(dialog, nullptr);
    const qint64 clockBefore = ts.clock.MonotonicMs();
    const QString statuses = ServedStatusesWhile([&] { QTest::mouseClick(dialog->Command1, Qt::LeftButton); });
    const qint64 waited = ts.clock.MonotonicMs() - clockBefore;
    clockRuns.Stop();

    EXPECT_GE(waited, ForeignFolderStallLimitMs);
    EXPECT_LT(waited, ForeignFolderStallLimitMs + 5000);
    EXPECT_EQ(st.status.WarningText(), NotAnswering(archivefiles::DbFile(share.Path(), 1, 2026)));
    EXPECT_GE(statuses.size(), 2) << "no cycle ran while the query waited";
}

}  // namespace
