// The demonstration station as the program starts it, with one more probe that another station
// measures. The operator asks the archive for that probe while that station's folder is a mount
// that stopped answering, or one that answers slowly: the station goes on measuring (and reading
// the served probe's current data) while the query waits; a slow folder gives its rows however
// long they take, and one that does not answer ends the query within the stall limit, with the
// file named in the banner.
#include "app/ui/WindowCommands.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/DayCount.h"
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
#include "support/LongIndexKeys.h"
#include "support/PacedClock.h"
#include "support/ServingStationFolder.h"
#include "support/SharedChildPages.h"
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
#include <cstring>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int ServedSlot = 6;

// What a query cost the process: its peak resident size (VmHWM) since the peak was reset, and
// the processor time of all its threads (utime and stime).
struct Cost {
    qint64 peakKiB = 0;
    double cpuSeconds = 0;
};

// The process's peak resident size since the last reset, in KiB.
qint64 PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak starts again from what the process holds now.
bool ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}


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

    // The other station's slots 1 to `probes` served here from ServedSlot on, read from `folder`.
    void ServeSlotsOf(const QString& folder, int probes) {
        ServedProbeOf(folder);
        for (int k = 0; k < probes; ++k) {
            st.probes[ServedSlot + k] = st.probes[ServedSlot];
            st.probes[ServedSlot + k].Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(k + 1, 2, 10, QChar(u'0'));
        }
    }

    // The query of the first `probes` served probes over the range, as the operator asks for it,
    // and what it cost.
    Cost QueryServedProbes(int probes, const QDateTime& from, const QDateTime& to) {
        frm_Main* dialog = AskForTheServedProbe(from, to);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return {};
        for (int row = 0; row < dialog->seznam->count(); ++row) {
            const bool served = row + 1 >= ServedSlot && row + 1 < ServedSlot + probes;
            dialog->seznam->item(row)->setCheckState(served ? Qt::Checked : Qt::Unchecked);
        }
        EXPECT_TRUE(ResetPeak());
        const double cpuBefore = CpuSeconds();
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        return {PeakKiB(), CpuSeconds() - cpuBefore};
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
    // A step every 250 ms: the limit's 20 steps then last some 5 s, in which the main timer
    // (a real one, every second) starts several cycles; at a step every 100 ms a late timer
    // left room for one.
    PacedClock clockRuns(ts.clock, StepMs, 250);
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

    void SetUp() override {
        ServedArchiveQuery::SetUp();
        Start();
        ServeSlotsOf(server.path(), Probes());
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

    // The query of the served probes over the day of their records, as the operator asks for it.
    Cost QueryTheServedProbes() {
        return QueryServedProbes(Probes(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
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

// The worst kinds of another station's year file found, each made from a file a station wrote.
enum class Worst {
    // Three levels of a table's tree whose cells all point at the one page below.
    TablePagesSharingOneChild,
    // The same in the index on time, each of its cells' keys a time on the queried day: a walk of
    // the day's keys meets the one page below again after every key.
    IndexPagesSharingOneChild,
    // Keys of the index on time as long as half the file, on chains through one page.
    LongIndexKeysIn512BytePages,
    LongIndexKeysIn64KiBPages,
};

// A length of the files, how the worst files are brought to it, and the length of the good files
// they are held against.
struct FileLength {
    const char* name;
    qint64 bytes;
    longindexkeys::Lengthened how;
    qint64 goodBytes;
};

// Named by its length in the tests' names, which stay the same from build to build.
void PrintTo(const FileLength& length, std::ostream* os) { *os << length.name; }

// Another station's files at a length, the worst kinds found and good files, queried through the
// archive window for one probe and for four, a day and 30 days: each worst file ends in the banner
// naming it, within 1 s of processor time and 100 MiB of peak resident size over what the good
// files cost for the same query. The figures are printed as a table.
class ServedFileCosts : public ServedArchiveQuery, public ::testing::WithParamInterface<FileLength> {
protected:
    static constexpr int MostProbes = 4;
    static constexpr double MostMoreSeconds = 1.0;
    static constexpr qint64 MostMoreKiB = 100 * 1024;
    // A station's record with its index entries takes about this many bytes of its file.
    static constexpr qint64 BytesPerRecord = 68;

    void SetUp() override {
        ServedArchiveQuery::SetUp();
        Start();
        ServeSlotsOf(server.path(), MostProbes);
    }

    QString Year(int k) const { return archivefiles::DbFile(server.path(), k + 1, 2026); }

    // The first probe's file made by `make`, the others the same file under their names.
    void StoreYears(const std::function<void(const QString&)>& make) {
        for (int k = 0; k < MostProbes; ++k) QFile::remove(Year(k));
        QDir().mkpath(QFileInfo(Year(0)).path());
        make(Year(0));
        for (int k = 1; k < MostProbes; ++k)
            ASSERT_EQ(::link(QFile::encodeName(Year(0)).constData(), QFile::encodeName(Year(k)).constData()), 0);
    }

    // A station's file of about `bytes`: one-minute records around the queried month, or
    // one-second records from New Year where minutes of a year would not fill it.
    static void StoreGood(const QString& path, qint64 bytes) {
        const qint64 records = std::max<qint64>(bytes / BytesPerRecord, 1);
        const int period = records > 525600 ? 1 : 60;
        const QDateTime first = period == 1 ? QDateTime(QDate(2026, 1, 1), QTime(0, 0))
                                            : std::max(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                                       QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(-60 * (records / 2)));
        archivetest::StoreRecords(path, {});
        archivetest::ExecOn(path, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                                                  "INSERT INTO S_zaznam SELECT i + 1, %2 + i * %3 / 86400.0, 600 + i % 7, %3, 21.5, 40, %3 FROM n")
                                       .arg(records)
                                       .arg(daycount::FromDateTime(first), 0, 'f', 6)
                                       .arg(period)});
    }

    // A station's file of 200 minute records on the queried day at the page size, made `worst`
    // and brought to the length.
    static void StoreWorst(const QString& path, Worst worst, const FileLength& length) {
        const int pageSize = worst == Worst::LongIndexKeysIn512BytePages ? 512
                             : worst == Worst::LongIndexKeysIn64KiBPages ? 65536
                                                                          : 4096;
        archivetest::StoreRecords(path, {});
        archivetest::ExecOn(path, {QStringLiteral("PRAGMA page_size = %1").arg(pageSize), "VACUUM",
                                   QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 200) "
                                                  "INSERT INTO S_zaznam SELECT i + 1, %1 + i / 1440.0, 600, 60, 21.5, 40, 60 FROM n")
                                       .arg(daycount::FromDateTime(QDateTime(QDate(2026, 3, 1), QTime(1, 0))), 0, 'f', 6)});
        switch (worst) {
        case Worst::TablePagesSharingOneChild:
            archivetest::ExecOn(path, {"DROP INDEX S_zaznam_ID_Z", "DROP INDEX S_zaznam_Cas", "VACUUM"});
            ASSERT_TRUE(sharedchildpages::ShareChildren(path, "S_zaznam", 3, sharedchildpages::MostCells(pageSize)));
            break;
        case Worst::IndexPagesSharingOneChild:
            ASSERT_TRUE(sharedchildpages::ShareChildrenBelow(
                path, sharedchildpages::RootOf(path, "S_zaznam_Cas", "index"), 3,
                [key = KeyOfTheQueriedDay()](int size, int usable, quint32 child) {
                    return sharedchildpages::InteriorPageOf(char(0x02), key, size, usable, sharedchildpages::MostCells(size), child);
                }));
            break;
        case Worst::LongIndexKeysIn512BytePages:
        case Worst::LongIndexKeysIn64KiBPages:
            ASSERT_TRUE(longindexkeys::LongKeys(path, "S_zaznam_Cas", std::max<qint64>(length.bytes / 2, 10 * 1024)));
            break;
        }
        ASSERT_TRUE(longindexkeys::Lengthen(path, length.bytes, length.how));
    }

    // A key of the index on time: the record of noon of the queried day (a number of eight bytes)
    // and the record's number (one byte).
    static QByteArray KeyOfTheQueriedDay() {
        const double noon = daycount::FromDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        quint64 bits = 0;
        std::memcpy(&bits, &noon, sizeof bits);
        QByteArray key = QByteArray::fromHex("030701");
        for (int i = 7; i >= 0; --i) key += char(bits >> (8 * i));
        return key + char(1);
    }

    static QString Named(Worst worst) {
        switch (worst) {
        case Worst::TablePagesSharingOneChild: return QStringLiteral("table pages sharing one child");
        case Worst::IndexPagesSharingOneChild: return QStringLiteral("index pages sharing one child");
        case Worst::LongIndexKeysIn512BytePages: return QStringLiteral("long index keys, 512-byte pages");
        case Worst::LongIndexKeysIn64KiBPages: return QStringLiteral("long index keys, 64 KiB pages");
        }
        return {};
    }

    // Each queried probe's file named in a banner of its own since `seen`, and no rows.
    void ExpectEveryFileNamed(int probes, qsizetype seen) {
        const QStringList banners = st.status.WarningHistory().mid(seen);
        for (int k = 0; k < probes; ++k) {
            const QString named = QStringLiteral("Nastala chyba při přístupu k souboru ") + Year(k) + QStringLiteral(": ");
            EXPECT_EQ(banners.filter(named).size(), 1) << banners.join(" | ").toStdString();
        }
        EXPECT_EQ(banners.size(), probes) << banners.join(" | ").toStdString();
        EXPECT_LE(st.archive.Grid.Rows() - 1, 0) << "rows shown from a refused file";
    }

    void CostTable() {
        const FileLength& length = GetParam();
        const QDateTime from(QDate(2026, 3, 1), QTime(0, 0));
        const struct {
            int probes;
            int days;
        } queries[] = {{1, 1}, {4, 1}, {1, 30}, {4, 30}};
        Cost good[std::size(queries)], worst[std::size(queries)];
        QString worstKind[std::size(queries)];
        StoreYears([&](const QString& p) { StoreGood(p, length.goodBytes); });
        const qint64 goodSize = QFileInfo(Year(0)).size();
        // The first query of the process starts what every later one finds started.
        QueryServedProbes(MostProbes, from, from.addDays(1));
        for (std::size_t q = 0; q < std::size(queries); ++q) {
            good[q] = QueryServedProbes(queries[q].probes, from, from.addDays(queries[q].days));
            EXPECT_FALSE(st.status.WarningText().contains(QStringLiteral("Nastala chyba")))
                << st.status.WarningText().toStdString();
        }
        for (const Worst kind : {Worst::TablePagesSharingOneChild, Worst::IndexPagesSharingOneChild,
                                 Worst::LongIndexKeysIn512BytePages, Worst::LongIndexKeysIn64KiBPages}) {
            SCOPED_TRACE(Named(kind).toStdString());
            StoreYears([&](const QString& p) { StoreWorst(p, kind, length); });
            EXPECT_GE(QFileInfo(Year(0)).size(), length.bytes * 9 / 10);
            for (std::size_t q = 0; q < std::size(queries); ++q) {
                SCOPED_TRACE(QStringLiteral("%1 probe(s), %2 day(s)").arg(queries[q].probes).arg(queries[q].days).toStdString());
                const qsizetype seen = st.status.WarningHistory().size();
                const Cost cost = QueryServedProbes(queries[q].probes, from, from.addDays(queries[q].days));
                ExpectEveryFileNamed(queries[q].probes, seen);
                std::printf("[ cost ] %s, %s, %d probe(s), %d day(s): %.3f s, %lld KiB\n", length.name,
                            qPrintable(Named(kind)), queries[q].probes, queries[q].days, cost.cpuSeconds, cost.peakKiB);
                if (worstKind[q].isEmpty() || cost.cpuSeconds > worst[q].cpuSeconds) {
                    worst[q] = cost;
                    worstKind[q] = Named(kind);
                }
            }
        }
        for (std::size_t q = 0; q < std::size(queries); ++q) {
            std::printf("[ cost table ] %-14s | %d probe(s) | %2d day(s) | good (%lld B): %6.3f s %7lld KiB | worst (%s): "
                        "%6.3f s %7lld KiB\n",
                        length.name, queries[q].probes, queries[q].days, goodSize, good[q].cpuSeconds, good[q].peakKiB,
                        qPrintable(worstKind[q]), worst[q].cpuSeconds, worst[q].peakKiB);
            ASSERT_GT(good[q].peakKiB, 0) << "no peak resident size in /proc/self/status";
            EXPECT_LT(worst[q].cpuSeconds, good[q].cpuSeconds + MostMoreSeconds);
            EXPECT_LT(worst[q].peakKiB, good[q].peakKiB + MostMoreKiB);
        }
    }

    QTemporaryDir server;
};

TEST_P(ServedFileCosts, TheWorstFilesCostWithinWhatGoodFilesCost) { CostTable(); }

constexpr qint64 KB = 1000, MB = 1000 * KB, GB = 1000 * MB;

std::string LengthName(const ::testing::TestParamInfo<FileLength>& info) {
    std::string name = info.param.name;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

// The sparse gigabyte is held against good files of 20 MB, which cost less than good files of
// its length: a good file of a gigabyte takes minutes to make, and is made by hand (below).
INSTANTIATE_TEST_SUITE_P(Lengths, ServedFileCosts,
                         ::testing::Values(FileLength{"20 KB", 20 * KB, longindexkeys::Lengthened::Padded, 20 * KB},
                                           FileLength{"1 MB", MB, longindexkeys::Lengthened::Padded, MB},
                                           FileLength{"20 MB", 20 * MB, longindexkeys::Lengthened::Padded, 20 * MB},
                                           FileLength{"1 GB sparse", GB, longindexkeys::Lengthened::Sparse, 20 * MB}),
                         LengthName);

// The same beside a good file of a gigabyte, one-second records from New Year (run by hand with
// --gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_AGoodGigabyte, ServedFileCosts,
                         ::testing::Values(FileLength{"1 GB sparse", GB, longindexkeys::Lengthened::Sparse, GB}),
                         LengthName);

}  // namespace
