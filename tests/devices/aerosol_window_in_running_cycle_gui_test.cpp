#include "comm/FlowTransducerCommands.h"
#include "comm/ui/frm_Kom.h"
#include "cycle/DeviceAutomation.h"
#include "devices/ProbeSearch.h"
#include "devices/ServiceWindowStation.h"
#include "devices/ui/frm_BYL02.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/GmProbeSim.h"
#include "support/Cp1250Text.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// The monitor's code, read by the cycle's information step while the operator has only the
// probe's state window open: the code is the aerosol window's caption, so the window opens
// with it, and keeps showing it when opened again later.
class AerosolCodeReadByTheCycle : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        line->addDevice(std::make_unique<sim::AerosolMonitor>(kRunningMonitorAddress, cp1250text::Cp(kCode)));
        Probe(kRunningMonitorSlot, "BLY_02", kRunningMonitorAddress, "cps");
        ShowMainWindow();
    }
    static constexpr const char* kCode = "Měřič BYL-02 č. 7";
};

TEST_F(AerosolCodeReadByTheCycle, TheWindowShowsTheCodeReadWhileItWasClosed) {
    const QString code = QString::fromUtf8(kCode);
    st.displays.SelectedProbe = kRunningMonitorSlot;
    main.Item(QStringLiteral("m21d"))->trigger();  // "Zobraz stav sondy": no service window
    ASSERT_EQ(ServiceWindow<frm_BYL02>(), nullptr);

    Tick();
    ASSERT_EQ(Bodies(kRunningMonitorAddress).count("C"), 1);
    EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 2\r\nIP:port :") + Connection() +
                              QStringLiteral("\r\nKód : ") + code + QStringLiteral("\r\n"));
    frm_BYL02* w = ServiceWindow<frm_BYL02>();
    EXPECT_NE(w, nullptr);
    if (w) {
        EXPECT_EQ(w->windowTitle(), code);
        // Closed with its close box and opened again below: the code is still its caption.
        w->parentWidget()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(ServiceWindow<frm_BYL02>(), nullptr);
    }
    OpenServiceWindow(kRunningMonitorSlot);
    w = ServiceWindow<frm_BYL02>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), code);
    EXPECT_EQ(Bodies(kRunningMonitorAddress).count("C"), 1);
}

// A demonstration monitor ("RANDOM") has no port to be asked its code on. Neither the
// cycle's information step nor the window's button sends anything then, and the panes of
// the communication monitor keep the traffic of the slots served before it.
class AerosolMonitorWithoutPort : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        line->addDevice(std::make_unique<sim::Trv3dProbe>(kGmAddress));
        Probe(kGmSlot, "TRV3D", kGmAddress);
        Probe(kMonitorSlot, "BLY_02", 0, "cps").Connection = QStringLiteral("RANDOM");
        ShowMainWindow();
        main.RunCommand(QStringLiteral("frm_Kom"));
        for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
            if (auto* monitor = qobject_cast<frm_Kom*>(sub->widget())) {
                sub->showNormal();
                kom = monitor;
            }
        ASSERT_NE(kom, nullptr);
    }
    QStringList Panes() const { return {kom->txtTerm(0)->toPlainText(), kom->txtTerm(1)->toPlainText()}; }

    static constexpr int kGmSlot = 1;
    static constexpr int kGmAddress = 5;
    static constexpr int kMonitorSlot = 3;
    frm_Kom* kom = nullptr;
};

TEST_F(AerosolMonitorWithoutPort, AskingItsCodeLeavesTheMonitorPanes) {
    // What one cycle shows: the probe's request and answer, and nothing of the monitor.
    Tick();
    const QStringList cycleTraffic = Panes();
    ASSERT_EQ(cycleTraffic, (QStringList{QStringLiteral("A: 5  64 5 0 1 68 74  IP: 127.0.0.2 : %1\n").arg(line->port()),
                                         QStringLiteral("A: 5 D000001230\n")}));

    int clears = 0;
    QObject::connect(&st.comm.monitor, &CommMonitor::panesCleared, [&clears] { ++clears; });
    OpenServiceWindow(kMonitorSlot);
    frm_BYL02* w = ServiceWindow<frm_BYL02>();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* name;
        std::function<void()> ask;
        int clears;
    } roads[] = {
        {"the cycle's information step", [this] { Tick(); }, 1},
        {"the window's button", [w] { QTest::mouseClick(w->Command2[0], Qt::LeftButton); }, 0},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        clears = 0;
        server.clearRequests();
        road.ask();
        EXPECT_EQ(clears, road.clears);
        EXPECT_EQ(Panes(), cycleTraffic);
        EXPECT_EQ(Bodies(kGmAddress).size(), road.clears);
        EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 3\r\nIP:port :RANDOM\r\nKód : \r\n"));
    }
    EXPECT_EQ(st.status.WarningText(), NoServiceProbeText(QStringLiteral("BLY_02")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BYL-02"));
}

}  // namespace
