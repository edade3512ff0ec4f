#include "devices/ServiceWindowStation.h"
#include "devices/ui/frm_BYL02.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/GmProbeSim.h"
#include "support/PatientWait.h"
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <tuple>

// The aerosol window opened from "Servisní okno" while measuring runs, both AUTO boxes
// ticked, through running cycles: its reads and the cycle's requests take turns. The
// station's clock moves one second a step; the AUTO ticks come where the test puts them:
// while a cycle waits for the monitor, and while a read of the window waits.
namespace {

using namespace infotest;

constexpr int kGmAddress = 5;
constexpr int kMonitorAddress = 6;
constexpr int kIdleAddress = 9;  // a device on the same line that no slot names
constexpr int kGmSlot = 1;
constexpr int kMonitorSlot = 3;
constexpr int kPeriod = 2;

struct Arrival {
    int address;
    QByteArray body;
    bool operator==(const Arrival&) const = default;
    bool operator<(const Arrival& o) const { return std::tie(address, body) < std::tie(o.address, o.body); }
};

void PrintTo(const Arrival& a, std::ostream* os) { *os << a.address << ":" << a.body.toStdString(); }

class AerosolWindowWithCycles : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("DATABASE"));
        st.cycle.DataPeriod = kPeriod;
        line->addDevice(std::make_unique<sim::Trv3dProbe>(kGmAddress));
        auto* monitor = static_cast<sim::AerosolMonitor*>(
            line->addDevice(std::make_unique<sim::AerosolMonitor>(kMonitorAddress)));
        line->addDevice(std::make_unique<sim::AerosolMonitor>(kIdleAddress));
        // Answers that take their time, so that a tick can come while one waits.
        for (const char* code : {"n", "S"}) line->addFault(kMonitorAddress, code, sim::SimFault::late(120));
        for (int c = 0; c < 100; ++c) monitor->spectra[0][size_t(c)] = quint16(100 + c);
        for (const auto& [slot, type, address] :
             {std::tuple{kGmSlot, "TRV3D", kGmAddress}, std::tuple{kMonitorSlot, "BLY_02", kMonitorAddress}}) {
            ProbeRecord& p = Probe(slot, type, address, "nSv/h");
            p.Alarm1 = 50000;
            p.Alarm2 = 60000;
            p.Alarm3 = 70000;
            p.EmailSignal = QStringLiteral("Ne / Ne");
        }
        QObject::connect(line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            arrivals.append({r.destination, r.body});
            if (onArrival) onArrival(r);
        });
        ShowMainWindow();
        OpenServiceWindow(kMonitorSlot);
        window = ServiceWindow<frm_BYL02>();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->Check1, Qt::LeftButton);
        QTest::mouseClick(window->Check2, Qt::LeftButton);
        // The AUTO timers' own ticks would come at moments of the wall clock: they are put
        // beyond the test's end, and the test ticks them itself.
        for (int side : {AerosolMonitorWindow::Left, AerosolMonitorWindow::Right})
            const_cast<QTimer&>(Model().AutoTimer(side)).setInterval(24 * 3600 * 1000);
    }

    AerosolMonitorWindow& Model() { return window->Model(); }

    // One second of the station's clock and its main tick, the cycle watched.
    void Second() {
        clock.Set(clock.Now().addSecs(1));
        if (clock.Now().time().second() % kPeriod == 0) ++dueSeconds;
        watchedTick.Tick();
    }
    // Once, when the first request of the body reaches the address: `then` right after, in
    // the wait of the transaction that sent it.
    void WhenArrives(int address, const QByteArray& body, std::function<void()> then) {
        onArrival = [this, address, body, then](const sim::SimRequest& r) {
            if (r.destination != address || r.body != body) return;
            QTimer::singleShot(0, window, then);
            onArrival = nullptr;  // the last statement: this lambda goes with it
        };
    }
    // Every request since the `from`th, once `reads` spectrum reads of the window are among
    // them and the last one is over.
    QList<Arrival> ArrivalsWithReads(qsizetype from, int reads) {
        const auto readCount = [&] {
            return std::count_if(arrivals.begin() + from, arrivals.end(),
                                 [](const Arrival& a) { return a.body.startsWith('S'); });
        };
        EXPECT_TRUE(RunEventsPatiently([&] { return readCount() >= reads && !Model().Busy(); }));
        return arrivals.mid(from);
    }

    frm_BYL02* window = nullptr;
    QList<Arrival> arrivals;
    std::function<void(const sim::SimRequest&)> onArrival;
    int dueSeconds = 0;
    int cycles = 0;
    qint64 covered = 0;
    int worstFailures = 0;
    MainTick watchedTick{st, [this](int first) {
                             ++cycles;
                             covered += st.cycle.ElapsedPeriods;
                             RunDataCycle(st, first);
                             for (int slot : {kGmSlot, kMonitorSlot}) {
                                 worstFailures = std::max(worstFailures, st.cycle.FailureCount[size_t(slot)]);
                                 EXPECT_NE(st.cycle.StatusOf(slot), QChar(probestatus::Failure)) << slot;
                             }
                         },
                         [] {}};
};

TEST_F(AerosolWindowWithCycles, CyclesAndBothAutoReadsTakeTurns) {
    const Arrival left{kMonitorAddress, "SL"}, right{kMonitorAddress, "SP"};
    const Arrival cycleGm{kGmAddress, "D"}, cycleMonitor{kMonitorAddress, "n"};

    // 14:37:52, the first cycle. While it waits for the monitor's data, the left side ticks
    // twice and the right once: the reads wait for the cycle's end, one per side.
    Second();
    WhenArrives(kMonitorAddress, "n", [this] {
        Model().AutoTick(AerosolMonitorWindow::Left);
        Model().AutoTick(AerosolMonitorWindow::Left);
        Model().AutoTick(AerosolMonitorWindow::Right);
    });
    Second();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(arrivals, (QList<Arrival>{cycleGm, cycleMonitor, {kMonitorAddress, "C"}}));
    QList<Arrival> reads = ArrivalsWithReads(3, 2);
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ(reads, (QList<Arrival>{left, right}));

    // 14:37:53: a left read; while it waits the right side ticks and the due second 54
    // comes. The right read follows the left one; the second is counted for the next cycle.
    arrivals.clear();
    Second();
    WhenArrives(kMonitorAddress, "SL", [this] {
        Model().AutoTick(AerosolMonitorWindow::Right);
        Second();
    });
    Model().AutoTick(AerosolMonitorWindow::Left);
    EXPECT_EQ(ArrivalsWithReads(0, 2), (QList<Arrival>{left, right}));
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 2);

    // 14:37:56 covers both periods; 14:37:58 is a cycle of its own.
    arrivals.clear();
    for (int i = 0; i < 4; ++i) Second();
    EXPECT_EQ(arrivals, (QList<Arrival>{cycleGm, cycleMonitor, cycleGm, cycleMonitor}));

    EXPECT_TRUE(window->Check1->isChecked());
    EXPECT_TRUE(window->Check2->isChecked());
    // Every due second either ran a cycle or was counted for the next one.
    EXPECT_EQ(dueSeconds, 4);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(covered, 4);
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);
    EXPECT_EQ(worstFailures, 0);
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

}  // namespace
