#include "app/ui/WindowCommands.h"
#include "comm/StationAddressFile.h"
#include "cycle/DataCycle.h"
#include "devices/ui/frm_BYL02.h"
#include "displays/ui/DisplayWindows.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/GmProbeSim.h"
#include "sim/SimServer.h"
#include "support/TempStation.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

// The aerosol window opened from "Servisní okno" while measuring runs, both AUTO boxes
// ticked, for a minute of running cycles: its reads and the cycle's requests take turns.
namespace {

constexpr int kGmAddress = 5;
constexpr int kMonitorAddress = 6;
constexpr int kIdleAddress = 9;  // a device on the same line that no slot names
constexpr int kGmSlot = 1;
constexpr int kMonitorSlot = 3;
constexpr int kPeriod = 2;

// Wall time as the test's driver last set it (the main tick and the cycle see one time
// per tick); a real monotonic clock, so waits end.
class DrivenClock final : public Clock {
public:
    DrivenClock() { started_.start(); }
    QDateTime Now() const override { return now; }
    qint64 MonotonicMs() const override { return started_.elapsed(); }
    QDateTime now = QDateTime::currentDateTime();

private:
    QElapsedTimer started_;
};

struct Arrival {
    int address;
    QByteArray body;
};

TEST(AerosolWindowWithCycles, AMinuteOfCyclesWithBothAutoReads) {
    TempStation temp;
    DrivenClock clock;
    temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
    QDir(temp.dir.path()).mkdir(QStringLiteral("DATABASE"));
    Station st(temp.dir.path(), clock, temp.prompt);
    stationaddress::LoadOrCreate(st);
    st.comm.AnswerTimeout = 300.0f;
    st.cycle.DataPeriod = kPeriod;
    st.AccessLevel = 1;

    sim::SimServer server;
    sim::SimUdpLine* line = server.addUdpLine(QStringLiteral("127.0.0.2"));
    line->addDevice(std::make_unique<sim::Trv3dProbe>(kGmAddress));
    auto* monitor = static_cast<sim::AerosolMonitor*>(
        line->addDevice(std::make_unique<sim::AerosolMonitor>(kMonitorAddress)));
    line->addDevice(std::make_unique<sim::AerosolMonitor>(kIdleAddress));
    // Answers that take their time, so ticks of either side arrive while the other waits.
    for (const char* code : {"n", "S"}) line->addFault(kMonitorAddress, code, sim::SimFault::late(120));
    for (int c = 0; c < 100; ++c) monitor->spectra[0][size_t(c)] = quint16(100 + c);
    QList<Arrival> arrivals;
    QObject::connect(line, &sim::SimLine::requestArrived, [&](const sim::SimRequest& r) {
        arrivals.append({r.destination, r.body});
    });

    const QString connection = QStringLiteral("127.0.0.2:%1").arg(line->port());
    for (const auto& [slot, type, address] :
         {std::tuple{kGmSlot, "TRV3D", kGmAddress}, std::tuple{kMonitorSlot, "BLY_02", kMonitorAddress}}) {
        ProbeRecord& p = st.probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Address = qint16(address);
        p.Connection = connection;
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("nSv/h");
        p.RangeMax = 100000;
        p.Alarm1 = 50000;
        p.Alarm2 = 60000;
        p.Alarm3 = 70000;
        p.EmailSignal = QStringLiteral("Ne / Ne");
        p.NormalPeriod = 3600;
        p.AlarmPeriod = 3600;
    }

    // The cycle, watched: what each run covers and whether a probe failed meanwhile. Every
    // due second the main tick takes up is stamped into CycleTime, run or counted; a second
    // the timer misses altogether is neither, by design.
    int cycles = 0;
    qint64 covered = 0;
    std::set<QDateTime> takenUp;
    int worstFailures = 0;
    MDI_hlavni window(st, [&](int firstCycle) {
        ++cycles;
        covered += st.cycle.ElapsedPeriods;
        takenUp.insert(st.cycle.CycleTime);
        RunDataCycle(st, firstCycle);
        for (int slot : {kGmSlot, kMonitorSlot}) {
            worstFailures = std::max(worstFailures, st.cycle.FailureCount[size_t(slot)]);
            EXPECT_NE(st.cycle.StatusOf(slot), QChar(probestatus::Failure)) << slot;
        }
    });
    window.resize(1400, 700);
    window.show();
    RegisterWindowCommands(window, st);

    st.displays.SelectedProbe = kMonitorSlot;
    window.Item("m22d")->trigger();  // "Servisní okno", the cycle running
    frm_BYL02* aerosol = nullptr;
    for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
        if (auto* f = qobject_cast<frm_BYL02*>(w->widget())) aerosol = f;
    ASSERT_NE(aerosol, nullptr);
    QTest::mouseClick(aerosol->Check1, Qt::LeftButton);
    QTest::mouseClick(aerosol->Check2, Qt::LeftButton);

    // The main timer, driven more often than once a second so that no second is missed;
    // the tick itself handles each second once.
    qint64 dueSeconds = 0;
    QDateTime lastSecond;
    QTimer driver;
    driver.setInterval(200);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        clock.now = now;
        const QDateTime second = now.addMSecs(-now.time().msec());
        if (second != lastSecond && now.time().second() % kPeriod == 0) ++dueSeconds;
        lastSecond = second;
        window.LongTimer1().FireTimer();
        // A skipped second returns from the tick at once: its stamp is still there.
        if (st.cycle.CycleTime.isValid()) takenUp.insert(st.cycle.CycleTime);
    });
    driver.start();
    QElapsedTimer minute;
    minute.start();
    while (minute.elapsed() < 60'000) QTest::qWait(50);
    driver.stop();
    // Let a cycle or a read that is still waiting finish.
    QTest::qWait(1000);

    EXPECT_TRUE(aerosol->Check1->isChecked());
    EXPECT_TRUE(aerosol->Check2->isChecked());
    // Every due second the tick took up either ran a cycle or was counted for the next one.
    EXPECT_EQ(covered + st.cycle.ElapsedPeriods - 1, qint64(takenUp.size()));
    EXPECT_GE(qint64(takenUp.size()), dueSeconds - 3) << "of " << dueSeconds << " due seconds";
    EXPECT_GE(cycles, int(dueSeconds / 3)) << "cycles ran: " << cycles << " of " << dueSeconds;
    EXPECT_EQ(worstFailures, 0);

    int left = 0, right = 0;
    for (const Arrival& a : arrivals) {
        EXPECT_NE(a.address, kIdleAddress) << a.body.toStdString();
        if (a.body.startsWith('S')) {
            EXPECT_EQ(a.address, kMonitorAddress);
            left += a.body == "SL";
            right += a.body == "SP";
        }
    }
    // At most one read per 1.5 s and side; at least a good part of them went out.
    EXPECT_LE(left, 41);
    EXPECT_LE(right, 41);
    EXPECT_GE(left, 10);
    EXPECT_GE(right, 10);
}

}  // namespace
