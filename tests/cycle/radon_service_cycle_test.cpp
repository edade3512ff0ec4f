#include "comm/FamilyHarness.h"
#include "cycle/DataCycle.h"
#include "devices/RadonWindow.h"
#include "displays/InfoWindow.h"
#include "shell/MainTick.h"
#include "sim/RadonProbeSim.h"
#include <QDir>

// The radon probe's service through the station's own scheduler: the main tick runs the
// cycle, the cycle's turn of the probe serves the information and service windows.
using namespace familytest;

namespace {

constexpr int kAddress = 7;
constexpr int kServiceSlot = 3;

class RadonServiceCycle : public ::testing::Test {
protected:
    RadonServiceCycle() {
        QDir(s.temp.dir.path()).mkdir(QStringLiteral("DATABASE"));
        probe = static_cast<sim::RadonProbe*>(s.line->addDevice(std::make_unique<sim::RadonProbe>(kAddress)));
        ProbeRecord& p = st().probes[kServiceSlot];
        p.Type = QStringLiteral("KORVIN");
        p.Address = kAddress;
        p.Active = true;
        p.Name = QStringLiteral("Radon sklep");
        p.Unit = QStringLiteral("Bq/m3");
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        p.RangeMax = 10000;
        p.Alarm1 = 1000;
        p.Alarm2 = 2000;
        p.Alarm3 = 3000;
        p.EmailSignal = QStringLiteral("Ne / Ne");
        p.NormalPeriod = p.AlarmPeriod = 3600;
        st().probes.ProbeSlotCount = 8;
        st().cycle.DataPeriod = 10;
        st().AccessLevel = 1;
        // What the main window does for "Servisní okno" and "&Servis" of a radon probe.
        st().displays.ReopenWindow = [this](const QString& name) {
            if (name == QLatin1String("frm_radon")) radon::OpenWindow(st());
        };
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            if (r.address == kAddress) codes << r.code;
        });
    }
    Station& st() { return *s.station; }
    // One due second of the main tick, ten seconds after the last.
    QList<QByteArray> Tick() {
        codes.clear();
        second += 10;
        s.clock.Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0).addSecs(second)));
        tick.Tick();
        return codes;
    }
    void OpenServiceWindow() {
        st().displays.SelectedProbe = kServiceSlot;
        info::OpenInfoWindow(st(), info::Command::ServiceWindow);
    }

    FamilyStation s;
    sim::RadonProbe* probe = nullptr;
    MainTick tick{*s.station, [this](int first) { RunDataCycle(st(), first); }, nullptr};
    int second = 0;
    QList<QByteArray> codes;
};

TEST_F(RadonServiceCycle, OpenWindowsAddTheRadonExchangesToTheProbesTurn) {
    EXPECT_EQ(Tick(), QList<QByteArray>({"N"}));  // the cycle's own reading only
    OpenServiceWindow();
    ASSERT_TRUE(st().devices.Radon.Open);
    EXPECT_EQ(Tick(), QList<QByteArray>({"N", "C", "LRV", "LRP", "N"}));
    EXPECT_EQ(st().devices.Radon.Boxes[RadonWindowModel::Window3], "120");
    EXPECT_TRUE(st().displays.Info.Text1.startsWith("Popis : Radon sklep\r\n"));
    EXPECT_TRUE(st().displays.Info.Command1Enabled);

    probe->records.resize(3);
    Tick();
    radon::PressRequest(st(), radon::ReadRecords);
    EXPECT_EQ(Tick(), QList<QByteArray>({"N", "C", "LRV", "LRP", "N", "Z", "Z", "Z"}));
    EXPECT_EQ(st().devices.Radon.Grid1.Rows(), 4);

    // "Zavřít": both windows go, the probe's turn is its own reading again.
    radon::PressClose(st());
    EXPECT_EQ(Tick(), QList<QByteArray>({"N"}));
}

// Paused, nothing is served and the buttons wait; Esc lets the cycle run again.
TEST_F(RadonServiceCycle, PausedCycleServesNothingUntilEsc) {
    OpenServiceWindow();
    st().cycle.CyclePaused = true;
    EXPECT_TRUE(Tick().isEmpty());
    EXPECT_FALSE(st().devices.Radon.RequestButtonsEnabled);
    EXPECT_EQ(st().devices.Radon.Boxes[RadonWindowModel::Typ], "?");
    radon::PressEscape(st());
    EXPECT_FALSE(st().cycle.CyclePaused);
    EXPECT_EQ(Tick(), QList<QByteArray>({"N"}));
}

}  // namespace
