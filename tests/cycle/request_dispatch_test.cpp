#include "cycle/DataCycle.h"
#include "displays/BarRow.h"
#include "shell/Station.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/GmProbeSim.h"
#include "sim/ModuleInterfaceSim.h"
#include "sim/SimServer.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The cycle's requests by probe type against simulated devices on a loopback UDP line.
namespace {

class RunningClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)); }
    qint64 MonotonicMs() const override { return running.elapsed(); }
    QElapsedTimer running = [] { QElapsedTimer t; t.start(); return t; }();
};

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
    RunningClock clock;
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

TEST_F(RequestDispatchTest, InterfaceInputChosenByTheConfiguration) {
    auto* module = static_cast<sim::ModuleInterface*>(
        line->addDevice(std::make_unique<sim::ModuleInterface>(3, 2)));
    module->readings = {111, 222, 0, 0, 0, 0, 0, 0};
    ProbeRecord& second = Probe(1, "QN_ELB2", 3);
    second.Configuration = QString(15, QLatin1Char(' ')) + QStringLiteral("02");
    Cycle();
    ASSERT_EQ(RequestsTo(3), 1);
    EXPECT_TRUE(Bodies(3).first().contains("2")) << Bodies(3).first().toHex().toStdString();
    EXPECT_EQ(station.cycle.AccumulatedCycles[1], 1);
}

}  // namespace
