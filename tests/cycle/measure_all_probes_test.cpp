#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDbFiles.h"
#include "cycle/DataCycle.h"
#include "cycle/MeasureAllProbes.h"
#include "cycle/ProbeEvaluation.h"
#include "cycle/ProbeReading.h"
#include "cycle/SlotRoute.h"
#include "displays/BarRow.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include "support/PatientWait.h"
#include "support/PacedClock.h"
#include "support/E2eFiles.h"
#include "support/HangingShare.h"
#include "support/ServingStationFolder.h"
#include <QFileInfo>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <thread>

namespace {

struct RunningStation {
    QString File(const QString& name) const { return dir.filePath(name); }
    QByteArray ReadFile(const QString& name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    // Wall time stands still for the checks; the monotonic time runs, so time-outs end.
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs, PacedClock::Wall::StandsStill};
    ScriptedPrompt prompt;
    std::unique_ptr<Station> station = std::make_unique<Station>(dir.path(), clock, prompt);
};

class MeasureAllProbesTest : public ::testing::Test {
protected:
    void SetUp() override {
        st().comm.LocalAddress = QStringLiteral("127.0.0.1");
        st().comm.LocalPort = 0;
        st().comm.AnswerTimeout = 30;
        // As the start-up leaves a station folder: the archive's root is there.
        QDir(temp.dir.path()).mkdir(QStringLiteral("DATABASE"));
        silent.bind(QHostAddress::LocalHost, 0);
        ASSERT_EQ(silent.state(), QAbstractSocket::BoundState);
    }
    Station& st() { return *temp.station; }

    ProbeRecord& Probe(int slot, const char* type, const QString& connection, bool active = true) {
        ProbeRecord& p = st().probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Connection = connection;
        p.Active = active;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("cps");
        p.RangeMin = 0;
        p.RangeMax = 1000;
        p.Alarm1 = 500;
        p.Alarm2 = 600;
        p.Alarm3 = 700;
        p.EmailSignal = QStringLiteral("Ne / Ne");
        p.NormalPeriod = 3600;  // an hour's records: the sums of a few cycles stay in view
        p.AlarmPeriod = 3600;
        return p;
    }
    // A served folder is read by a thread of the station's own, which a busy machine may keep
    // from running far longer than a silent device's short time-out: its read is waited for
    // generously, and still ends as soon as the file is read.
    ProbeRecord& ServedProbe(int slot, const char* type, const QString& folder) {
        st().comm.AnswerTimeout = ServedReadTimeoutMs;
        return Probe(slot, type, "FILE:" + folder);
    }
    static constexpr float ServedReadTimeoutMs = 60000;
    void SeenToPublish(const QString& folder, const QDateTime& next) { ::SeenToPublish(st(), folder, next); }
    QString SilentDevice() const {
        return QStringLiteral("127.0.0.1:%1").arg(silent.localPort());
    }
    void Cycle(int first = 0) { RunDataCycle(st(), first); }
    QString Line() { return QString::fromLatin1(temp.ReadFile("DIDU.AKT")); }
    const BarRow& Row(int slot) { return st().displays.BarGraph.Row(slot); }

    RunningStation temp;
    QUdpSocket silent;
};

TEST_F(MeasureAllProbesTest, EmptyStationPublishesZerosStampedWithTheStartUpTime) {
    Cycle(1);
    const QString line = Line();
    ASSERT_EQ(line.size(), 787 + 2);
    EXPECT_EQ(line.left(19), "12.12.2026 10:00:00");
    EXPECT_EQ(line.mid(19, 64), QString(64, QLatin1Char('0')));
    EXPECT_TRUE(line.endsWith("|0.0000E+00\r\n"));
    EXPECT_EQ(st().cycle.CurrentProbe, 65);
}

TEST_F(MeasureAllProbesTest, DemonstrationProbeIsMeasuredJudgedAndShown) {
    ProbeRecord& p = Probe(1, "TRV3D", QStringLiteral("RANDOM"));
    p.Alarm1 = 1000;
    p.Alarm2 = 2000;
    p.Alarm3 = 3000;
    Cycle(1);
    EXPECT_GE(p.Value, 1);
    EXPECT_LE(p.Value, 101);
    EXPECT_EQ(p.Value, std::floor(p.Value));
    EXPECT_EQ(st().cycle.StatusOf(1), QLatin1Char('M'));
    EXPECT_EQ(st().status.PanelText(1), "DEMO data 100/RANDOM");
    EXPECT_EQ(st().cycle.DemoFactor[1], 1.0f);
    EXPECT_EQ(st().cycle.AccumulatedCycles[1], 1);
    EXPECT_EQ(st().archive.RecordMeasuringTime, 1);
    const BarRow& row = Row(1);
    EXPECT_EQ(row.Caption, "1 - Sonda 1");
    EXPECT_EQ(row.ValueText, QString::number(p.Value));
    EXPECT_EQ(row.ValueBack, Rgb(0, 255, 0));
    EXPECT_EQ(row.CaptionBack, Rgb(100, 150, 100));
    EXPECT_EQ(row.CaptionFore, Rgb(255, 255, 255));
    EXPECT_EQ(Line().mid(19, 1), "M");
}

TEST_F(MeasureAllProbesTest, DemonstrationValuesCrossTheLimits) {
    ProbeRecord& p = Probe(2, "TRV3D", QStringLiteral("RANDOM"));
    struct Case {
        float l1, l2, l3;
        char code;
        ColourValue back;
    };
    const Case cases[] = {{0.5, 1000, 2000, '1', Rgb(255, 255, 0)},
                          {0.1, 0.5, 2000, '2', Rgb(255, 128, 0)},
                          {0.1, 0.2, 0.5, '3', Rgb(255, 0, 0)},
                          {500, 600, 700, 'M', Rgb(0, 255, 0)}};
    for (const Case& c : cases) {
        p.Alarm1 = c.l1;
        p.Alarm2 = c.l2;
        p.Alarm3 = c.l3;
        Cycle();
        EXPECT_EQ(st().cycle.StatusOf(2), QLatin1Char(c.code));
        EXPECT_EQ(p.AlarmActive, c.code != 'M');
        EXPECT_EQ(Row(2).ValueBack, c.back);
        EXPECT_EQ(*Row(2).BarColour, c.back);
    }
    // The second alarm cycle stored what the first one measured as the pre-alarm record.
    EXPECT_EQ(st().cycle.AlarmEpisode[2], 2);
}

TEST_F(MeasureAllProbesTest, SwitchedOffProbeShowsVypnutoAndKeepsItsValue) {
    ProbeRecord& p = Probe(3, "TRV3D", QStringLiteral("RANDOM"), false);
    p.Value = 250;
    p.RangeMin = 50;
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(3), QLatin1Char('S'));
    const QString line = Line();
    EXPECT_EQ(line.at(21), QLatin1Char('S'));
    EXPECT_EQ(line.mid(85 + 22 - 1, 10), "2.5000E+02");
    const BarRow& row = Row(3);
    EXPECT_EQ(row.ValueText, "VYPNUTO");
    EXPECT_EQ(row.ValueBack, Rgb(220, 220, 220));
    EXPECT_EQ(row.CaptionBack, Rgb(128, 128, 128));
    EXPECT_DOUBLE_EQ(row.BarValue, std::log(50.0));
    EXPECT_DOUBLE_EQ(row.BarMin, std::log(50.0));
    EXPECT_EQ(st().cycle.AccumulatedSeconds[3], 0);
}

TEST_F(MeasureAllProbesTest, ProbeWithoutPortIsReportedInTheBannerNotInABox) {
    Probe(4, "TRV3D", QStringLiteral("10.0.0.1"));  // no ":" and no port
    Probe(5, "TRV3D", QStringLiteral("127.0.0.1:-3"));  // negative port: skipped silently
    Probe(6, "TRV3D", QStringLiteral("127.0.0.1:0"), false);  // off: nothing to report
    Probe(7, "TRV3D", QStringLiteral("127.0.0.1:0"));
    Probe(8, "TRV3D", QStringLiteral("127.0.0.1:65536"));
    Probe(9, "TRV3D", QStringLiteral("127.0.0.1:port"));
    Cycle();
    EXPECT_TRUE(temp.prompt.asked.isEmpty());
    QStringList expected;
    for (int slot : {4, 7, 8, 9})
        expected << QStringLiteral("Pozor, sonda č.:%1 nemá přidělenou IP adresu a port.\n"
                                   "Nastavte jej v okně Nastavení sítě .").arg(slot);
    EXPECT_EQ(st().status.WarningHistory(), expected);
    EXPECT_EQ(st().cycle.ProbeStatus, QString(64, QLatin1Char('0')));
    EXPECT_TRUE(st().comm.monitor.Requests().isEmpty());  // nothing was sent
}

TEST_F(MeasureAllProbesTest, UnmeasuredTypesAndTimerCyclePanelsAreSkipped) {
    Probe(7, "XE02", QStringLiteral("RANDOM"));
    Probe(8, "HUR16", SilentDevice());
    st().displays.BarGraph.SetRow(8, BarRow{});
    Cycle(0);
    EXPECT_EQ(st().cycle.StatusOf(7), QLatin1Char('0'));
    EXPECT_EQ(st().cycle.StatusOf(8), QLatin1Char('0'));
    EXPECT_EQ(Row(7), BarRow{});
    EXPECT_EQ(Row(8), BarRow{});
    EXPECT_TRUE(st().comm.monitor.Requests().isEmpty());
}

TEST_F(MeasureAllProbesTest, SilentDeviceEntersTheFailureStateEverySeventhCycle) {
    ProbeRecord& p = Probe(9, "TRV3D", SilentDevice());
    p.Unit = QStringLiteral("uSv/h");
    p.Value = 42;
    for (int cycle = 1; cycle <= 6; ++cycle) Cycle();
    EXPECT_EQ(st().cycle.StatusOf(9), QLatin1Char('0'));
    EXPECT_EQ(p.Value, 42);
    EXPECT_EQ(st().cycle.FailureCount[9], 6);
    st().comm.monitor.ClearLogHistory();
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(9), QLatin1Char('P'));
    EXPECT_EQ(p.Value, 0);
    EXPECT_EQ(Row(9).ValueText, "ERROR");
    EXPECT_EQ(Row(9).ValueBack, Rgb(250, 120, 250));
    EXPECT_TRUE(st().comm.monitor.LogHistory().contains("PORUCHA Sonda 9TRV3D"));
    EXPECT_EQ(st().cycle.FailureCount[9], 0);
    EXPECT_EQ(st().cycle.AccumulatedSeconds[9], 7);
    EXPECT_EQ(st().cycle.AccumulatedCycles[9], 0);
}

TEST_F(MeasureAllProbesTest, FailuresAddUpAcrossAnAlarmAndResetBelowLimitOne) {
    ProbeRecord& p = Probe(10, "TRV3D", SilentDevice());
    Cycle();
    Cycle();
    p.Connection = QStringLiteral("RANDOM");  // a good answer at level 2
    p.Alarm1 = 0.1f;
    p.Alarm2 = 0.2f;
    p.Alarm3 = 1000;
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(10), QLatin1Char('2'));
    EXPECT_EQ(st().cycle.FailureCount[10], 2);
    p.Connection = SilentDevice();
    for (int i = 0; i < 4; ++i) Cycle();
    EXPECT_EQ(st().cycle.StatusOf(10), QLatin1Char('2'));
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(10), QLatin1Char('P'));

    // A good answer below limit 1 clears the count.
    p.Connection = QStringLiteral("RANDOM");
    p.Alarm1 = 1000;
    p.Alarm2 = 2000;
    p.Alarm3 = 3000;
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(10), QLatin1Char('M'));
    EXPECT_EQ(st().cycle.FailureCount[10], 0);
}

TEST_F(MeasureAllProbesTest, NoReadingIsCarriedOverFromTheProbeBefore) {
    Probe(11, "TRV3D", QStringLiteral("RANDOM"));
    // An input selector that names no input: no request goes out.
    ProbeRecord& quiet = Probe(12, "QN_ELB2", QStringLiteral("127.0.0.1:%1").arg(silent.localPort()));
    quiet.Configuration = QStringLiteral("xxxxxxxxxxxxxxx03");
    quiet.Value = 7;
    Cycle();
    EXPECT_EQ(quiet.Value, 7);
    EXPECT_EQ(st().cycle.StatusOf(12), QLatin1Char('0'));
    EXPECT_EQ(st().cycle.FailureCount[12], 1);
    EXPECT_EQ(st().cycle.AccumulatedCycles[12], 0);
}

TEST_F(MeasureAllProbesTest, ElapsedTimeFollowsTheSkippedPeriodsAndWraps) {
    Probe(13, "TRV3D", QStringLiteral("RANDOM"));
    st().cycle.DataPeriod = 10;
    st().cycle.ElapsedPeriods = 6;
    Cycle();
    EXPECT_EQ(st().cycle.AccumulatedSeconds[13], 60);
    EXPECT_EQ(st().archive.RecordMeasuringTime, 60);
    st().cycle.ElapsedPeriods = 1;
    st().cycle.AccumulatedSeconds[13] = 1999999995;
    Cycle();
    EXPECT_EQ(st().cycle.AccumulatedSeconds[13], 1);
}

TEST_F(MeasureAllProbesTest, EveryConfiguredSlotHasARowAlsoAfterADisplayPanel) {
    Probe(1, "TRV3D", QStringLiteral("RANDOM"));
    Probe(2, "HUR16", SilentDevice());
    Probe(3, "TRV3D", QStringLiteral("RANDOM"));
    Probe(5, "ABC", QStringLiteral("RANDOM"));  // three characters: no probe type
    st().probes.ProbeCount = 2;
    Cycle();
    EXPECT_EQ(st().displays.BarGraph.ShownSlots(), (QVector<int>{1, 2, 3}));
}

TEST_F(MeasureAllProbesTest, RowCaptionUnitAndMarks) {
    ProbeRecord& p = Probe(14, "TRV3D", QStringLiteral("RANDOM"));
    p.RangeMin = 0;
    p.RangeMax = 10000;
    p.Alarm1 = 100;
    p.Alarm2 = 1000;
    p.Alarm3 = 20000;
    p.Unit = QStringLiteral("uSv/h");
    p.EmailSignal = QString();
    Cycle();
    const BarRow& row = Row(14);
    EXPECT_DOUBLE_EQ(row.BarMin, 0);
    EXPECT_NEAR(row.BarMax, 9.2103, 1e-4);
    EXPECT_NEAR(*row.LimitMarks[0], 0.5, 1e-9);
    EXPECT_NEAR(*row.LimitMarks[1], 0.75, 1e-9);
    EXPECT_NEAR(*row.LimitMarks[2], 1.0, 1e-9);
    EXPECT_EQ(row.UnitText, "Sv/h");
    EXPECT_TRUE(row.MicroVisible);
    EXPECT_TRUE(row.SignalVisible);
    p.Unit = QStringLiteral("usv/h");
    p.EmailSignal = QStringLiteral("Ne / Ne");
    p.RangeMin = 10;
    p.RangeMax = 1000;
    Cycle();
    EXPECT_EQ(Row(14).UnitText, "usv/h");
    EXPECT_FALSE(Row(14).MicroVisible);
    EXPECT_FALSE(Row(14).SignalVisible);
    EXPECT_NEAR(*Row(14).LimitMarks[0], 0.5, 1e-9);
}

TEST_F(MeasureAllProbesTest, CurrentDataFileGoesToTheSharedFolder) {
    QTemporaryDir share;
    st().archive.SharePath = share.path();
    st().archive.ShareEnabled[0] = 1;
    Cycle();
    // The cycle waits for its copy a quarter period at most; on a busy machine the copy lands
    // after the cycle, and a share that takes it is "NET ON" meanwhile.
    WaitPatiently([&] { return QFileInfo::exists(share.filePath("didu.akt")); }, 60000, {}, 10);
    EXPECT_EQ(QFile(share.filePath("didu.akt")).size(), 789);
    EXPECT_TRUE(st().status.PanelVisible(5));
    EXPECT_FALSE(st().status.PanelVisible(6));

    st().archive.SharePath = share.filePath("missing/deeper");
    Cycle();
    Cycle();
    EXPECT_FALSE(st().status.PanelVisible(5));
    EXPECT_TRUE(st().status.PanelVisible(6));
    EXPECT_EQ(st().status.WarningHistory().count(
                  "Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"),
              2);
    EXPECT_EQ(temp.ReadFile("DIDU.AKT").size(), 789);  // the local file in any case

    st().archive.ShareEnabled[0] = 0;
    Cycle();
    EXPECT_FALSE(st().status.PanelVisible(5));
    EXPECT_FALSE(st().status.PanelVisible(6));
}

// A share that stops answering (a network mount whose server went away) holds up no cycle:
// each one stores its record and writes DIDU.AKT; the first still finds the share answering,
// every one after the share moved nothing for the limit says it failed; once the share answers
// again, it catches up with both.
TEST_F(MeasureAllProbesTest, ShareThatStopsAnsweringHoldsUpNoCycle) {
    QTemporaryDir share;
    ASSERT_TRUE(QDir(share.path()).mkdir("DATABASE"));
    st().archive.SharePath = share.path();
    st().archive.ShareEnabled[0] = 1;
    HangingShare hanging;
    st().shareCopier.UseWriter(hanging.Writer());
    ProbeRecord& p = Probe(1, "TRV3D", QStringLiteral("RANDOM"));
    p.NormalPeriod = 1;  // a record every cycle
    const QString database = archivefiles::DbFile(temp.dir.path(), 1, 2026);
    const QString sharedDatabase = archivefiles::DbFile(share.path(), 1, 2026);
    const QString failed = QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !");
    const QDateTime start = temp.clock.Now();
    constexpr int Cycles = 3;
    int cycle = 0;
    const auto nextCycle = [&] {
        temp.clock.Set(start.addSecs(60 * cycle++));
        temp.clock.AdvanceMonotonic(60 * 1000);
        st().cycle.CycleTime = temp.clock.Now();
        Cycle();
        return temp.clock.Now().toString("dd.MM.yyyy hh:mm:ss");
    };
    for (int i = 1; i <= Cycles; ++i) {
        SCOPED_TRACE(i);
        const QString stamp = nextCycle();
        EXPECT_TRUE(Line().startsWith(stamp)) << Line().left(19).toStdString();
        EXPECT_EQ(archivetest::ReadRows(database).size(), std::size_t(i));
        const bool silentForTheLimit = i > 1;
        EXPECT_NE(st().status.PanelVisible(5), silentForTheLimit);
        EXPECT_EQ(st().status.PanelVisible(6), silentForTheLimit);
        EXPECT_EQ(st().status.WarningHistory().count(failed), i - 1);
    }
    // The current data's copy and the database's hang at once, each on its own thread.
    EXPECT_TRUE(hanging.WaitHanging(2));
    EXPECT_FALSE(hanging.Expired()) << "a cycle waited for the share";
    EXPECT_FALSE(QFileInfo::exists(share.filePath("didu.akt")));

    hanging.Release();
    ASSERT_TRUE(hanging.WaitFinished(4));  // the two hung and the two handed over meanwhile
    ASSERT_TRUE(PublishArchiveCopiesNow(st(), 30000));
    const QString stamp = nextCycle();
    ASSERT_TRUE(PublishArchiveCopiesNow(st(), 30000));
    EXPECT_TRUE(st().status.PanelVisible(5));
    EXPECT_FALSE(st().status.PanelVisible(6));
    // The cycle waits for its current data's copy a bounded time only; the copy goes on behind it.
    const auto sharedCurrent = [&] { return QString::fromLatin1(e2e::ReadAll(share.filePath("didu.akt"))); };
    EXPECT_TRUE(WaitPatiently([&] { return sharedCurrent().startsWith(stamp); }, 60000, {}, 10))
        << sharedCurrent().left(19).toStdString() << " in the share after the cycle of " << stamp.toStdString();
    EXPECT_EQ(archivetest::ReadRows(sharedDatabase).size(), std::size_t(Cycles + 1));
    EXPECT_EQ(e2e::ReadAll(sharedDatabase), e2e::ReadAll(database));
}

// A share that takes the current data but swallows a database shows: once the share moved
// nothing of the database it owes for the stall limit, the cycle says the share failed, naming
// the database, although its current data got through; before that a share slow with it is no
// failure. The cycle itself waits for nothing more than its own copy.
TEST_F(MeasureAllProbesTest, ADatabaseTheShareDoesNotGiveBackShowsNetOff) {
    QTemporaryDir share;
    ASSERT_TRUE(QDir(share.path()).mkdir("DATABASE"));
    st().archive.SharePath = share.path();
    st().archive.ShareEnabled[0] = 1;
    st().cycle.DataPeriod = 1;  // the cycle's own copy is waited for a quarter, 250 ms
    const QString sharedDatabase = archivefiles::DbFile(share.path(), 1, 2026);
    HangingShare hanging([&](const QString& destination) { return destination == sharedDatabase; });
    st().shareCopier.UseWriter(hanging.Writer());
    ProbeRecord& p = Probe(1, "TRV3D", QStringLiteral("RANDOM"));
    p.NormalPeriod = 1;  // a record every cycle
    const QDateTime start = temp.clock.Now();
    int cycle = 0;
    const auto nextCycle = [&] {
        temp.clock.Set(start.addSecs(60 * cycle++));
        st().cycle.CycleTime = temp.clock.Now();
        Cycle();
    };
    const auto netOn = [&] { return st().status.PanelVisible(5) && !st().status.PanelVisible(6); };
    const auto netOff = [&] { return !st().status.PanelVisible(5) && st().status.PanelVisible(6); };

    nextCycle();
    ASSERT_TRUE(hanging.WaitHanging());
    EXPECT_TRUE(netOn()) << "a copy handed over just now is not late";
    temp.clock.AdvanceMonotonic(ForeignFolderStallLimitMs / 2);
    nextCycle();
    EXPECT_TRUE(netOn()) << "a share is not called dead before the limit";
    temp.clock.AdvanceMonotonic(ForeignFolderStallLimitMs / 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        nextCycle();
        EXPECT_TRUE(QFileInfo::exists(share.filePath("didu.akt")));
        EXPECT_TRUE(netOff());
        EXPECT_EQ(st().status.PanelText(1),
                  QStringLiteral("Soubor %1: neodpovídá").arg(sharedDatabase));
    }
    EXPECT_FALSE(hanging.Expired()) << "a cycle waited for the database";

    hanging.Release();
    ASSERT_TRUE(PublishArchiveCopiesNow(st(), 30000));
    nextCycle();
    ASSERT_TRUE(PublishArchiveCopiesNow(st(), 30000));
    EXPECT_TRUE(netOn());
    EXPECT_EQ(e2e::ReadAll(sharedDatabase), e2e::ReadAll(archivefiles::DbFile(temp.dir.path(), 1, 2026)));
}

TEST_F(MeasureAllProbesTest, ProbeServedByAnotherStationTakesItsValueAndCode) {
    QTemporaryDir server;
    QByteArray line = "12.12.2026 09:59:58" + QByteArray(4, '0') + "2" + QByteArray(59, '0');
    for (int slot = 1; slot <= 64; ++slot)
        line += slot == 5 ? "|1.2345E+02" : "|0.0000E+00";
    SeenToPublish(server.path(), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 58)));
    QFile akt(server.filePath("DIDU.AKT"));
    ASSERT_TRUE(akt.open(QIODevice::WriteOnly));
    akt.write(line + "\r\n");
    akt.close();

    ProbeRecord& p = ServedProbe(1, "TRV3D", server.path());
    p.Unit = QStringLiteral("uSv/h");
    p.Alarm1 = 100;  // the local limits decide the alarms
    p.Alarm2 = 1000;
    p.Alarm3 = 2000;
    p.Background = 50;  // a published value is not converted again
    p.Configuration = QStringLiteral("05");
    st().setupGrid.SetCell(1, ProbeGrid::ColConfiguration, QStringLiteral("05"));
    Cycle();
    EXPECT_NEAR(p.Value, 123.45, 1e-3);
    EXPECT_EQ(st().cycle.StatusOf(1), QLatin1Char('2'));
    EXPECT_TRUE(p.AlarmActive);
    EXPECT_EQ(Row(1).CaptionBack, Rgb(100, 100, 150));
    EXPECT_EQ(Row(1).ValueText, "0.123");
    EXPECT_EQ(Row(1).ValueBack, Rgb(255, 128, 0));

    // The serving station is off: its probes show switched off with no value, not even the
    // lower range.
    ASSERT_TRUE(akt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    akt.write("10:00:01 12.12.2026\r\nOFF\r\n");
    akt.close();
    p.RangeMin = 10;
    Cycle();
    EXPECT_EQ(st().cycle.StatusOf(1), QLatin1Char('S'));
    EXPECT_EQ(p.Value, 0);
    EXPECT_EQ(Row(1).ValueText, "VYPNUTO");
}

// A served probe's records carry the time the serving station published its reading, not
// the time this station happened to read it: both stations' archives then agree.
TEST_F(MeasureAllProbesTest, ServedProbeRecordsTakeTheServingStationsStamp) {
    QTemporaryDir server;
    auto publish = [&](const QByteArray& stamp, const QByteArray& value) {
        QByteArray line = stamp + QByteArray(4, '0') + "M" + QByteArray(59, '0');
        for (int slot = 1; slot <= 64; ++slot) line += slot == 5 ? "|" + value : QByteArray("|0.0000E+00");
        QFile akt(server.filePath("DIDU.AKT"));
        ASSERT_TRUE(akt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        akt.write(line + "\r\n");
    };
    ProbeRecord& p = ServedProbe(1, "TRV3D", server.path());
    p.Unit = QStringLiteral("nSv/h");
    p.Configuration = QStringLiteral("05");
    st().setupGrid.SetCell(1, ProbeGrid::ColConfiguration, QStringLiteral("05"));
    p.NormalPeriod = 0;  // a record every cycle
    st().cycle.DataPeriod = 2;

    SeenToPublish(server.path(), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 57)));
    publish("12.12.2026 09:59:57", "1.2000E+02");
    Cycle();
    publish("12.12.2026 09:59:59", "1.3000E+02");
    temp.clock.Set(temp.clock.Now().addSecs(2));
    Cycle();

    const auto rows = archivetest::ReadRows(archivefiles::DbFile(temp.dir.path(), 1, 2026));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(daycount::ToDateTime(rows[0].time), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 57)));
    EXPECT_EQ(rows[0].count, 120);
    EXPECT_EQ(daycount::ToDateTime(rows[1].time), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 59)));
    EXPECT_EQ(rows[1].count, 130);
}

// A serving station whose stamp stands still past three of its periods (a minute, as its
// DIDU.CFG says) has stopped: from the first cycle past that limit its probe is "P" with no
// value, in the row, this station's file and its records, not after a silent device's seven
// turns, and without a failed answer counted (the link answered); a new stamp is read again.
// The time this station's own cycles take, writing to a busy disk, counts as the stamp's
// standing too: a period of a minute leaves it one before the stale limit.
TEST_F(MeasureAllProbesTest, AServerWhoseStampStandsFailsItsProbesAtOnce) {
    QTemporaryDir server;
    ProbeRecord& p = ServedProbe(1, "TRV3D", server.path());
    p.Unit = QStringLiteral("nSv/h");
    p.Configuration = QStringLiteral("TRV3D - FILE:K03");
    st().setupGrid.SetCell(1, ProbeGrid::ColConfiguration, p.Configuration);
    p.NormalPeriod = 0;  // a record every cycle
    st().cycle.DataPeriod = 5;
    const qint64 serverPeriodMs = 60000;
    const QDateTime stamp(QDate(2026, 12, 12), QTime(9, 59, 0));
    auto published = [&] { return Line().mid(19, 1) + Line().mid(84, 10); };
    auto cycleAfter = [&](qint64 ms) {
        temp.clock.AdvanceMonotonic(ms);
        Cycle();
    };
    SeenToPublish(server.path(), stamp);
    WriteServingStation(server.path(), {{3, 150}}, stamp, u'M', serverPeriodMs / 1000);
    Cycle();
    cycleAfter(2 * serverPeriodMs);  // standing for two of its periods: still publishing
    EXPECT_EQ(published(), QStringLiteral("M1.5000E+02"));
    EXPECT_EQ(st().cycle.FailureCount[1], 0);
    cycleAfter(serverPeriodMs + 1000);  // past three
    for (int stale = 1; stale <= 7; ++stale) {
        SCOPED_TRACE(stale);
        if (stale > 1) cycleAfter(10000);
        EXPECT_EQ(st().cycle.FailureCount[1], 0);
        EXPECT_EQ(published(), QStringLiteral("P0.0000E+00"));
        EXPECT_EQ(Row(1).ValueText, QStringLiteral("ERROR"));
        EXPECT_EQ(p.Value, 0);
    }
    WriteServingStation(server.path(), {{3, 160}}, stamp.addSecs(300), u'M', serverPeriodMs / 1000);
    cycleAfter(10000);
    EXPECT_EQ(published(), QStringLiteral("M1.6000E+02"));

    std::vector<qint64> counts;
    for (const auto& row : archivetest::ReadRows(archivefiles::DbFile(temp.dir.path(), 1, 2026)))
        counts.push_back(row.count.value_or(-1));
    const std::vector<qint64> expected = {150, 150, 0, 0, 0, 0, 0, 0, 0, 160};
    EXPECT_EQ(counts, expected);
}

namespace {

// A family the file link serves, as a probe of this station configures it.
struct ServedFamily {
    const char* type;
    const char* unit;
    const char* name;
    QString configuration;  // ends in the serving station's slot
};

// The serving station's current data, every slot holding 150 with `code`, stamped `stamp`.
QByteArray ServingLine(const QDateTime& stamp, char code) {
    QByteArray line = stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1() + QByteArray(64, code);
    for (int slot = 1; slot <= 64; ++slot) line += "|1.5000E+02";
    return line + "\r\n";
}

}  // namespace

// Every answer of a serving station's file without a reading of the slot gives no value, in
// every family the file link serves: nothing converted, not the 150 standing in the field nor
// the lower range (10) a reading is raised to; the probe's value, its row, this station's
// file and its record say so from the first such turn, with the code the link gives, and no
// failed answer is counted. Each follows a turn with a reading, which it must not keep.
TEST_F(MeasureAllProbesTest, EveryServedAnswerWithoutAReadingGivesNoValue) {
    QTemporaryDir server;
    const QString akt = server.filePath("DIDU.AKT");
    // Stale after three minutes: this station's first cycle, which makes a database for each
    // probe on what may be a busy disk, stays well within it.
    e2e::WriteAll(server.filePath("DIDU.CFG"), e2e::ProbeConfig({}, 300, 60));
    const ServedFamily families[] = {
        {"TRV3D", "nSv/h", "", ""},
        {"TRV3D2", "nSv/h", "", ""},
        {"XE14", "nSv/h", "", ""},
        {"TRV4T", "cps", "", ""},
        {"ZI16", "nSv/h", "", ""},
        {"KORVIN", "Bq/m3", "", ""},
        {"OV_1", "nA", "", "|KF2;"},
        {"DAX2", "nSv/h", "", ""},
        {"QN_OJ1", "nSv/h", "", ""},
        {"GELMA", "m3/h", "", ""},
        {"TEZA_10", "m3/h", "", ""},
        {"QN_ELB8", "cps", "", ""},
        {"BLY_02", "Bq/m3", "BETA_A", ""},
        {"VASK", "nSv/h", "", "TRV3_  "},
        {"QN_ELB2", "nSv/h", "", "TRV3D          "},  // its input "01" is the serving slot too
        {"QN_ELB1", "cps", "", "GMCPS "},
    };
    int slot = 0;
    for (const ServedFamily& f : families) {
        ProbeRecord& p = ServedProbe(++slot, f.type, server.path());
        p.Unit = QString::fromLatin1(f.unit);
        p.Name = QString::fromLatin1(f.name);
        p.RangeMin = 10;
        p.RangeMax = 100000;
        p.NormalPeriod = 0;  // a record every cycle
        p.Configuration = f.configuration + QStringLiteral("%1").arg(slot == 15 ? 1 : slot, 2, 10, QLatin1Char('0'));
        st().setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
    }
    st().cycle.DataPeriod = 5;
    enum class Answer { Garbled, ShutDown, MarkedFailed, NotMeasured, SwitchedOff, Standing };
    const struct {
        const char* name;
        Answer answer;
        QChar code;         // the probe's status after the turn
        const char* shown;  // its row's caption
    } kinds[] = {
        {"a garbled line", Answer::Garbled, u'P', "ERROR"},
        {"the server shut down", Answer::ShutDown, u'S', "VYPNUTO"},
        {"slots the server marks failed", Answer::MarkedFailed, u'P', "ERROR"},
        {"slots the server has not measured yet", Answer::NotMeasured, u'0', "0.000"},
        {"slots the server switched off", Answer::SwitchedOff, u'S', "VYPNUTO"},
        {"a stamp standing past the limit", Answer::Standing, u'P', "ERROR"},
    };
    QDateTime stamp(QDate(2026, 12, 12), QTime(9, 0, 0));
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        stamp = stamp.addSecs(5);
        SeenToPublish(server.path(), stamp);
        e2e::WriteAll(akt, ServingLine(stamp, 'M'));
        Cycle();
        for (int s = 1; s <= slot; ++s) {
            ASSERT_EQ(st().cycle.StatusOf(s), QLatin1Char('M')) << families[s - 1].type;
            ASSERT_NE(st().probes[s].Value, 0) << families[s - 1].type;
        }
        stamp = stamp.addSecs(5);
        switch (kind.answer) {
        case Answer::Garbled: e2e::WriteAll(akt, "12.12.2026 09:0"); break;
        case Answer::ShutDown: e2e::WriteAll(akt, "09:00:31 12.12.2026\r\nOFF\r\n"); break;
        case Answer::MarkedFailed:
        case Answer::NotMeasured:
        case Answer::SwitchedOff: e2e::WriteAll(akt, ServingLine(stamp, char(kind.code.unicode()))); break;
        case Answer::Standing: temp.clock.AdvanceMonotonic(181000); break;
        }
        Cycle();
        const QString line = Line();
        for (int s = 1; s <= slot; ++s) {
            SCOPED_TRACE(families[s - 1].type);
            EXPECT_EQ(st().cycle.StatusOf(s), kind.code);
            EXPECT_EQ(st().probes[s].Value, 0);
            EXPECT_EQ(line.mid(18 + s, 1) + line.mid(84 + 11 * (s - 1), 10), kind.code + QStringLiteral("0.0000E+00"));
            EXPECT_EQ(Row(s).ValueText, QString::fromLatin1(kind.shown));
            EXPECT_EQ(Row(s).BarValue, Row(s).BarMin);
            EXPECT_EQ(st().cycle.FailureCount[s], 0);
            const auto rows = archivetest::ReadRows(archivefiles::DbFile(temp.dir.path(), s, 2026));
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.back().count, 0) << "the turn's record";
        }
    }
}

TEST_F(MeasureAllProbesTest, EveryTypeServedByAnotherStation) {
    // The serving station publishes 100 + p for its slot p, all at "M".
    QTemporaryDir server;
    QByteArray line = "12.12.2026 09:59:58" + QByteArray(64, 'M');
    for (int slot = 1; slot <= 64; ++slot)
        line += "|" + QByteArray::number((100 + slot) / 100.0, 'f', 4) + "E+02";
    SeenToPublish(server.path(), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 58)));
    QFile akt(server.filePath("DIDU.AKT"));
    ASSERT_TRUE(akt.open(QIODevice::WriteOnly));
    akt.write(line + "\r\n");
    akt.close();

    struct Case {
        const char* type;
        const char* unit;
        const char* name;
        const char* factor;  // before the serving slot in the configuration text
        double background;
        double value;        // -1: the station cannot serve this type
    };
    const Case cases[] = {
        {"TRV3D", "uSv/h", "", "", 50, 101},   // published values are not converted again
        {"XE14", "uSv/h", "", "", 50, 102},
        {"TRV4T", "cps", "", "", 50, 103},
        {"ZI16", "uSv/h", "", "", 50, 104},
        {"KORVIN", "Bq/m3", "", "", 5, 100},   // except the radon background
        {"OV_1", "nA", "", "|KF2;", 5, 212},   // and the KF factor of a current probe
        {"DAX2", "uSv/h", "", "", 50, 107},
        {"QN_OJ1", "uSv/h", "", "", 50, 108},
        {"GELMA", "m3/h", "", "", 50, 109},
        {"TEZA_10", "m3/h", "", "", 50, 110},
        {"QN_ELB8", "cps", "", "", 50, 111},
        {"BLY_02", "Bq/m3", "BETA_A", "", 50, 112},
        {"QN_OMRA", "uSv/h", "", "", 0, -1},
        {"KOB2_A", "Bq", "", "", 0, -1},
        {"KOB3", "cps", "", "", 0, -1},
    };
    int slot = 0;
    for (const Case& c : cases) {
        ProbeRecord& p = ServedProbe(++slot, c.type, server.path());
        p.Unit = QString::fromLatin1(c.unit);
        p.Name = QString::fromLatin1(c.name);
        p.Background = c.background;
        p.RangeMax = 100000;
        p.Configuration = QString::fromLatin1(c.factor) + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
        st().setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
    }
    Cycle();
    slot = 0;
    for (const Case& c : cases) {
        ++slot;
        if (c.value < 0) {
            EXPECT_EQ(st().cycle.StatusOf(slot), QLatin1Char('0')) << c.type;
            EXPECT_EQ(st().cycle.FailureCount[slot], 1) << c.type;
        } else {
            EXPECT_NEAR(st().probes[slot].Value, c.value, 1e-3) << c.type;
            EXPECT_EQ(st().cycle.StatusOf(slot), QLatin1Char('M')) << c.type;
            EXPECT_EQ(st().cycle.FailureCount[slot], 0) << c.type;
        }
    }
}

TEST_F(MeasureAllProbesTest, SilentDeviceIsAskedOncePerCycle) {
    ProbeRecord& module = Probe(15, "VASK", SilentDevice());
    module.Configuration = QStringLiteral("TRV3_  03");
    ProbeRecord& gm = Probe(16, "TRV3D", SilentDevice());
    gm.Unit = QStringLiteral("uSv/h");
    Cycle();
    Cycle();
    int datagrams = 0;
    while (silent.hasPendingDatagrams()) {
        silent.receiveDatagram();
        ++datagrams;
    }
    EXPECT_EQ(datagrams, 4);  // two probes, two cycles, one request each
    EXPECT_EQ(st().cycle.FailureCount[15], 2);
    EXPECT_EQ(st().cycle.FailureCount[16], 2);
}

// The evaluation of one good answer, without a device.
class EvaluationTest : public MeasureAllProbesTest {
protected:
    bool Evaluate(int slot, ProbeReading reading) {
        BarRow row = st().displays.BarGraph.Row(slot);
        const SlotRoute route = RouteOf(st().probes[slot].Connection, QString());
        const bool done = EvaluateGoodAnswer(st(), slot, route, reading, row);
        st().displays.BarGraph.SetRow(slot, row);
        return done;
    }
};

TEST_F(EvaluationTest, GmProbeThatKeepsReportingAFaultShowsFailure) {
    ProbeRecord& p = Probe(20, "TRV4T", SilentDevice());
    ProbeReading faulty;
    faulty.answer = "Ok";
    faulty.value = 60;
    faulty.measuringTime = 60;
    faulty.gmStatus = 0x81;
    for (int i = 1; i < GmFaultAnswersForFailure; ++i) {
        ASSERT_TRUE(Evaluate(20, faulty));
        EXPECT_EQ(st().cycle.StatusOf(20), QLatin1Char('M')) << i;
    }
    Evaluate(20, faulty);
    EXPECT_EQ(st().cycle.StatusOf(20), QLatin1Char('P'));
    EXPECT_EQ(Row(20).ValueText, "ERROR");
    Evaluate(20, faulty);
    EXPECT_EQ(st().cycle.StatusOf(20), QLatin1Char('P'));
    EXPECT_EQ(p.Value, 1);  // the reading still counts for the alarms

    ProbeReading healthy = faulty;
    healthy.gmStatus = 0x01;
    Evaluate(20, healthy);
    EXPECT_EQ(st().cycle.StatusOf(20), QLatin1Char('M'));
    EXPECT_EQ(Row(20).ValueText, "1.0");
}

TEST_F(EvaluationTest, FaultBitsInAnAlarmAddToTheFailuresAndStartAgainPastTen) {
    ProbeRecord& p = Probe(24, "TRV4T", SilentDevice());
    p.Alarm1 = 0.5f;  // the reading of 1 per second is at level 1: nothing clears the count
    ProbeReading faulty;
    faulty.answer = "Ok";
    faulty.value = 60;
    faulty.measuringTime = 60;
    faulty.gmStatus = 0x80;
    st().cycle.FailureCount[24] = 3;  // failed answers before the alarm
    for (int bits = 1; bits <= 7; ++bits) {
        Evaluate(24, faulty);
        EXPECT_EQ(st().cycle.FailureCount[24], 3 + bits);
    }
    Evaluate(24, faulty);  // the eleventh count
    EXPECT_EQ(st().cycle.FailureCount[24], 0);
    EXPECT_EQ(st().cycle.StatusOf(24), QLatin1Char('1'));
}

TEST_F(EvaluationTest, ServedProbeShowsTheServingStationsCode) {
    ProbeRecord& p = Probe(21, "TRV3D", QStringLiteral("FILE:/elsewhere"));
    p.Alarm1 = 10;
    ProbeReading served;
    served.answer = "Ok";
    served.value = 20;
    served.remoteStatus = QLatin1Char('S');
    Evaluate(21, served);
    EXPECT_EQ(st().cycle.StatusOf(21), QLatin1Char('S'));
    EXPECT_TRUE(p.AlarmActive);  // the local limits still decide the alarms
    EXPECT_EQ(Row(21).ValueText, "VYPNUTO");
    EXPECT_EQ(Row(21).ValueBack, Rgb(220, 220, 220));

    // A code without colours of its own leaves the row's colours as they were.
    served.remoteStatus = QLatin1Char('0');
    Evaluate(21, served);
    EXPECT_EQ(st().cycle.StatusOf(21), QLatin1Char('0'));
    EXPECT_EQ(Row(21).ValueBack, Rgb(220, 220, 220));
}

TEST_F(EvaluationTest, DisplayPanelShowsSwitchedOnInNormalColours) {
    ProbeRecord& p = Probe(22, "HUR16", SilentDevice());
    p.Alarm1 = 0;
    p.Value = 5;
    ProbeReading answer;
    answer.answer = "HUR16 v1";
    Evaluate(22, answer);
    EXPECT_EQ(st().cycle.StatusOf(22), QLatin1Char('M'));
    EXPECT_EQ(Row(22).ValueText, "ZAPNUTO");
    EXPECT_EQ(Row(22).ValueBack, Rgb(0, 255, 0));
    EXPECT_EQ(p.Value, 5);
}

TEST_F(EvaluationTest, ModuleChannelIsConvertedJudgedAndSummed) {
    ProbeRecord& p = Probe(23, "VASK", SilentDevice());
    p.Configuration = "TRV3D  01";
    p.Unit = "uSv/h";
    p.Value = 9;
    ProbeReading answer;
    answer.answer = "Ok";
    answer.value = 550;
    EXPECT_TRUE(Evaluate(23, answer));
    EXPECT_EQ(p.Value, 550);
    EXPECT_EQ(Row(23).ValueText, "0.550");
    EXPECT_EQ(st().cycle.StatusOf(23), QLatin1Char('1'));
    EXPECT_EQ(st().cycle.AccumulatedValue[23], 550);
}

}  // namespace

TEST(SlotRoute, ConnectionTexts) {
    struct Case {
        const char* connection;
        const char* link;
        int port;
        bool demo, file, folder;
    };
    const Case cases[] = {
        {"127.0.0.2:10001", "127.0.0.2", 10001, false, false, true},
        {"RS485:3", "RS485", 3, false, false, true},
        {"10.1.1.1:7.5", "10.1.1.1", 8, false, false, true},  // rounded, halves to even
        {"10.1.1.1:abc", "10.1.1.1", 0, false, false, true},
        {"10.1.1.1:40000", "10.1.1.1", 40000, false, false, true},
        {"10.1.1.1:65535", "10.1.1.1", 65535, false, false, true},
        {"10.1.1.1:65536", "10.1.1.1", 0, false, false, true},
        {"10.1.1.1:70000", "10.1.1.1", 0, false, false, true},
        {"10.1.1.1:-3", "10.1.1.1", -3, false, false, true},
        {"10.1.1.1", "", 0, false, false, false},
        {"RANDOM", "RANDOM", 100, true, false, false},
        {"random", "", 0, false, false, false},
        {"RANDOMX", "", 0, false, false, false},
        {"FILE:/srv/zolt", "FILE:/srv/zolt", 100, false, true, true},
        {"", "", 0, false, false, false},
    };
    for (const Case& c : cases) {
        const SlotRoute r = RouteOf(QString::fromLatin1(c.connection), QStringLiteral("CFG"));
        EXPECT_EQ(r.link, QString::fromLatin1(c.link)) << c.connection;
        EXPECT_EQ(r.port, c.port) << c.connection;
        EXPECT_EQ(r.demo, c.demo) << c.connection;
        EXPECT_EQ(r.fileLink, c.file) << c.connection;
        EXPECT_EQ(r.folder, c.folder ? QStringLiteral("CFG") : QString()) << c.connection;
    }
}

namespace {
TEST_F(MeasureAllProbesTest, EndingProgramKeepsItsOffFile) {
    Probe(1, "TRV3D", QStringLiteral("RANDOM"));
    QFile off(temp.File("DIDU.AKT"));
    ASSERT_TRUE(off.open(QIODevice::WriteOnly));
    off.write("10:00:00 12.12.2026\r\nOFF\r\n");
    off.close();
    st().RunState = 5;
    Cycle();
    EXPECT_EQ(temp.ReadFile("DIDU.AKT"), QByteArray("10:00:00 12.12.2026\r\nOFF\r\n"));
    EXPECT_EQ(st().cycle.StatusOf(1), QLatin1Char('0'));
}
}  // namespace
