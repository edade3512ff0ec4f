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
#include "archive/UntrustedDatabase.h"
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
#include "support/LinkPacedClock.h"
#include "support/PacedClock.h"
#include "support/ServingStationFolder.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <tuple>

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
    static constexpr qint64 PublishEveryMs = 20000;  // the server's period

    void SetUp() override {
        SKIP_WITHOUT_SLOW_SHARE();
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        QDir().mkpath(share.Backing());
        // The stamp the server wrote a period before the station's clock starts (CopyDemonstration).
        WriteServersCurrentData(QDateTime(QDate(2026, 3, 2), QTime(11, 0, 0)).addMSecs(-PublishEveryMs));
        archivetest::StoreMinuteRecords(archivefiles::DbFile(share.Backing(), 1, 2026),
                                        QDateTime(QDate(2026, 1, 1), QTime(0, 0)), YearRecords);
        CopyDemonstration({"TRV3D", "1", "300", "60", "uSv/h", "10", "10000", "250", "1000", "5000", "",
                           "Vzdálená brána", "TRV3D - FILE:K01", "FILE:" + share.Path() + u'/', "ANO", "Ne / Ne", "0"});
        Start();
        ServedProbeOf(share.Path());
        st.probes[ServedSlot].Active = true;
        ASSERT_TRUE(main->LongTimer1().Enabled()) << "the start-up left the main timer off";
        SeenOnce(st, share.Path());  // the server's next stamp is seen to move
    }

    // The server's line stamped `stamp`: its slot 1 at status "0" and 1.2345E-01. Written whole
    // (a new file renamed over the old), as a read through the mount may come at any time.
    void WriteServersCurrentData(const QDateTime& stamp) {
        QByteArray line = stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toLatin1() + QByteArray(64, '-');
        line[19] = '0';
        for (int slot = 1; slot <= 64; ++slot) line += slot == 1 ? "|1.2345E-01" : "|0.0000E+00";
        QSaveFile file(share.Backing() + "/didu.akt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line + "\r\n");
        ASSERT_TRUE(file.commit());
    }

    // The server goes on publishing as a live one does, a new stamp every PublishEveryMs of this
    // station's clock: a stamp that stood still would rightly turn its probe stale ("P") once the
    // clock passed three of the server's periods, and how far the clock runs during a query
    // depends on what the share re-reads while a busy machine drops its pages.
    void KeepServerPublishing() {
        WriteServersCurrentData(ts.clock.Now());
        qint64 publishedAtMs = ts.clock.MonotonicMs();
        QObject::connect(&publishing, &QTimer::timeout, [this, publishedAtMs]() mutable {
            if (ts.clock.MonotonicMs() - publishedAtMs < PublishEveryMs) return;
            publishedAtMs = ts.clock.MonotonicMs();
            WriteServersCurrentData(ts.clock.Now());
        });
        publishing.start(20);
    }

    // What the cycles did while `during` ran: the served probe's status in this station's
    // current data at every cycle, looked at as the cycles end, and when each cycle ran on the
    // station's clock (from the first to the last look that found it running).
    struct Cycles {
        QString statuses;
        std::vector<std::pair<qint64, qint64>> spans;
    };
    Cycles CyclesWhile(const std::function<void()>& during) {
        Cycles cycles;
        // A cycle that ended before is not one of them.
        const auto before = e2e::ParsePublished(ts.ReadFile(QStringLiteral("DIDU.AKT")));
        QDateTime lastStamp = before ? before->stamp : QDateTime();
        bool inCycle = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const qint64 now = ts.clock.MonotonicMs();
            if (st.cycle.CycleRunning && !inCycle) cycles.spans.push_back({now, now});
            if (st.cycle.CycleRunning) cycles.spans.back().second = now;
            inCycle = st.cycle.CycleRunning;
            const auto published = e2e::ParsePublished(ts.ReadFile(QStringLiteral("DIDU.AKT")));
            if (!published || published->stamp == lastStamp) return;
            lastStamp = published->stamp;
            cycles.statuses += published->status.at(ServedSlot - 1);
        });
        look.start(20);
        during();
        return cycles;
    }

    SlowShare share;
    QTimer publishing;
};

// A folder at about 1.6 MB/s cannot give a year's file whole within the stall limit, yet it
// answers all along: the query reads the pages it needs, is waited for while they arrive (here
// longer than the limit on the station's clock, which runs as the link delivers, ten times as
// fast: the pages of two months and more, some 7 MB, last over 40 s of it on any machine), and
// ends with its rows. Meanwhile every cycle reads the served probe's current data from the same
// folder on time.
TEST_F(ServedFolderOnSlowShare, ASlowFolderGivesItsRowsWhileTheCycleReadsItsCurrentData) {
    share.SetBytesPerSecond(BytesPerSecond);
    LinkPacedClock clockRuns(ts.clock, share, BytesPerSecond / 10, ForeignFolderStallLimitMs / 4, 20);
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 10), QTime(0, 0));
    frm_Main* dialog = AskForTheServedProbe(from, to);
    ASSERT_NE(dialog, nullptr);
    KeepServerPublishing();
    const qint64 clockBefore = ts.clock.MonotonicMs();
    const QString statuses = CyclesWhile([&] { QTest::mouseClick(dialog->Command1, Qt::LeftButton); }).statuses;
    const qint64 waited = ts.clock.MonotonicMs() - clockBefore;
    clockRuns.Stop();

    EXPECT_GT(waited, ForeignFolderStallLimitMs)
        << "the query did not outlast the limit: it proves nothing; " << share.BytesRead() << " bytes read";
    EXPECT_FALSE(st.status.WarningHistory().join(u'|').contains(QStringLiteral("neodpovídá")))
        << st.status.WarningHistory().join(u'|').toStdString();
    EXPECT_EQ(st.archive.Grid.Rows() - 1, int(from.secsTo(to) / 60) + 1);
    EXPECT_GE(statuses.size(), 2) << "no cycle ran while the query read";
    EXPECT_EQ(statuses, QString(statuses.size(), u'0'))
        << "a cycle's read of the served probe failed (P); the banner said: "
        << st.status.WarningHistory().join(u'|').toStdString();
}

// The folder stops answering altogether: the query ends once nothing moved for the stall limit,
// with the file named in the banner, while the cycles go on. A cycle the query's wait runs may
// still run when the limit is reached (the waits nest on one thread): the verdict then comes as
// that cycle ends, and not later.
TEST_F(ServedFolderOnSlowShare, AHungFolderIsNamedWithinTheLimitWhileTheCyclesGoOn) {
    constexpr qint64 StepMs = 1000;
    share.Hang();
    PacedClock clockRuns(ts.clock, StepMs, 100);
    frm_Main* dialog = AskForTheServedProbe(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    ASSERT_NE(dialog, nullptr);
    const qint64 clockBefore = ts.clock.MonotonicMs();
    const Cycles cycles = CyclesWhile([&] { QTest::mouseClick(dialog->Command1, Qt::LeftButton); });
    const qint64 ended = ts.clock.MonotonicMs();
    clockRuns.Stop();

    // The limit, or the end of a cycle running when it was reached; a step late at most, and a
    // step for the last look at that cycle.
    const qint64 due = clockBefore + ForeignFolderStallLimitMs;
    qint64 verdictBy = due;
    for (const auto& [from, to] : cycles.spans)
        if (from <= due + StepMs) verdictBy = std::max(verdictBy, to);
    EXPECT_GE(ended - clockBefore, ForeignFolderStallLimitMs);
    EXPECT_LE(ended, verdictBy + 2 * StepMs) << "the query waited " << ended - clockBefore << " ms, "
                                             << verdictBy - clockBefore << " ms with the nested cycles";
    EXPECT_EQ(st.status.WarningText(), NotAnswering(archivefiles::DbFile(share.Path(), 1, 2026)));
    EXPECT_GE(cycles.statuses.size(), 2) << "no cycle ran while the query waited";
}

// What another station's year files hold beside the station's table with its records and two
// indexes.
enum class Hostile {
    // 61 triggers of nearly 64 KiB, about 4 MB that SQLite would keep at many times their size.
    LargeTriggers,
    // 13 views, each naming the view below it three times: 960 bytes that SQLite expands to
    // half a million selects while it prepares a statement that reaches the top one.
    ViewsNamingTheOneBelow,
};

// Another station's year files hostile in their size or in what SQLite makes of them. The
// operator asks the real windows for one such probe, and for four at once; the query ends in the
// banner naming each file, its peak memory close to what the same query over good files takes,
// and its processor time far from the stall limit. Each case runs in a process of its own under
// ctest, and the peak is reset before each query, so the peak is the station's.
class HostileServedFiles : public ServedArchiveQuery, public ::testing::WithParamInterface<std::tuple<int, Hostile>> {
protected:
    static constexpr int Entries = 64;
    // As long as SQLite is let read a value of another station's file: nearly 64 KiB.
    static constexpr int EntryBytes = untrusteddb::LongestValue - 64;
    static constexpr qint64 MostGrowthKiB = 100 * 1024;

    struct Cost {
        qint64 peakKiB = 0;
        double cpuSeconds = 0;
    };

    void SetUp() override {
        ServedArchiveQuery::SetUp();
        Start();
        // The other station's slots 1, 2, ... served here from ServedSlot on.
        ServedProbeOf(server.path());
        for (int k = 0; k < Probes(); ++k) {
            st.probes[ServedSlot + k] = st.probes[ServedSlot];
            st.probes[ServedSlot + k].Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(k + 1, 2, 10, QChar(u'0'));
        }
    }

    static int Probes() { return std::get<0>(GetParam()); }
    static Hostile Kind() { return std::get<1>(GetParam()); }

    QString Year(int k) const { return archivefiles::DbFile(server.path(), k + 1, 2026); }

    // Every served probe's year as a station writes it, with the hostile entries beside its own
    // when `hostile`.
    void StoreYears(bool hostile) {
        for (int k = 0; k < Probes(); ++k) {
            QFile::remove(Year(k));
            archivetest::StoreRecords(Year(k), stored);
            if (!hostile) continue;
            archivetest::ExecOn(Year(k), Kind() == Hostile::LargeTriggers
                                             ? archivetest::EntriesBesideTheStations(Entries, EntryBytes)
                                             : archivetest::ViewsNamingTheOneBelow(13, 3));
        }
    }

    // What the banner says of each file after its name.
    static QString Refusal() {
        return Kind() == Hostile::LargeTriggers ? QStringLiteral("schéma databáze je větší než 16 KiB")
                                                : QStringLiteral("schéma databáze obsahuje cizí pohled V0");
    }

    // The process's peak resident size since the last reset, in KiB.
    static qint64 PeakKiB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    // The peak starts again from what the process holds now.
    static bool ResetPeak() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    }

    static double CpuSeconds() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

    // The query of the served probes over the day of their records, as the operator asks for it.
    Cost QueryTheServedProbes() {
        frm_Main* dialog = AskForTheServedProbe(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return {};
        for (int row = 0; row < dialog->seznam->count(); ++row) {
            const bool served = row + 1 >= ServedSlot && row + 1 < ServedSlot + Probes();
            dialog->seznam->item(row)->setCheckState(served ? Qt::Checked : Qt::Unchecked);
        }
        EXPECT_TRUE(ResetPeak());
        const double cpuBefore = CpuSeconds();
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        return {PeakKiB(), CpuSeconds() - cpuBefore};
    }

    const std::vector<archivetest::StoredRecord> stored = {{QDateTime(QDate(2026, 3, 1), QTime(1, 0)), 12000, 60},
                                                           {QDateTime(QDate(2026, 3, 1), QTime(2, 0)), 600, 600}};
    QTemporaryDir server;
};

TEST_P(HostileServedFiles, EndInTheBannerWithinTheMemoryAndTimeOfGoodFiles) {
    StoreYears(false);
    const Cost good = QueryTheServedProbes();
    ASSERT_EQ(st.archive.Grid.Rows() - 1, 2) << st.status.WarningText().toStdString();
    const qsizetype seen = st.status.WarningHistory().size();

    StoreYears(true);
    if (Kind() == Hostile::LargeTriggers) ASSERT_GT(QFileInfo(Year(0)).size(), 3 << 20) << "the file is not of a few MB";
    const Cost hostile = QueryTheServedProbes();
    std::printf("%d served probe(s): good files peak %lld KiB, %.2f s CPU; hostile files peak %lld KiB, %.2f s CPU\n",
                Probes(), good.peakKiB, good.cpuSeconds, hostile.peakKiB, hostile.cpuSeconds);

    QStringList expected;
    for (int k = 0; k < Probes(); ++k)
        expected << QStringLiteral("Nastala chyba při přístupu k souboru ") + Year(k) + QStringLiteral(": ") + Refusal() +
                        QStringLiteral(")");
    const QStringList banners = st.status.WarningHistory().mid(seen);
    for (const QString& message : expected) EXPECT_TRUE(banners.contains(message)) << banners.join(" | ").toStdString();
    auto* banner = main->findChild<QWidget*>(QStringLiteral("Varovani"));
    auto* bannerText = main->findChild<QLabel*>(QStringLiteral("Varo"));
    ASSERT_TRUE(banner && bannerText);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(expected.contains(bannerText->text())) << bannerText->text().toStdString();
    EXPECT_LE(st.archive.Grid.Rows() - 1, 0) << "rows shown from a refused file";

    ASSERT_GT(good.peakKiB, 0) << "no peak resident size in /proc/self/status";
    EXPECT_LT(hostile.peakKiB - good.peakKiB, MostGrowthKiB);
    EXPECT_LT(hostile.cpuSeconds, ForeignFolderStallLimitMs / 2000.0);
}

INSTANTIATE_TEST_SUITE_P(OneAndFourProbes, HostileServedFiles,
                         ::testing::Combine(::testing::Values(1, 4),
                                            ::testing::Values(Hostile::LargeTriggers, Hostile::ViewsNamingTheOneBelow)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Hostile>>& info) {
                             const bool triggers = std::get<1>(info.param) == Hostile::LargeTriggers;
                             return QStringLiteral("Of%1ProbesWith%2")
                                 .arg(std::get<0>(info.param))
                                 .arg(triggers ? QStringLiteral("LargeTriggers") : QStringLiteral("ViewsNamingTheOneBelow"))
                                 .toStdString();
                         });

}  // namespace
