#include "comm/FlowTransducerCommands.h"
#include "cycle/DeviceAutomation.h"
#include "devices/ServiceWindowStation.h"
#include "devices/ui/frm_BYL02.h"
#include "sim/AerosolMonitorSim.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The aerosol window opened with "Servisní okno" while the cycle runs and drives the monitor
// around the stack-flow alarm: the operator's buttons wait until the cycle is over.
namespace {

using namespace infotest;

constexpr int kRunningGelmaSlot = 1;
constexpr int kRunningMonitorSlot = 2;
constexpr int kRunningMonitorAddress = 6;

class AerosolWindowInRunningCycle : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        monitor = static_cast<sim::AerosolMonitor*>(
            line->addDevice(std::make_unique<sim::AerosolMonitor>(kRunningMonitorAddress)));
        // A demonstration flow transducer (1..101) over its limit: the flow alarm begins in
        // the first cycle.
        ProbeRecord& gelma = Probe(kRunningGelmaSlot, "GELMA", 0, "m3/h");
        gelma.Connection = QStringLiteral("RANDOM");
        gelma.Alarm1 = 0.5f;
        st.comm.Replies<FlowTransducerReplies>().StackFlow = 2000;
        Probe(kRunningMonitorSlot, "BLY_02", kRunningMonitorAddress, "cps").Name = QStringLiteral("BETA_A komín");
        ShowMainWindow();
    }
    sim::AerosolMonitor* monitor = nullptr;
};

// "Průtok" clicked in the pause after the cycle pressed the tape, before it sends the alarm
// flow: refused in the banner, the monitor gets the cycle's flow. Between cycles it goes out.
TEST_F(AerosolWindowInRunningCycle, ClickBetweenTheCyclesCommandsIsRefused) {
    OpenServiceWindow(kRunningMonitorSlot);
    frm_BYL02* w = ServiceWindow<frm_BYL02>();
    ASSERT_NE(w, nullptr);
    w->Text1[0]->selectAll();
    QTest::keyClicks(w->Text1[0], QStringLiteral("200"));
    bool clicked = false;
    QObject::connect(line, &sim::SimLine::requestArrived, w, [&](const sim::SimRequest& r) {
        if (r.address != kRunningMonitorAddress || r.code != "sp") return;
        QTimer::singleShot(100, w, [&] {
            QTest::mouseClick(w->Command2[2], Qt::LeftButton);
            clicked = true;
        });
    });
    Tick();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(monitor->commands, (QList<QByteArray>{"x", "sp", "d", "M"}));
    EXPECT_EQ(monitor->flowSetpoint,
              AlarmFlowSetpoint(st.comm.Replies<FlowTransducerReplies>().StackFlow));
    EXPECT_NE(monitor->flowSetpoint, 200);
    EXPECT_EQ(st.status.WarningText(), QStringLiteral("BYL-02: probíhá měřicí cyklus, příkaz nebyl proveden."));

    QTest::mouseClick(w->Command2[2], Qt::LeftButton);
    EXPECT_EQ(monitor->flowSetpoint, 200);
}

}  // namespace
