/*
 * Tests the probewrite code that sends the setup grid's parameters into the probes. The value
 * tests call ModuleLimitBytes, ChannelTypeCode, TrvFirmwaresOf and the Prepare functions directly,
 * and check the numbers they produce or the refusal they return. The run tests fill grid slots of
 * a CommStation through the fixture's Set and attach simulated TRV3D, TRV4T and data collection
 * module devices to a UDP line and a pseudo-terminal line. They then call
 * WriteParametersIntoProbes and check what each device holds, the request codes each address
 * received, the Report's text, icon and slot lists, and the marks each ProbeWriteStatus window
 * showed as it closed.
 */
#include "comm/CommStation.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeParameterWrite.h"
#include "setup/ProbeSetupLoad.h"
#include "setup/ProbeWriteStatus.h"
#include "sim/DataCollectionModuleSim.h"
#include "sim/GmProbeSim.h"
#include "support/QStringPrinter.h"
#include <gtest/gtest.h>
#include <QDir>

using probewrite::Firmware;

namespace {

// --- value rules

TEST(ProbeWriteValues, ModuleLimitBytesFollowTheUnroundedValue) {
    // Each case pairs a limit with the two bytes the module gets. A value above 999 is scaled by
    // tens before rounding: 1500 goes as 150 x 10 (high 16, low 150), and 12345 as 123 x 100 (32,
    // 123). The scale is chosen on the unrounded value, so 999.4 goes as 100 x 10 (16, 100), while
    // 998.6 rounds to 999 and stays unscaled as 3 x 256 + 231. 9999.6 is still above 999 after one
    // step (999.96), so it goes as 100 x 100.
    const struct {
        double limit;
        int high, low;
    } cases[] = {{500, 1, 244},  {1500, 16, 150}, {12345, 32, 123}, {999.4, 16, 100},
                 {999, 3, 231},  {0, 0, 0},       {998.6, 3, 231},  {9999.6, 32, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto bytes = probewrite::ModuleLimitBytes(c.limit);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(quint8(bytes->at(0)), c.high);
        EXPECT_EQ(quint8(bytes->at(1)), c.low);
    }
    // A negative limit gives no bytes at all.
    EXPECT_FALSE(probewrite::ModuleLimitBytes(-1));
    EXPECT_FALSE(probewrite::ModuleLimitBytes(1e30));  // exponent 15 leaves a mantissa too big
}

TEST(ProbeWriteValues, ChannelTypeCodesAndInterfaceChannel) {
    // Only these prefixes have codes of their own, and the other texts shown, empty included, get
    // code 4.
    const std::pair<const char*, int> types[] = {{"TRV3_", 1}, {"TRV3V", 1}, {"TRV3T", 2}, {"DAX2_", 3},
                                                 {"S_cps", 4}, {"ZN123", 4}, {"", 4}};
    for (const auto& [text, code] : types) EXPECT_EQ(probewrite::ChannelTypeCode(text), code) << text;

    ProbeRecord p;
    // The interface channel is taken as a character of the configuration text: '2' gives 50 and
    // '1' gives 49, and a blank or 'x' also gives 49. Channel 05 and interface address 07 come
    // from the two number fields.
    const std::pair<const char*, int> interfaces[] = {
        {"TRV3T  05  07  2 ", 50}, {"TRV3T  05  07  1 ", 49}, {"TRV3T  05  07    ", 49}, {"TRV3T  05  07  x", 49}};
    for (const auto& [config, character] : interfaces) {
        p.Configuration = config;
        const auto prepared = probewrite::PrepareModule(p);
        ASSERT_EQ(prepared.refusal, "") << config;
        EXPECT_EQ(prepared.module.interfaceChannel, character) << config;
        EXPECT_EQ(prepared.module.channel, 5);
        EXPECT_EQ(prepared.module.interfaceAddress, 7);
    }
}

TEST(ProbeWriteValues, RecordPeriodsByFirmware) {
    // Each case gives a period in seconds and what the firmware's request carries. Version 1.7
    // takes minutes, at least 1: 90 s is 1.5 min and becomes 2, and 150 s is 2.5 min and also
    // becomes 2, so halves round to even. 20 s and 0 s become 1, and 15300 s is 255. Version 2
    // takes seconds clamped to 5..3600, so 3 becomes 5 and 7200 becomes 3600.
    const struct {
        Firmware firmware;
        int seconds, written;
    } cases[] = {{Firmware::V17, 90, 2},   {Firmware::V17, 150, 2}, {Firmware::V17, 20, 1},
                 {Firmware::V17, 0, 1},    {Firmware::V17, 15300, 255},
                 {Firmware::V2, 3, 5},     {Firmware::V2, 7200, 3600}, {Firmware::V2, 60, 60}};
    for (const auto& c : cases) {
        ProbeRecord p;
        p.NormalPeriod = qint16(c.seconds);
        p.AlarmPeriod = qint16(c.seconds);
        const auto prepared = probewrite::PrepareTrv4t(p, c.firmware);
        ASSERT_EQ(prepared.refusal, "") << c.seconds;
        EXPECT_EQ(prepared.gm.normalPeriod, c.written) << c.seconds;
        EXPECT_EQ(prepared.gm.alarmPeriod, c.written) << c.seconds;
    }
    // The firmware list is read from the device code. A code naming no known version, or "?",
    // gives an empty list, and a code naming both gives both with 1.7 first.
    EXPECT_EQ(probewrite::TrvFirmwaresOf("TRV4T v 1.7"), QList<Firmware>{Firmware::V17});
    EXPECT_EQ(probewrite::TrvFirmwaresOf("TRV4T v 2.1"), QList<Firmware>{Firmware::V2});
    EXPECT_EQ(probewrite::TrvFirmwaresOf("?"), QList<Firmware>{});
    EXPECT_EQ(probewrite::TrvFirmwaresOf("TRV4T v 3.0"), QList<Firmware>{});
    EXPECT_EQ(probewrite::TrvFirmwaresOf("TRV4T v 2.0 (v 1.7)"), (QList<Firmware>{Firmware::V17, Firmware::V2}));
}

TEST(ProbeWriteValues, ValuesTheRequestsCannotHoldAreRefused) {
    ProbeRecord p;
    p.Configuration = "TRV3T  17  07  1 ";
    // Module channels run from 1 to 16, so 17 and 0 are refused.
    EXPECT_NE(probewrite::PrepareModule(p).refusal, "");  // channel 17
    p.Configuration = "TRV3T  00  07  1 ";
    EXPECT_NE(probewrite::PrepareModule(p).refusal, "");  // channel 0
    p.Configuration = "TRV3T  05  07  1 ";
    p.Alarm1 = -1;
    // A negative limit cannot be held either, so the module is refused.
    EXPECT_NE(probewrite::PrepareModule(p).refusal, "");

    ProbeRecord g;
    g.Alarm1 = 70000;
    // A TRV4T limit past 16 bits (70000) or below zero (-3) is refused rather than clamped.
    EXPECT_NE(probewrite::PrepareTrv4t(g, Firmware::V2).refusal, "");
    g.Alarm1 = -3;
    EXPECT_NE(probewrite::PrepareTrv4t(g, Firmware::V2).refusal, "");
    g.Alarm1 = 10;
    g.NormalPeriod = 15330;  // 255.5 min rounds to 256
    EXPECT_NE(probewrite::PrepareTrv4t(g, Firmware::V17).refusal, "");

    ProbeRecord t;
    t.Alarm1 = 300;
    t.Background = -1;
    // For TRV3D a negative background is refused, but one past 16 bits is clamped to 65535
    // instead.
    EXPECT_NE(probewrite::PrepareTrv3d(t).refusal, "");
    t.Background = 70000;
    EXPECT_EQ(probewrite::PrepareTrv3d(t).gm.trv3dOffset, 65535);
    t.Background = 300;
    EXPECT_EQ(probewrite::PrepareTrv3d(t).gm.trv3dOffset, 300);
}

// --- the run against simulated devices on UDP and on a pseudo-terminal

struct Row {
    // The fields follow the order of the braced rows in the tests below, so a row may stop after
    // any field and keep the defaults for the rest.
    const char* type;
    int address;
    const char* connection;
    // Written to the grid as "ANO" or "NE".
    bool active = true;
    float alarm1 = 0, alarm2 = 0, alarm3 = 0;
    int normal = 0, alarm = 0;
    const char* configuration = "";
    double background = 0;
};

class ProbeWriteRun : public ::testing::Test {
protected:
    void SetUp() override {
        udp = server.addUdpLine(QStringLiteral("127.0.0.4"));
        ASSERT_NE(udp, nullptr);
        com = server.addPtyLine(s.Folder(), 3);
        ASSERT_NE(com, nullptr) << server.lastError().toStdString();
        // Each time a status window closes, its rows are recorded as one string: W for written, F
        // for failed and - for unmarked.
        QObject::connect(&status, &ProbeWriteStatus::closed, [this] {
            QString marks;
            for (int r = 0; r < ProbeWriteStatus::RowCount; ++r) {
                const auto m = status.MarkOf(r);
                marks += m == ProbeWriteStatus::Mark::Written ? 'W'
                         : m == ProbeWriteStatus::Mark::Failed ? 'F' : '-';
            }
            windows << marks;
        });
    }
    // The connection text for the UDP line: its host and the port the simulator bound.
    QString Udp() const { return QStringLiteral("127.0.0.4:%1").arg(udp->port()); }
    void Set(int slot, const Row& r) {
        ProbeGrid& g = s.station->setupGrid;
        g.SetCell(slot, ProbeGrid::ColType, r.type);
        g.SetCell(slot, ProbeGrid::ColAddress, QString::number(r.address));
        g.SetCell(slot, ProbeGrid::ColNormalPeriod, QString::number(r.normal));
        g.SetCell(slot, ProbeGrid::ColAlarmPeriod, QString::number(r.alarm));
        g.SetCell(slot, ProbeGrid::ColAlarm1, QString::number(r.alarm1));
        g.SetCell(slot, ProbeGrid::ColAlarm2, QString::number(r.alarm2));
        g.SetCell(slot, ProbeGrid::ColAlarm3, QString::number(r.alarm3));
        g.SetCell(slot, ProbeGrid::ColConfiguration, r.configuration);
        g.SetCell(slot, ProbeGrid::ColConnection, r.connection);
        g.SetCell(slot, ProbeGrid::ColActive, r.active ? "ANO" : "NE");
        g.SetCell(slot, ProbeGrid::ColBackground, QString::number(r.background));
    }
    // The request codes sent to one address on this line, in the order they arrived.
    QList<QByteArray> CodesTo(sim::SimLine* line, int address) const {
        QList<QByteArray> codes;
        for (const auto& r : line->requests())
            if (r.address == address) codes << r.code;
        return codes;
    }
    probewrite::Report Run() { return probewrite::WriteParametersIntoProbes(*s.station, status); }

    CommStation s;
    // Declared after s, so the station's clock already exists when the simulator is built from it.
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* udp = nullptr;
    sim::SimPtyLine* com = nullptr;
    ProbeWriteStatus status;
    QStringList windows;  // the marks each status window showed when it closed
};

TEST_F(ProbeWriteRun, EveryDeviceHoldsWhatTheGridSays) {
    auto* trv3d = static_cast<sim::Trv3dProbe*>(udp->addDevice(std::make_unique<sim::Trv3dProbe>(12)));
    auto* v17 = static_cast<sim::Trv4tProbe*>(
        com->addDevice(std::make_unique<sim::Trv4tProbe>(1, "TRV4T v 1.7")));
    auto* v21 = static_cast<sim::Trv4tProbe*>(
        udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.1")));
    auto* module = static_cast<sim::DataCollectionModule*>(
        udp->addDevice(std::make_unique<sim::DataCollectionModule>(3)));
    auto* serialModule = static_cast<sim::DataCollectionModule*>(
        com->addDevice(std::make_unique<sim::DataCollectionModule>(4)));
    module->activeFlags = 0x8021;  // channels 1, 6 and 16
    serialModule->activeFlags = 0;

    const QString u = Udp();
    const QByteArray ub = u.toLatin1();
    // A background of 70000 is past 16 bits and arrives clamped as offset 65535.
    Set(1, {"TRV3D", 12, ub.constData(), true, 300, 0, 0, 60, 10, "", 70000});
    // On the pseudo-terminal, 90 s and 20 s reach firmware 1.7 as 2 and 1 minutes.
    Set(2, {"TRV4T", 1, "RS485:3", true, 100, 200, 300, 90, 20});
    // 3 s and 7200 s reach firmware 2.1 clamped to 5 and 3600 seconds.
    Set(3, {"TRV4T", 2, ub.constData(), true, 1000, 2000, 30000, 3, 7200});
    // Channel 5 of module 3, interface address 7, interface channel '2', switched on.
    Set(4, {"VASK", 3, ub.constData(), true, 999.4f, 0, 0, 60, 60, "TRV3T  05  07  2 "});
    // Same module, channel 6, switched off: its type and limit are still written, and only its
    // active flag is cleared.
    Set(5, {"VASK", 3, ub.constData(), false, 1500, 0, 0, 60, 60, "DAX2_  06  00  1 "});
    Set(6, {"VASK", 4, "RS485:3", true, 500, 0, 0, 60, 60, "TRV3V  01  02  1 "});
    Set(7, {"TRV3D2", 12, ub.constData(), true, 5});  // the type test is exact: not written

    const auto report = Run();
    EXPECT_EQ(report.text, probewrite::SuccessText());
    EXPECT_EQ(report.icon, Prompt::Icon::Information);
    EXPECT_FALSE(report.failed);

    EXPECT_EQ(trv3d->limit, 300);
    EXPECT_EQ(trv3d->offset, 65535);

    EXPECT_EQ(v17->limits, (std::array<quint16, 3>{100, 200, 300}));
    EXPECT_EQ(v17->periods, (std::array<quint16, 2>{2, 1}));  // minutes
    const QDateTime now = s.station->clock.Now();  // the station writes its own clock's time
    EXPECT_LE(std::abs(v17->clock.secsTo(now)), 5);

    EXPECT_EQ(v21->limits, (std::array<quint16, 3>{1000, 2000, 30000}));
    EXPECT_EQ(v21->periods, (std::array<quint16, 2>{5, 3600}));  // seconds, 5..3600
    EXPECT_LE(std::abs(v21->clock.secsTo(now)), 5);

    EXPECT_EQ(module->channels[5].type, 2);
    EXPECT_EQ(module->channels[5].interfaceAddress, 7);
    EXPECT_EQ(module->channels[5].interfaceChannel, '2');
    EXPECT_EQ(module->channels[5].limit, 1000);  // 999.4 goes as 100 x 10
    EXPECT_EQ(module->channels[6].type, 3);
    EXPECT_EQ(module->channels[6].limit, 1500);
    EXPECT_EQ(module->activeFlags, 0x8011);  // 5 switched on, 6 off, the others kept
    EXPECT_EQ(serialModule->channels[1].type, 1);
    EXPECT_EQ(serialModule->channels[1].limit, 500);
    EXPECT_EQ(serialModule->activeFlags, 0x0001);

    // The TRV3D gets one code request and then two writes, the limit and the offset.
    EXPECT_EQ(CodesTo(udp, 12), (QList<QByteArray>{"C", "W", "W"}));
    // One status window per GM probe: TRV3D marks row 0 only; each firmware marks all five.
    EXPECT_EQ(windows, (QStringList{"W----", "WWWWW", "WWWWW"}));
}

TEST_F(ProbeWriteRun, FailuresAreCountedPerSlotAndTheRunGoesOn) {
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.1"));
    // The 2.1 probe stops answering the LWP request, so slot 1 fails.
    udp->addFault(2, "LWP", sim::SimFault::silence());
    auto* silentState = static_cast<sim::DataCollectionModule*>(
        udp->addDevice(std::make_unique<sim::DataCollectionModule>(3)));
    // The module does not answer S, so slot 2 fails and its flags are never changed.
    udp->addFault(3, "S", sim::SimFault::silence());
    auto* unknown = static_cast<sim::Trv4tProbe*>(udp->addDevice(std::make_unique<sim::Trv4tProbe>(5)));
    udp->addFault(5, "C", sim::SimFault::silence());  // its code stays "?"
    auto* first = static_cast<sim::DataCollectionModule*>(
        com->addDevice(std::make_unique<sim::DataCollectionModule>(6)));
    auto* last = static_cast<sim::DataCollectionModule*>(
        com->addDevice(std::make_unique<sim::DataCollectionModule>(7)));
    auto* trv3d = static_cast<sim::Trv3dProbe*>(udp->addDevice(std::make_unique<sim::Trv3dProbe>(8)));
    udp->addFault(8, "W", sim::SimFault::silence().oneShot());  // the limit write unanswered
    // Shortens the wait for each silenced request.
    s.station->comm.AnswerTimeout = 150;

    const QByteArray ub = Udp().toLatin1();
    Set(1, {"TRV4T", 2, ub.constData(), true, 1, 2, 3, 60, 60});
    Set(2, {"VASK", 3, ub.constData(), true, 10, 0, 0, 60, 60, "TRV3T  02  00  1 "});
    Set(3, {"TRV4T", 5, ub.constData(), true, 1, 2, 3, 60, 60});
    Set(4, {"VASK", 6, "RS485:3", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});
    Set(5, {"VASK", 7, "RS485", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});  // no ":"
    Set(6, {"VASK", 7, "RS485:3", true, 20, 0, 0, 60, 60, "TRV3T  02  00  1 "});
    Set(7, {"TRV3D", 8, ub.constData(), true, 40, 0, 0, 60, 60, "", 5});
    // A FILE connection is served by another station, so slot 8 is passed over.
    Set(8, {"VASK", 7, "FILE:/mnt/other", true, 10, 0, 0, 60, 60, "TRV3T  03  00  1 "});

    const auto report = Run();
    EXPECT_TRUE(report.failed);
    // Slots 4 and 6 were written and appear in neither list.
    EXPECT_EQ(report.failedSlots, (QList<int>{1, 2, 5, 7}));
    EXPECT_EQ(report.passedSlots, (QList<int>{3, 8}));  // 3: its code names no firmware
    EXPECT_TRUE(report.text.startsWith(probewrite::FailureText()));
    // The failure text ends with the failed slots joined by ", ".
    EXPECT_TRUE(report.text.endsWith("1, 2, 5, 7")) << report.text.toStdString();
    EXPECT_EQ(report.icon, Prompt::Icon::Exclamation);  // the warning message

    // No "A" without the module's own flags; no write at all to a probe of unknown firmware.
    EXPECT_FALSE(CodesTo(udp, 3).contains("A"));
    // The flags stay 0x8001 (channels 1 and 16), since no A was sent.
    EXPECT_EQ(silentState->activeFlags, 0x8001);
    EXPECT_EQ(CodesTo(udp, 5), (QList<QByteArray>{"C"}));
    // The probe still holds these values, because nothing was written to it.
    EXPECT_EQ(unknown->limits, (std::array<quint16, 3>{100, 200, 300}));
    // The row without ":" wrote nothing over the link the row before it used.
    EXPECT_EQ(first->channels[1].limit, 10);
    EXPECT_EQ(last->channels[1].limit, 1000);  // untouched: slot 5 names no port and failed unwritten
    EXPECT_EQ(last->channels[2].limit, 20);    // slot 6 still written
    EXPECT_EQ(trv3d->offset, 5);               // the offset write went through...
    EXPECT_EQ(windows, (QStringList{"FFFFF", "F----"}));  // ...but row 0 needs both
}

// On a client station the rows served by another station are passed over, not failed: the
// station's own writes decide the summary. A device code naming both firmwares gets both
// command sets, 1.7 first.
TEST_F(ProbeWriteRun, RowsOfAnotherStationArePassedOverAndBothFirmwareSetsFollowTheCode) {
    auto* both = static_cast<sim::Trv4tProbe*>(
        udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.0 (v 1.7)")));
    udp->addDevice(std::make_unique<sim::DataCollectionModule>(3));
    const QByteArray ub = Udp().toLatin1();
    // Module 9 is on no line here, and its FILE connection makes the station pass the row over
    // without a request.
    Set(1, {"VASK", 9, "FILE:/mnt/server", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});
    Set(2, {"TRV4T", 2, ub.constData(), true, 11, 22, 33, 120, 60});
    Set(3, {"TRV3D", 9, "FILE:/mnt/server", true, 10, 0, 0, 60, 60, "03"});
    Set(4, {"VASK", 3, ub.constData(), true, 10, 0, 0, 60, 60, "TRV3T  02  00  1 "});
    const auto report = Run();
    EXPECT_EQ(report.text, probewrite::SuccessText());
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(report.failedSlots, QList<int>{});
    EXPECT_EQ(report.passedSlots, (QList<int>{1, 3}));
    // The code request, then the 1.7 command set, then the 2 command set, in that order.
    EXPECT_EQ(CodesTo(udp, 2),
              (QList<QByteArray>{"C", "LWL", "LWL", "LWL", "LWT", "LWT", "T", "LWP", "T"}));
    EXPECT_EQ(both->limits, (std::array<quint16, 3>{11, 22, 33}));
    // The 2 set comes last, so its seconds (120, 60) replace the minutes (2, 1) the 1.7 set wrote.
    EXPECT_EQ(both->periods, (std::array<quint16, 2>{120, 60}));  // the second set's seconds
    // One status window per firmware set.
    EXPECT_EQ(windows, (QStringList{"WWWWW", "WWWWW"}));
}

// Rows with no device of the station's own behind them are passed over, never failed: a
// station of simulated probes (the demonstration station) has nothing to write and says so,
// and beside a row that is written or fails they change neither the success nor the list of
// failed slots.
TEST_F(ProbeWriteRun, PassedOverRowsAreNoFailures) {
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.1"));
    udp->addFault(2, "LWP", sim::SimFault::silence());
    udp->addDevice(std::make_unique<sim::DataCollectionModule>(3));
    s.station->comm.AnswerTimeout = 150;
    const QByteArray ub = Udp().toLatin1();
    // None of these connections names a device of this station's own. Each row is passed over
    // without a request, as the check on address 1 below shows.
    Set(1, {"TRV3D", 1, "RANDOM", true, 10, 0, 0, 60, 60});
    Set(2, {"TRV4T", 1, "RANDOM", true, 1, 2, 3, 60, 60});
    Set(3, {"VASK", 1, "RANDOM", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});
    Set(4, {"VASK", 1, "FILE", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});
    Set(5, {"TRV3D", 1, ":1000", true, 10, 0, 0, 60, 60});
    Set(6, {"VASK", 1, "127.0.0.4:0", true, 10, 0, 0, 60, 60, "TRV3T  01  00  1 "});
    // TRV4T probes whose code names no firmware the station writes: silent at the code
    // request ("?"), a firmware of its own, and one without a port besides.
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(5));
    udp->addFault(5, "C", sim::SimFault::silence());
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(6, "TRV4T v 3.0"));
    // Probe 5 never gives its code, and probe 6 names a firmware with no command set. Both rows
    // are passed over after the code request.
    Set(8, {"TRV4T", 5, ub.constData(), true, 1, 2, 3, 60, 60});
    Set(9, {"TRV4T", 6, ub.constData(), true, 1, 2, 3, 60, 60});
    // This row is passed over too, although a module row with this connection fails in an earlier
    // test.
    Set(10, {"TRV4T", 6, "RS485", true, 1, 2, 3, 60, 60});
    // Slot 7 is missing here because it takes each case's row in turn.
    const QList<int> passed = {1, 2, 3, 4, 5, 6, 8, 9, 10};

    const struct {
        const char* name;
        Row row;  // slot 7
        QString text;
        bool failed;
    } cases[] = {
        {"every row passed over", {"", 0, ""}, probewrite::NothingText(), false},
        {"beside a failed write", {"TRV4T", 2, ub.constData(), true, 1, 2, 3, 60, 60},
         probewrite::FailureText() + QStringLiteral("\nSondy: 7"), true},
        {"beside a written row", {"VASK", 3, ub.constData(), true, 10, 0, 0, 60, 60, "TRV3T  02  00  1 "},
         probewrite::SuccessText(), false},
    };
    // Slot 7 is rewritten for each case and the request log is cleared, so each run is judged on
    // its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set(7, c.row);
        udp->clearRequests();
        const auto report = Run();
        EXPECT_EQ(report.text, c.text);
        EXPECT_EQ(report.failed, c.failed);
        // The passed-over list is the same in every case, so an empty slot 7 shows in neither
        // list.
        EXPECT_EQ(report.failedSlots, c.failed ? QList<int>{7} : QList<int>{});
        EXPECT_EQ(report.passedSlots, passed);
        EXPECT_EQ(report.icon, c.failed ? Prompt::Icon::Exclamation : Prompt::Icon::Information);
        // Nothing went anywhere for the rows passed over (address 1 is theirs alone), and the
        // probes of unknown firmware were only asked for their code.
        EXPECT_EQ(CodesTo(udp, 1), QList<QByteArray>{});
        EXPECT_EQ(CodesTo(udp, 5), QList<QByteArray>{"C"});
        EXPECT_EQ(CodesTo(udp, 6), QList<QByteArray>{"C"});
    }
}

// The demonstration station as it ships: every probe simulated, so nothing to write.
TEST(ProbeWriteDemo, TheDemonstrationStationHasNothingToWrite) {
    CommStation s;
    // The example configuration is copied into a fresh station folder and loaded as the station
    // would load it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo/DIDU.CFG"),
                            QDir(s.Folder()).filePath("DIDU.CFG")));
    // LoadProbeSetup returns an empty string on success.
    ASSERT_EQ(LoadProbeSetup(*s.station), "");
    ASSERT_GT(s.station->probes.ProbeCount, 0);
    ProbeWriteStatus status;
    const auto report = probewrite::WriteParametersIntoProbes(*s.station, status);
    EXPECT_EQ(report.text, probewrite::NothingText());
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(report.failedSlots, QList<int>{});
    // Its rows are passed over, never failed.
    EXPECT_FALSE(report.passedSlots.isEmpty());
}

TEST_F(ProbeWriteRun, NothingToWriteAndFailedSaveSayTheirOwnTexts) {
    // Neither row writes anything: ZI16 is no type the run writes, and the TRV3D is switched off.
    Set(1, {"ZI16", 1, "RS485:3"});
    Set(2, {"TRV3D", 1, "RS485:3", false});
    auto report = Run();
    EXPECT_EQ(report.text, probewrite::NothingText());
    EXPECT_EQ(report.icon, Prompt::Icon::Information);
    EXPECT_FALSE(report.failed);

    // A save that fails writes nothing into the devices.
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.1"));
    Set(2, {"TRV4T", 2, Udp().toLatin1().constData(), true, 1, 2, 3, 60, 60});
    // Putting a directory where DIDU.CFG goes makes saving the configuration fail.
    QFile::remove(QDir(s.Folder()).filePath("DIDU.CFG"));
    ASSERT_TRUE(QDir(s.Folder()).mkdir("DIDU.CFG"));
    report = Run();
    EXPECT_TRUE(report.failed);
    EXPECT_TRUE(report.text.startsWith(QString::fromUtf8("Zápis do CFG souboru - "))) << report.text.toStdString();
    // A failed save is reported with the critical icon. Since no request reached the line, the
    // save comes before any device is asked.
    EXPECT_EQ(report.icon, Prompt::Icon::Critical);
    EXPECT_TRUE(udp->requests().isEmpty());
}

TEST_F(ProbeWriteRun, SlotWhoseValuesCannotBeHeldSendsNothing) {
    udp->addDevice(std::make_unique<sim::Trv4tProbe>(2, "TRV4T v 2.1"));
    udp->addDevice(std::make_unique<sim::DataCollectionModule>(3));
    const QByteArray ub = Udp().toLatin1();
    // 70000 cannot be held as a TRV4T limit.
    Set(1, {"TRV4T", 2, ub.constData(), true, 70000, 2, 3, 60, 60});
    // Channel 17 is beyond a module's sixteen.
    Set(2, {"VASK", 3, ub.constData(), true, 10, 0, 0, 60, 60, "TRV3T  17  00  1 "});
    const auto report = Run();
    EXPECT_EQ(report.failedSlots, (QList<int>{1, 2}));
    // Only the code request goes out: the refusal comes after it and before any write.
    EXPECT_EQ(CodesTo(udp, 2), (QList<QByteArray>{"C"}));
    EXPECT_EQ(CodesTo(udp, 3), (QList<QByteArray>{"C"}));
    // A refused slot never opens a status window.
    EXPECT_TRUE(windows.isEmpty());
}

}  // namespace
