#include "comm/AerosolMonitorCommands.h"
#include "comm/FamilyHarness.h"
#include "comm/FilterTapeChange.h"
#include "comm/FlowTransducerCommands.h"
#include "sim/AerosolMonitorSim.h"

using namespace familytest;

namespace {

constexpr int kMonitorAddress = 6;
constexpr int kMonitorSlot = 3;

class FilterTapeChange : public ::testing::Test {
protected:
    FilterTapeChange() {
        monitor = static_cast<sim::AerosolMonitor*>(
            s.line->addDevice(std::make_unique<sim::AerosolMonitor>(kMonitorAddress)));
        ProbeTable& probes = s.station->probes;
        probes[1].Type = QStringLiteral("TRV3D");
        probes[1].Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        // A monitor without a port in its connection text is not the one served.
        probes[2].Type = QStringLiteral("BLY_02");
        probes[2].Connection = QStringLiteral("RANDOM");
        ProbeRecord& bly = probes[kMonitorSlot];
        bly.Type = QStringLiteral("BLY_02");
        bly.Address = kMonitorAddress;
        bly.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        bly.NormalPeriod = 600;
        StackFlow() = 1000;
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest&) {
            pausedAtEveryRequest = pausedAtEveryRequest && s.station->cycle.CyclePaused;
        });
    }
    float& StackFlow() { return s.replies<FlowTransducerReplies>().StackFlow; }
    void FailEvery(const QByteArray& code) { s.line->addFault(kMonitorAddress, code, sim::SimFault::badChecksum()); }

    FamilyStation s;
    sim::AerosolMonitor* monitor = nullptr;
    bool pausedAtEveryRequest = true;
};

}  // namespace

// Stop, release, shift, press, flow from the stack, start for the slot's normal period; the
// data cycle paused throughout and given back afterwards.
TEST_F(FilterTapeChange, MovesTheTapeAndRestartsTheMeasurement) {
    const comm::TapeChangeReport report = comm::ShiftFilterTape(*s.station);
    EXPECT_TRUE(report.Completed());
    EXPECT_EQ(report.Slot, kMonitorSlot);
    EXPECT_EQ(s.station->cycle.CurrentProbe, kMonitorSlot);
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "s", "P", "sp", "d", "M"}));
    EXPECT_EQ(monitor->tapePosition, 1);
    EXPECT_EQ(monitor->tapeShiftedWhilePressed, 0);
    EXPECT_TRUE(monitor->tapePressed);
    EXPECT_EQ(monitor->flowSetpoint, 10);  // 1000 x 0.06 - 50
    EXPECT_EQ(monitor->measuringTime, 600);
    EXPECT_TRUE(monitor->measuring);
    EXPECT_TRUE(pausedAtEveryRequest);
    EXPECT_FALSE(s.station->cycle.CyclePaused);
    EXPECT_FALSE(s.station->status.WarningVisible());
}

TEST_F(FilterTapeChange, SetPointFollowsTheStackFlowWithinItsRange) {
    const struct {
        float stackFlow;
        int setpoint;
    } cases[] = {{1000, 10}, {500, 0}, {6000, 250}, {1025, 12}, {-300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stackFlow);
        StackFlow() = c.stackFlow;
        comm::ShiftFilterTape(*s.station);
        EXPECT_EQ(monitor->flowSetpoint, c.setpoint);
    }
}

// Each mechanical step is answered before the next is sent; at the first one without a good
// answer the sequence stops, and the banner says which step it was.
TEST_F(FilterTapeChange, StopsAtTheFirstMechanicalStepWithoutAGoodAnswer) {
    const struct {
        QByteArray device;  // the request's letters, as the monitor sees them
        QByteArray code;
        const char* status;
        QList<QByteArray> sent;
    } cases[] = {
        {"x", "X_BLY02", "Stop měření", {"x"}},
        {"s", "UvoP_BLY02", "Uvolnit pásku", {"x", "s"}},
        {"P", "P_BLY02", "Posun pásky", {"x", "s", "P"}},
        {"sp", "PriP_BLY02", "Přitlačit pásku", {"x", "s", "P", "sp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        monitor->commands.clear();
        s.line->clearFaults();
        FailEvery(c.device);
        const comm::TapeChangeReport report = comm::ShiftFilterTape(*s.station);
        EXPECT_FALSE(report.Completed());
        EXPECT_EQ(report.StoppedAt, c.code);
        EXPECT_EQ(report.Unanswered, QList<QByteArray>{c.code});
        EXPECT_EQ(monitor->commands, c.sent);
        EXPECT_EQ(s.station->status.WarningText(),
                  QStringLiteral("Výměna pásky BLY02 zastavena: %1 - bez odpovědi !")
                      .arg(QString::fromUtf8(c.status)));
        EXPECT_FALSE(s.station->cycle.CyclePaused);
    }
}

// The flow and the start follow once the tape has moved, each whether or not the other
// was answered; a step without an answer is named in the banner.
TEST_F(FilterTapeChange, FlowAndStartAreSentAfterTheMechanics) {
    FailEvery("d");
    comm::TapeChangeReport report = comm::ShiftFilterTape(*s.station);
    EXPECT_TRUE(report.StoppedAt.isEmpty());
    EXPECT_EQ(report.Unanswered, QList<QByteArray>{"F_BLY02"});
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "s", "P", "sp", "d", "M"}));
    EXPECT_EQ(s.station->status.WarningText(), QStringLiteral("Výměna pásky BLY02: Průtok v BYL02. - bez odpovědi !"));

    s.line->clearFaults();
    FailEvery("M");
    report = comm::ShiftFilterTape(*s.station);
    EXPECT_EQ(report.Unanswered, QList<QByteArray>{"R_BLY02"});
    EXPECT_EQ(s.station->status.WarningText(), QStringLiteral("Výměna pásky BLY02: Start měření. - bez odpovědi !"));
}

TEST_F(FilterTapeChange, NoMonitorWithAPortSendsNothing) {
    s.station->probes[kMonitorSlot].Connection = QStringLiteral("RANDOM");
    s.station->cycle.CyclePaused = true;
    const comm::TapeChangeReport report = comm::ShiftFilterTape(*s.station);
    EXPECT_EQ(report.Slot, 0);
    EXPECT_FALSE(report.Completed());
    EXPECT_EQ(s.station->cycle.CurrentProbe, s.station->probes.ProbeSlotCount + 1);
    EXPECT_TRUE(s.station->cycle.CyclePaused);
    s.server.waitForRequests(1, 50);
    EXPECT_TRUE(s.server.requests().isEmpty());
}

// A measuring time the monitor cannot take stops nothing mechanical, but is reported.
TEST_F(FilterTapeChange, NormalPeriodThatCannotBeSentIsReported) {
    s.station->probes[kMonitorSlot].NormalPeriod = -1;
    const comm::TapeChangeReport report = comm::ShiftFilterTape(*s.station);
    EXPECT_EQ(report.Unanswered, QList<QByteArray>{"R_BLY02"});
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "s", "P", "sp", "d"}));
}
