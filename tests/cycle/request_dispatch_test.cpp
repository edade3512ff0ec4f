#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/FlowTransducerCommands.h"
#include "common/Cp1250.h"
#include "cycle/DataCycle.h"
#include "cycle/DeviceAutomation.h"
#include "cycle/RecordReadout.h"
#include "cycle/SlotRoute.h"
#include "devices/RecordDownloadAsker.h"
#include "displays/BarRow.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/DataCollectionModuleSim.h"
#include "sim/FlowTransducerSim.h"
#include "sim/PanelSim.h"
#include "sim/SamplerSim.h"
#include "sim/ScriptedDevice.h"
#include "sim/GmProbeSim.h"
#include "sim/ModuleInterfaceSim.h"
#include "sim/SimServer.h"
#include "support/PacedClock.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "support/ServingStationFolder.h"
#include <gtest/gtest.h>
#include <functional>
#include <limits>

// The cycle's requests by probe type against simulated devices on a loopback UDP line.
namespace {

class RequestDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = server.addUdpLine(QStringLiteral("127.0.0.2"));
        ASSERT_NE(line, nullptr);
        station.comm.LocalAddress = QStringLiteral("127.0.0.1");
        station.comm.LocalPort = 0;
        station.comm.AnswerTimeout = 500;
    }
    ProbeRecord& Probe(int slot, const char* type, int address) {
        ProbeRecord& p = station.probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Address = std::int16_t(address);
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(line->port());
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("cps");
        p.RangeMin = 0;
        p.RangeMax = 100000;
        p.Alarm1 = 50000;
        p.Alarm2 = 60000;
        p.Alarm3 = 70000;
        return p;
    }
    void Cycle() {
        int first = 0;
        RunDataCycle(station, first);
    }
    int RequestsTo(int address) const {
        int n = 0;
        for (const sim::SimRequest& r : server.requests()) n += r.address == address;
        return n;
    }
    QList<QByteArray> Bodies(int address) const {
        QList<QByteArray> bodies;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == address) bodies << r.body;
        return bodies;
    }

    sim::SimServer server;
    sim::SimUdpLine* line = nullptr;
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs, PacedClock::Wall::StandsStill};
    ScriptedPrompt prompt;
    Station station{dir.path(), clock, prompt};
};

TEST_F(RequestDispatchTest, GmProbeRateAndItsFaultBit) {
    auto* device = static_cast<sim::Trv4tProbe*>(line->addDevice(std::make_unique<sim::Trv4tProbe>(5)));
    device->count = 1200;
    device->measuringTime = 60;
    ProbeRecord& p = Probe(1, "TRV4T", 5);
    p.Background = 0.5;
    p.Alarm1 = 10;
    p.Alarm2 = 100;
    p.Alarm3 = 1000;
    Cycle();
    EXPECT_DOUBLE_EQ(p.Value, 19.5);
    EXPECT_EQ(station.displays.BarGraph.Row(1).ValueText, "19.5");
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('1'));
    EXPECT_EQ(Bodies(5), QList<QByteArray>{"N"});

    device->status = 0x80;
    for (int i = 0; i < 10; ++i) Cycle();
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('1'));
    Cycle();  // the eleventh answer in a row with the fault bit
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('P'));
    EXPECT_EQ(station.displays.BarGraph.Row(1).ValueText, "ERROR");
    device->status = 0;
    Cycle();
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('1'));
}

TEST_F(RequestDispatchTest, EightInputModuleIsAskedOncePerCycleForAllItsChannels) {
    auto* module = static_cast<sim::ModuleInterface*>(
        line->addDevice(std::make_unique<sim::ModuleInterface>(9, 8)));
    module->readings = {300, 0, 0, 0, 0, 0, 0, 700};
    Probe(1, "QN_ELB8", 9).Configuration = QStringLiteral("K08");
    Probe(2, "QN_ELB8", 9).Configuration = QStringLiteral("K01");
    Probe(3, "QN_ELB8", 9).Configuration = QStringLiteral("K1");  // names no input
    station.cycle.DataPeriod = 10;
    Cycle();
    Cycle();
    EXPECT_EQ(RequestsTo(9), 2);
    EXPECT_DOUBLE_EQ(station.probes[1].Value, 70);
    EXPECT_DOUBLE_EQ(station.probes[2].Value, 30);
    EXPECT_EQ(station.cycle.StatusOf(3), QLatin1Char('0'));
    EXPECT_EQ(station.cycle.FailureCount[3], 2);
}

TEST_F(RequestDispatchTest, AerosolMonitorChannelsShareOneAnswerWhicheverComesFirst) {
    auto* monitor = static_cast<sim::AerosolMonitor*>(
        line->addDevice(std::make_unique<sim::AerosolMonitor>(4)));
    monitor->counts = {11, 12, 13, 21, 22, 23};
    station.settings.AerosolIntegralMode = 1;  // the counters as they stand
    Probe(1, "BLY_02", 4).Name = QStringLiteral("ALFA_S komín");
    Probe(2, "BLY_02", 4).Name = QStringLiteral("BETA_A komín");
    Probe(3, "BLY_02", 4).Name = QStringLiteral("TEPLOTA");
    Cycle();
    EXPECT_EQ(RequestsTo(4), 1);
    EXPECT_DOUBLE_EQ(station.probes[1].Value, 22);  // this cycle's answer, not the last one's
    EXPECT_DOUBLE_EQ(station.probes[2].Value, 11);
    EXPECT_EQ(station.displays.BarGraph.Row(2).ValueText, "1.1000E+01");
    EXPECT_EQ(station.displays.BarGraph.Row(3).ValueText,
              QString::number(station.probes[3].Value, 'f', 0));
    Cycle();
    EXPECT_EQ(RequestsTo(4), 2);
}

// Characters 16-17 of the configuration pick the input: "01" asks D1, "02" D2, anything
// else asks nothing.
TEST_F(RequestDispatchTest, InterfaceInputChosenByTheConfiguration) {
    line->addDevice(std::make_unique<sim::ModuleInterface>(3, 2));
    const struct {
        const char* input;
        QList<QByteArray> codes;
    } cases[] = {{"01", {"D1"}}, {"02", {"D2"}}, {"03", {}}, {"", {}}};
    ProbeRecord& p = Probe(1, "QN_ELB2", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        p.Configuration = QString(15, QLatin1Char(' ')) + QLatin1String(c.input);
        server.clearRequests();
        const int answered = station.cycle.AccumulatedCycles[1];
        Cycle();
        QList<QByteArray> codes;
        for (const sim::SimRequest& r : server.requests()) codes << r.code;
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(station.cycle.AccumulatedCycles[1], answered + (c.codes.isEmpty() ? 0 : 1));
    }
}

// A stack-flow answer that fails puts its result code into the query text, while the line
// received so far stays in the answer buffer: the cycle counts a failure and takes no value,
// never the last good flow.
TEST_F(RequestDispatchTest, FailedStackFlowAnswerIsAFailureNotTheLastFlow) {
    line->addDevice(std::make_unique<sim::GelmaTransducer>(2));
    Probe(1, "GELMA", 2);
    Cycle();
    ASSERT_EQ(station.cycle.FailureCount[1], 0);
    ASSERT_EQ(station.cycle.AccumulatedCycles[1], 1);
    const struct {
        const char* name;
        sim::SimFault fault;
    } cases[] = {
        {"no number in the line", sim::SimFault::garbageBytes("IP -,-\r")},
        {"the line without its end", sim::SimFault::shortBy(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->addFault(2, "?IP", c.fault.oneShot());
        const int answered = station.cycle.AccumulatedCycles[1];
        Cycle();
        EXPECT_EQ(station.cycle.FailureCount[1], 1);
        EXPECT_EQ(station.cycle.AccumulatedCycles[1], answered);
        Cycle();  // answered again
        EXPECT_EQ(station.cycle.FailureCount[1], 0);
    }
    EXPECT_EQ(station.cycle.AccumulatedCycles[1], 3);
}

// A monitor answer that its decoder refuses leaves no answer at all: every channel of the
// monitor fails in that cycle, none passes with the counters zeroed before the request.
TEST_F(RequestDispatchTest, AerosolAnswerRefusedByItsDecoderFailsEveryChannel) {
    auto* monitor = static_cast<sim::AerosolMonitor*>(
        line->addDevice(std::make_unique<sim::AerosolMonitor>(4)));
    Probe(1, "BLY_02", 4).Name = QStringLiteral("BETA_A komín");
    Probe(2, "BLY_02", 4).Name = QStringLiteral("PRUTOK komín");
    Probe(3, "BLY_02", 4).Name = QStringLiteral("TEPLOTA komín");
    Cycle();
    monitor->script("n", {sim::SimAnswer::body(QByteArray("n") + QByteArray(5, '\0'))});
    Cycle();
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(station.cycle.FailureCount[slot], 1);
        EXPECT_EQ(station.cycle.AccumulatedCycles[slot], 1);
    }
    EXPECT_EQ(RequestsTo(4), 2);
}

}  // namespace

// --- records kept in data modules -------------------------------------------------------

namespace {

// The main window's timer as the read-out sees it, with every switch it made.
class RecordingTimer final : public MainTimerSwitch {
public:
    bool MainTimerOn() const override { return on; }
    void SetMainTimerOn(bool value) override {
        on = value;
        switches.push_back(value);
    }
    bool on = true;
    std::vector<bool> switches;
};

class ModuleRecordsTest : public RequestDispatchTest {
protected:
    void SetUp() override {
        RequestDispatchTest::SetUp();
        clock.Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        station.mainTimer = &timer;
        station.cycle.DataPeriod = 10;
        module = static_cast<sim::DataCollectionModule*>(
            line->addDevice(std::make_unique<sim::DataCollectionModule>(2)));
        module->activeFlags = 0xFFFF;
        SetUpRecords();
        for (int slot : {1, 2}) {
            ProbeRecord& p = Probe(slot, "VASK", 2);
            p.Configuration = slot == 1 ? QStringLiteral("TRV3D  04") : QStringLiteral("TRV3D  07");
            p.NormalPeriod = 3600;
            p.AlarmPeriod = 3600;
        }
    }
    void SetUpRecords() {
        for (int r = 1; r <= 3; ++r) {
            sim::DataCollectionModule::Record rec;
            // The third is from November: later than this month, so from last year.
            rec.time = QDateTime(QDate(2026, r == 3 ? 11 : 3, r), QTime(9, r, 30 + r));
            rec.units = quint16(20 * r);
            rec.values[4] = 10.5f * float(r);
            rec.values[7] = 100.0f * float(r);
            module->records.append(rec);
        }
    }
    std::vector<archivetest::Row> Rows(int slot, int year) {
        return archivetest::ReadRows(archivefiles::DbFile(dir.path(), slot, year));
    }
    struct Expected {
        QDateTime time;
        qint64 count, seconds;
    };
    void ExpectRows(int slot, int year, const std::vector<Expected>& expected) {
        const auto rows = Rows(slot, year);
        ASSERT_EQ(rows.size(), expected.size()) << "slot " << slot << " year " << year;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_DOUBLE_EQ(rows[i].time, daycount::FromDateTime(expected[i].time));
            EXPECT_EQ(rows[i].count, expected[i].count);
            EXPECT_EQ(rows[i].measuringTime, expected[i].seconds);
            EXPECT_EQ(rows[i].tint, 3);  // read while the data period was 3 s
        }
    }

    void ExpectEveryRecordStoredOnceAndCleared();

    RecordingTimer timer;
    sim::DataCollectionModule* module = nullptr;
};

const QDateTime March1(QDate(2026, 3, 1), QTime(9, 1, 31));
const QDateTime March2(QDate(2026, 3, 2), QTime(9, 2, 32));
const QDateTime November3(QDate(2025, 11, 3), QTime(9, 3, 33));

void ModuleRecordsTest::ExpectEveryRecordStoredOnceAndCleared() {
    ExpectRows(1, 2026, {{March1, 10, 60}, {March2, 21, 120}});
    ExpectRows(1, 2025, {{November3, 32, 180}});
    ExpectRows(2, 2026, {{March1, 100, 60}, {March2, 200, 120}});
    ExpectRows(2, 2025, {{November3, 300, 180}});
    EXPECT_EQ(module->clearRequests, 1);
    EXPECT_TRUE(module->records.isEmpty());
}

TEST_F(ModuleRecordsTest, EveryChannelProbeArchivesTheModulesRecordsThenTheyAreCleared) {
    Cycle();
    // Values rounded halves to even: 10.5 -> 10, 31.5 -> 32.
    ExpectRows(1, 2026, {{March1, 10, 60}, {March2, 21, 120}});
    ExpectRows(1, 2025, {{November3, 32, 180}});
    ExpectRows(2, 2026, {{March1, 100, 60}, {March2, 200, 120}});
    ExpectRows(2, 2025, {{November3, 300, 180}});
    EXPECT_EQ(station.cycle.DataPeriod, 10);
    // Off for each channel's read-out, and back on after it.
    EXPECT_EQ(timer.switches, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(module->clearRequests, 1);
    EXPECT_TRUE(module->records.isEmpty());
    // The cycle's own reading still came after the records.
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('M'));

    Cycle();
    EXPECT_EQ(Rows(1, 2026).size(), 2u);
    EXPECT_EQ(module->clearRequests, 1);
}

TEST_F(ModuleRecordsTest, ReadOutInTheStartUpCycleLeavesTheTimerOff) {
    timer.on = false;
    int first = 1;
    RunDataCycle(station, first);
    EXPECT_FALSE(timer.on);
    EXPECT_EQ(Rows(2, 2026).size(), 2u);
}

TEST_F(ModuleRecordsTest, RecordsNotArchivedStayInTheModuleAndAreStoredOnceLater) {
    // Last year's database cannot be made: a file stands where its folder belongs.
    QFile blocker(dir.filePath(QStringLiteral("DATABASE/2025")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Cycle();
    EXPECT_TRUE(station.status.PanelText(1).contains(QStringLiteral("2025")))
        << station.status.PanelText(1).toStdString();
    EXPECT_EQ(module->clearRequests, 0);
    EXPECT_EQ(module->records.size(), 3);
    ExpectRows(1, 2026, {{March1, 10, 60}, {March2, 21, 120}});

    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    Cycle();
    ExpectEveryRecordStoredOnceAndCleared();
}

// A record exchange that gets no answer ends the read-out: what was read stays stored,
// nothing is cleared, and the next cycle stores the rest without a second copy of any.
TEST_F(ModuleRecordsTest, RecordExchangeWithoutAnswerStopsTheReadOutAndNothingIsCleared) {
    // Slot 1 asks the count, then time and value of each record: the fifth "Z" is the
    // value of record 2.
    module->atTurn("Z", 5, [this] { line->addFault(2, "Z", sim::SimFault::silence().oneShot()); });
    Cycle();
    EXPECT_EQ(module->clearRequests, 0);
    EXPECT_EQ(module->records.size(), 3);
    ExpectRows(1, 2026, {{March1, 10, 60}});

    Cycle();
    ExpectEveryRecordStoredOnceAndCleared();
}

// One channel probe's status request unanswered while the other reads every record: the
// module keeps its records until both have them, and each database gets each record once.
TEST_F(ModuleRecordsTest, ChannelProbeWhoseStatusGotNoAnswerKeepsTheRecordsInTheModule) {
    line->addFault(2, "S", sim::SimFault::silence().oneShot());
    Cycle();
    EXPECT_TRUE(Rows(1, 2026).empty());
    ExpectRows(2, 2026, {{March1, 100, 60}, {March2, 200, 120}});
    EXPECT_EQ(module->clearRequests, 0);
    EXPECT_EQ(module->records.size(), 3);

    Cycle();
    ExpectEveryRecordStoredOnceAndCleared();
}

// A record that can never be stored does not hold the module up: the records after it are
// stored, it is reported once per channel probe in panel 1 and the communication log, and
// the module is cleared once every channel probe has read the rest.
TEST_F(ModuleRecordsTest, RecordThatCanNeverBeStoredIsSkippedReportedOnceAndTheModuleCleared) {
    struct Case {
        const char* name;
        std::function<void(sim::DataCollectionModule::Record&)> spoil;
    } cases[] = {
        {"a date no calendar has", [](auto& r) { r.impossibleDate = std::make_pair(31, 2); }},
        {"a measuring time the decoder refuses", [](auto& r) { r.units = 65535; }},
        {"a value the archive cannot hold", [](auto& r) { r.values[4] = r.values[7] = 3e9f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("DATABASE")));
        Station st{folder.path(), clock, prompt};
        st.comm.LocalAddress = QStringLiteral("127.0.0.1");
        st.comm.LocalPort = 0;
        st.comm.AnswerTimeout = 500;
        st.comm.CommLogEnabled = 1;
        st.cycle.DataPeriod = 10;
        st.probes[1] = station.probes[1];
        st.probes[2] = station.probes[2];
        module->records.clear();
        module->clearRequests = 0;
        SetUpRecords();
        c.spoil(module->records[1]);
        // Slot 1 finds its module silent in the first cycle: the module is not cleared then,
        // and the bad record is read again in the second.
        line->addFault(2, "S", sim::SimFault::silence().oneShot());
        auto cycle = [&st] {
            int first = 0;
            RunDataCycle(st, first);
        };
        auto reports = [this, &folder](int channel) {
            QFile log(folder.filePath(QStringLiteral("LOG_ZOLTS.TXT")));
            if (!log.open(QIODevice::ReadOnly)) return qsizetype(-1);
            const QString text = cp1250::Decode(log.readAll());
            return text.count(QStringLiteral("Modul VASK adr. 2 (127.0.0.2:%1), kanál %2: záznam č. 2 nelze uložit")
                                  .arg(line->port())
                                  .arg(channel));
        };
        cycle();
        EXPECT_EQ(reports(4), 0);
        EXPECT_EQ(reports(7), 1);
        EXPECT_TRUE(st.status.PanelText(1).startsWith(QStringLiteral("Modul VASK adr. 2 (127.0.0.2:%1), kanál 7: záznam č. 2 nelze uložit (")
                                                          .arg(line->port())))
            << st.status.PanelText(1).toStdString();
        EXPECT_EQ(module->clearRequests, 0);
        cycle();
        cycle();
        EXPECT_EQ(reports(4), 1);
        EXPECT_EQ(reports(7), 1);
        EXPECT_EQ(module->clearRequests, 1);
        EXPECT_TRUE(module->records.isEmpty());
        for (int slot : {1, 2}) {
            const auto thisYear = archivetest::ReadRows(archivefiles::DbFile(folder.path(), slot, 2026));
            const auto lastYear = archivetest::ReadRows(archivefiles::DbFile(folder.path(), slot, 2025));
            // Every case is looked at, so nothing here ends the test.
            std::vector<double> times;
            for (const auto& row : thisYear) times.push_back(row.time);
            for (const auto& row : lastYear) times.push_back(row.time);
            EXPECT_EQ(times, (std::vector<double>{daycount::FromDateTime(March1),
                                                  daycount::FromDateTime(November3)}))
                << "slot " << slot;
        }
    }
}

// The channel's live value comes after its records in the same turn and owes them nothing:
// a last record without measuring time must not make the live value 0 and hide its alarm.
TEST_F(ModuleRecordsTest, LiveValueAfterTheRecordsIsTheChannelsOwn) {
    module->records.last().units = 0;  // the last record read in each channel's turn
    module->channels[4].value = 1230;
    module->channels[7].value = 2500;
    for (int slot : {1, 2}) station.probes[slot].Alarm1 = 1000;
    Cycle();
    ASSERT_EQ(module->clearRequests, 1) << "the records were read before the live values";
    EXPECT_DOUBLE_EQ(station.probes[1].Value, 1230);
    EXPECT_DOUBLE_EQ(station.probes[2].Value, 2500);
    EXPECT_EQ(station.cycle.StatusOf(1), QLatin1Char('1'));
    EXPECT_EQ(station.cycle.StatusOf(2), QLatin1Char('1'));
}

TEST_F(ModuleRecordsTest, ModuleWithoutRecordsIsNeitherPausedForNorCleared) {
    module->records.clear();
    Cycle();
    EXPECT_TRUE(timer.switches.empty());
    EXPECT_EQ(module->clearRequests, 0);
}

}  // namespace

// --- what the end of a cycle sends and plays ---------------------------------------------

namespace {

class CountingSound final : public AlarmSoundPlayer {
public:
    void PlayToEnd(const QString& path) override { played << path; }
    QStringList played;
};

class EndOfCycleTest : public RequestDispatchTest {
protected:
    void SetUp() override {
        RequestDispatchTest::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        station.alarmSound = &sound;
        station.HasSoundDevice = true;
    }
    // A demonstration probe: its values (1..101) are in alarm above limit 0.5.
    ProbeRecord& Demo(int slot, bool inAlarm, const char* signal = "Ne / Ne") {
        ProbeRecord& p = Probe(slot, "TRV3D", 0);
        p.Connection = QStringLiteral("RANDOM");
        p.Alarm1 = inAlarm ? 0.5f : 50000;
        p.EmailSignal = QString::fromLatin1(signal);
        p.NormalPeriod = 3600;
        p.AlarmPeriod = 3600;
        return p;
    }
    CountingSound sound;
};

TEST_F(EndOfCycleTest, AlarmSoundOncePerCycleForProbesThatAskForIt) {
    struct Case {
        const char* name;
        const char* firstSignal;
        bool firstInAlarm;
        const char* secondSignal;
        bool secondInAlarm;
        bool soundDevice;
        int played;
    } cases[] = {
        {"two probes asking, both in alarm", "Adr1 / Ano", true, "Adr2 / Ano", true, true, 1},
        {"the one asking is below its limit", "Adr1 / Ano", false, "Ne / Ne", true, true, 0},
        {"no sound device", "Adr1 / Ano", true, "Adr2 / Ano", true, false, 0},
        {"nobody asks", "Adr1 / Ne", true, "Ne", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound.played.clear();
        station.HasSoundDevice = c.soundDevice;
        Demo(1, c.firstInAlarm, c.firstSignal);
        Demo(2, c.secondInAlarm, c.secondSignal);
        Cycle();
        EXPECT_EQ(sound.played.size(), c.played);
        if (!sound.played.isEmpty()) EXPECT_EQ(sound.played.front(), dir.filePath("alarm.wav"));
    }
}

// A station folder brought over from elsewhere may spell the sound's name in any letter case.
TEST_F(EndOfCycleTest, TheAlarmSoundIsFoundWhateverItsLetterCase) {
    Demo(1, true, "Adr1 / Ano");
    for (const char* name : {"alarm.wav", "ALARM.WAV", "Alarm.Wav"}) {
        SCOPED_TRACE(name);
        sound.played.clear();
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        Cycle();
        EXPECT_EQ(sound.played, QStringList{file.fileName()});
        file.remove();
    }
}

TEST_F(EndOfCycleTest, PanelsGetTheProbeStatesAndTheDataPanelItsValues) {
    // Listeners at the forwarder's and the data panel's addresses; neither answers a feed.
    line->addDevice(std::make_unique<sim::ScriptedDevice>(100));
    line->addDevice(std::make_unique<sim::ScriptedDevice>(7));
    Demo(1, false);
    Demo(3, true);
    station.probes[4].Type = QStringLiteral("TRV3D");  // switched off
    const QString link = QStringLiteral("127.0.0.2:%1").arg(line->port());
    PanelRecord& panel = station.panels.Panels[2];
    panel.StatusToUB8 = 1;
    panel.Port = link;
    panel.Lines[1] = "01 : A";
    panel.Lines[2] = "?";
    panel.Lines[3] = "03 : B";
    panel.Lines[4] = "04 : C";
    station.panels.Panels[3].Port = link;  // not forwarding: gets nothing
    station.panels.Panels[3].Lines[1] = "01 : A";
    PanelRecord& data = station.panels.DataPanel;
    data.Address = 7;
    data.Port = link;
    data.Lines[1] = "03 : B";
    data.Lines[2] = "?";
    data.Lines[3] = "01 : A";
    station.panels.DataPanelLineCount = 3;
    station.panels.DataPanelSendEnabled = true;
    Cycle();
    ASSERT_TRUE(server.waitForRequests(4));  // feeds are not answered: wait for their arrival

    EXPECT_EQ(Bodies(100), QList<QByteArray>{"D" + QByteArray("APLP") + QByteArray(12, 'P')});
    const QList<QByteArray> toData = Bodies(7);
    ASSERT_EQ(toData.size(), 3);  // states, then lines 1 and 3; line 2 names no probe
    // Probe 3 began its alarm in this cycle: its pre-alarm record is pending.
    EXPECT_EQ(toData[0], "DLPA");
    EXPECT_EQ(toData[1].left(3), QByteArray("H\x01\x01"));
    EXPECT_EQ(toData[2].left(3), QByteArray("H\x03\x01"));
    EXPECT_TRUE(station.status.PanelVisible(7));

    station.panels.DataPanelSendEnabled = false;
    Cycle();
    EXPECT_EQ(Bodies(7).size(), 3);
    EXPECT_FALSE(station.status.PanelVisible(7));
}

// A line whose limit 1 the data panel's number cannot carry is not sent as some other
// number: the other lines go out as usual, and the operator reads why after the exchanges.
TEST_F(EndOfCycleTest, DataPanelLinesBeyondTheirNumberAreReportedNotSent) {
    const float infinite = std::numeric_limits<float>::infinity();
    const float undefined = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float limit1, limit2;
        QList<QByteArray> sent;  // the telegrams' line bytes, after the states
        const char* report;
    } cases[] = {
        {"limit beyond 64 bits", 1e30f, 50000, {"H\x02"}, "Hodnotu sondy 1 nelze poslat na datový panel."},
        {"infinite limit", 50000, infinite, {"H\x01"}, "Hodnotu sondy 2 nelze poslat na datový panel."},
        {"undefined limit and one beyond the field", undefined, 1e18f, {},
         "Hodnoty sond 1, 2 nelze poslat na datový panel."},
        {"both carried", 50000, 50000, {"H\x01", "H\x02"}, ""},
    };
    line->addDevice(std::make_unique<sim::ScriptedDevice>(7));
    Demo(1, false);
    Demo(2, false);
    PanelRecord& data = station.panels.DataPanel;
    data.Address = 7;
    data.Port = QStringLiteral("127.0.0.2:%1").arg(line->port());
    data.Lines[1] = "01 : A";
    data.Lines[2] = "02 : B";
    station.panels.DataPanelLineCount = 2;
    station.panels.DataPanelSendEnabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        station.probes[1].Alarm1 = c.limit1;
        station.probes[2].Alarm1 = c.limit2;
        station.status.SetPanelText(1, QString());
        Cycle();
        ASSERT_TRUE(server.waitForRequests(1 + int(c.sent.size())));
        EXPECT_FALSE(server.waitForRequests(2 + int(c.sent.size()), 200)) << "a line too many";
        QList<QByteArray> lines = Bodies(7);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.takeFirst().startsWith('D'));
        for (QByteArray& telegram : lines) telegram.truncate(2);
        EXPECT_EQ(lines, c.sent);
        if (*c.report) EXPECT_EQ(station.status.PanelText(1), QString::fromUtf8(c.report));
        else EXPECT_FALSE(station.status.PanelText(1).contains(QStringLiteral("datový panel")));
    }
}

}  // namespace

// --- the aerosol monitor and the sampler follow the stack-flow alarm ---------------------

namespace {

class AutomationTest : public RequestDispatchTest {
protected:
    void SetUp() override {
        RequestDispatchTest::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        station.comm.Replies<FlowTransducerReplies>().StackFlow = 2000;
        monitor = static_cast<sim::AerosolMonitor*>(line->addDevice(std::make_unique<sim::AerosolMonitor>(3)));
    }
    // The stack-flow probe: a demonstration probe (values 1..101), in alarm above 0.5.
    ProbeRecord& Gelma(int slot, bool inAlarm) {
        ProbeRecord& p = Probe(slot, "GELMA", 0);
        p.Connection = QStringLiteral("RANDOM");
        p.Alarm1 = inAlarm ? 0.5f : 50000;
        p.NormalPeriod = 3600;
        p.AlarmPeriod = 3600;
        return p;
    }
    ProbeRecord& MonitorChannel(int slot, const char* name) {
        ProbeRecord& p = Probe(slot, "BLY_02", 3);
        p.Name = QString::fromLatin1(name);
        p.NormalPeriod = 3600;
        p.AlarmPeriod = 3600;
        return p;
    }
    size_t Records(int slot) {
        return archivetest::ReadRows(archivefiles::DbFile(dir.path(), slot, 2026)).size();
    }
    sim::AerosolMonitor* monitor = nullptr;
};

TEST_F(AutomationTest, FlowAlarmCyclesCountToFiveAndBackToZero) {
    ProbeRecord& gelma = Gelma(1, true);
    std::vector<int> counts;
    for (int k = 0; k < 7; ++k) {
        Cycle();
        counts.push_back(station.cycle.FlowAlarmCycles);
    }
    gelma.Alarm1 = 50000;
    Cycle();
    counts.push_back(station.cycle.FlowAlarmCycles);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 0}));
}

TEST_F(AutomationTest, AlarmOnsetClosesTheMonitorsMeasurementAndRestartsItAtTheAlarmFlow) {
    Gelma(1, true);
    MonitorChannel(2, "BETA_A komin");
    MonitorChannel(3, "ALFA_A komin");
    MonitorChannel(4, "BETA_S komin");
    station.cycle.AccumulatedSeconds[2] = 50;  // what the channels gathered before
    station.cycle.AccumulatedSeconds[3] = 50;
    station.cycle.AccumulatedSeconds[4] = 50;
    Cycle();
    // BETA_A and ALFA_A close with a record; ALFA_A moved the count on, so BETA_S does not.
    EXPECT_EQ(Records(2), 1u);
    EXPECT_EQ(Records(3), 1u);
    EXPECT_EQ(Records(4), 0u);
    EXPECT_EQ(station.cycle.FlowAlarmCycles, 2);
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "sp", "d", "M"}));
    EXPECT_EQ(monitor->flowSetpoint, 70);  // 2000 x 0.06 - 50
    EXPECT_EQ(monitor->measuringTime, 3600);

    // The alarm goes on while it measures: left alone.
    monitor->commands.clear();
    Cycle();
    EXPECT_TRUE(monitor->commands.isEmpty());
    // Idle during the alarm: restarted at the alarm flow.
    monitor->measuring = false;
    Cycle();
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "sp", "d", "M"}));
}

TEST_F(AutomationTest, WithoutFlowAlarmAnIdleMonitorRestartsAndALeftOverFlowIsReset) {
    Gelma(1, false);
    MonitorChannel(2, "BETA_A komin");
    monitor->measuring = false;
    Cycle();
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "sp", "M"}));
    monitor->commands.clear();
    station.comm.Replies<AerosolReplies>().AerosolFlowSetpoint = 70;
    Cycle();
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"d"}));
    EXPECT_EQ(monitor->flowSetpoint, 0);
}

// The serving station drives its own devices. Its channels answer here (from the file it
// publishes), yet the alarm onset closes no measurement of theirs: no record, no command,
// and the count stays where the flow alarm put it.
TEST_F(AutomationTest, ProbesServedByAnotherStationDriveNothing) {
    QTemporaryDir serving;
    QByteArray published = "12.12.2026 09:59:58" + QByteArray(64, '1');
    for (int slot = 1; slot <= 64; ++slot) published += "|1.2000E+01";
    SeenToPublish(station, serving.path(), QDateTime(QDate(2026, 12, 12), QTime(9, 59, 58)));
    QFile akt(serving.filePath(QStringLiteral("DIDU.AKT")));
    ASSERT_TRUE(akt.open(QIODevice::WriteOnly));
    akt.write(published + "\r\n");
    akt.close();
    Gelma(1, true);
    const std::pair<int, const char*> channels[] = {{2, "BETA_A komin"}, {3, "ALFA_A komin"}};
    for (const auto& [slot, name] : channels) {
        ProbeRecord& p = MonitorChannel(slot, name);
        p.Connection = QStringLiteral("FILE:") + serving.path();
        p.Configuration = QStringLiteral("0%1").arg(slot);
        station.setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
        station.cycle.AccumulatedSeconds[slot] = 50;
    }
    Cycle();
    for (const auto& [slot, name] : channels) {
        SCOPED_TRACE(name);
        EXPECT_EQ(station.cycle.FailureCount[slot], 0);
        EXPECT_EQ(station.cycle.AccumulatedCycles[slot], 1);
        EXPECT_EQ(Records(slot), 0u);
    }
    EXPECT_EQ(station.cycle.FlowAlarmCycles, 1);
    EXPECT_TRUE(monitor->commands.isEmpty());
}

TEST_F(AutomationTest, SamplerStartsWithTheAlarmAndStopsAfterItWithARecordOfItsVolume) {
    auto* sampler = static_cast<sim::TezaSampler*>(line->addDevice(std::make_unique<sim::TezaSampler>(4)));
    sampler->state = 5;
    sampler->volumeLitres = 2500;
    sampler->seconds = 900;
    ProbeRecord& gelma = Gelma(1, true);
    ProbeRecord& teza = Probe(2, "TEZA_10", 4);
    teza.NormalPeriod = 3600;
    teza.AlarmPeriod = 3600;
    auto codes = [this] {
        QList<QByteArray> out;
        for (const sim::SimRequest& r : server.requests())
            if (r.code != "GS") out << r.code;
        server.clearRequests();
        return out;
    };
    Cycle();
    EXPECT_EQ(codes(), (QList<QByteArray>{"GA", "MR"}));
    Cycle();  // the alarm goes on and the sampler reports flow: left alone
    EXPECT_EQ(codes(), QList<QByteArray>{});

    gelma.Alarm1 = 50000;
    sampler->state = 1;
    Cycle();
    EXPECT_EQ(codes(), (QList<QByteArray>{"GA", "MS"}));
    const auto rows = archivetest::ReadRows(archivefiles::DbFile(dir.path(), 2, 2026));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].measuringTime, 900);
}

// Cycle by cycle: restarted in the alarm whenever it reports no flow; after the alarm a
// volume record and a stop in every cycle in which it still reports sampling.
TEST_F(AutomationTest, SamplerFollowsItsOwnReportsAroundTheAlarm) {
    auto* sampler = static_cast<sim::TezaSampler*>(line->addDevice(std::make_unique<sim::TezaSampler>(4)));
    ProbeRecord& gelma = Gelma(1, true);
    ProbeRecord& teza = Probe(2, "TEZA_10", 4);
    teza.NormalPeriod = 3600;
    teza.AlarmPeriod = 3600;
    struct Turn {
        const char* name;
        bool flowAlarm;
        quint8 state;
        quint16 flowTenths;
        QList<QByteArray> commands;
        size_t records;  // volume records so far
    } turns[] = {
        {"the alarm begins", true, 5, 250, {"GA", "MR"}, 0},
        {"it samples", true, 1, 250, {}, 0},
        {"no flow in the alarm: started again", true, 1, 0, {"GA", "MR"}, 0},
        {"no flow again: again", true, 1, 0, {"GA", "MR"}, 0},
        {"the alarm is over while it samples", false, 1, 250, {"GA", "MS"}, 1},
        {"it still reports sampling", false, 1, 250, {"GA", "MS"}, 2},
        {"stopped", false, 5, 0, {}, 2},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        gelma.Alarm1 = t.flowAlarm ? 0.5f : 50000;
        sampler->state = t.state;
        sampler->flowTenths = t.flowTenths;
        server.clearRequests();
        Cycle();
        QList<QByteArray> commands;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == 4 && r.code != "GS") commands << r.code;
        EXPECT_EQ(commands, t.commands);
        EXPECT_EQ(archivetest::ReadRows(archivefiles::DbFile(dir.path(), 2, 2026)).size(), t.records);
    }
}

// A second aerosol channel served in the alarm's first cycle moves the count to 2 before
// the sampler's slot: the sampler then starts only when it reports no flow.
TEST_F(AutomationTest, SamplerAfterTheMonitorsChannelsSeesTheAlarmGoingOn) {
    for (quint16 flow : {250, 0}) {
        SCOPED_TRACE(flow);
        station.cycle.FlowAlarmCycles = 0;
        line->removeDevice(4);
        auto* sampler = static_cast<sim::TezaSampler*>(line->addDevice(std::make_unique<sim::TezaSampler>(4)));
        sampler->flowTenths = flow;
        Gelma(1, true);
        MonitorChannel(2, "BETA_A komin");
        MonitorChannel(3, "ALFA_A komin");
        ProbeRecord& teza = Probe(5, "TEZA_10", 4);
        teza.NormalPeriod = 3600;
        teza.AlarmPeriod = 3600;
        server.clearRequests();
        Cycle();
        QList<QByteArray> commands;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == 4 && r.code != "GS") commands << r.code;
        EXPECT_EQ(commands, flow == 0 ? (QList<QByteArray>{"GA", "MR"}) : QList<QByteArray>{});
    }
}

TEST(AlarmFlow, SetpointFromTheStackFlow) {
    EXPECT_EQ(AlarmFlowSetpoint(2000), 70);
    EXPECT_EQ(AlarmFlowSetpoint(500), 0);
    EXPECT_EQ(AlarmFlowSetpoint(6000), 250);
}

}  // namespace

// --- records kept in display panels, read in the start-up cycle --------------------------

namespace {

class PanelRecordsTest : public RequestDispatchTest {
protected:
    using Action = ScriptedRecordDownloadAsker::Action;
    void SetUp() override {
        RequestDispatchTest::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        station.cycle.DataPeriod = 10;
        station.devices.recordAsker = &asker;
        panel = static_cast<sim::Hur16Panel*>(line->addDevice(std::make_unique<sim::Hur16Panel>(9)));
        for (int r = 1; r <= 3; ++r) {
            sim::Hur16Panel::Record record;
            record.time = QDateTime(QDate(2026, 12, 11), QTime(8, r, 0));
            record.minutes = 5;
            record.words[0] = quint16(r + 1);  // channel 1: 2, 3, 4
            record.words[1] = 7;               // channel 2, a "?" line
            panel->records.append(record);
        }
        Probe(20, "HUR16", 9);
        // Slot 3 is a probe the station archives; it is not polled (no link).
        ProbeRecord& shown = station.probes[3];
        shown.Type = QStringLiteral("TRV3D");
        shown.Active = true;
        PanelRecord& listed = station.panels.Panels[1];
        listed.Address = 9;
        listed.Port = station.probes[20].Connection;
        for (QString& l : listed.Lines) l = QStringLiteral("?");
        listed.Lines[1] = QStringLiteral("03 : Brána");
    }
    void StartUpCycle() {
        int first = 1;
        RunDataCycle(station, first);
    }
    std::vector<archivetest::Row> Rows(int slot) {
        return archivetest::ReadRows(archivefiles::DbFile(dir.path(), slot, 2026));
    }
    ScriptedRecordDownloadAsker asker;
    sim::Hur16Panel* panel = nullptr;
};

TEST_F(PanelRecordsTest, TheOperatorDecides) {
    struct Case {
        const char* name;
        int records;
        std::deque<Action> answers;
        bool asked;
        size_t stored;
    } cases[] = {
        {"no records, no question", 0, {}, false, 0},
        {"No", 3, {Action::No}, true, 0},
        {"nobody answers within the countdown", 3, {Action::Countdown}, true, 0},
        {"Yes", 3, {Action::Yes}, true, 3},
    };
    const QList<sim::Hur16Panel::Record> all = panel->records;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("DATABASE")).removeRecursively();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        panel->records = all.mid(0, c.records);
        panel->recordsAsked.clear();
        asker.asked.clear();
        asker.actions = c.answers;
        StartUpCycle();
        EXPECT_EQ(!asker.asked.isEmpty(), c.asked);
        EXPECT_EQ(Rows(3).size(), c.stored);
        if (c.stored) EXPECT_EQ(panel->recordsAsked, (QList<int>{3, 2, 1}));
    }
}

TEST_F(PanelRecordsTest, RecordsGoToTheListedLinesProbesOnceAndScaledToTheDataPeriod) {
    station.probes[2].Type = QStringLiteral("TRV3D");
    station.probes[2].Active = true;
    asker.actions = {Action::Yes, Action::Yes};
    StartUpCycle();
    StartUpCycle();  // read again at the next start: nothing added twice
    const auto rows = Rows(3);
    ASSERT_EQ(rows.size(), 3u);
    // Read from the last record to the first; 5 min x value / 10 s.
    EXPECT_EQ(rows[0].count, 4 * 300 / 10);
    EXPECT_EQ(rows[2].count, 2 * 300 / 10);
    EXPECT_EQ(rows[0].measuringTime, 300);
    EXPECT_DOUBLE_EQ(rows[2].time, daycount::FromDateTime(QDateTime(QDate(2026, 12, 11), QTime(8, 1, 0))));
    // Channel 2 is a "?" line: slot 2 gets nothing even when it is an archived probe.
    EXPECT_TRUE(Rows(2).empty());
}

TEST_F(PanelRecordsTest, ChannelSlotByTheListedPanel) {
    const SlotRoute route = RouteOf(station.probes[20].Connection, QString());
    EXPECT_EQ(PanelChannelSlot(station, route, 9, 1), 3);
    EXPECT_EQ(PanelChannelSlot(station, route, 9, 2), 0);
    // Another address, or the same address on another link: not listed, channel c to slot c.
    EXPECT_EQ(PanelChannelSlot(station, route, 8, 5), 5);
    SlotRoute elsewhere = route;
    elsewhere.port += 1;
    EXPECT_EQ(PanelChannelSlot(station, elsewhere, 9, 1), 1);
}

}  // namespace
