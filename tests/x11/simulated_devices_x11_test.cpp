#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/TestUsers.h"
#include "support/x11/StationOnX.h"
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A station measuring simulated devices over UDP and a serial line, on an X display as an
// operator sees it: the bar graph, a probe's information and service windows, the device
// service windows of "&Příkazy"; then some devices fall silent or answer garbage, and the
// silent probes' rows and windows are looked at again. The station runs as root and as an
// ordinary user, who is given the serial line's terminal as a station's user is given its
// ports. Every picture goes to build/screens/simwalk-<what>-<user>.png for a person to look at.
namespace simwalk {

using namespace e2e;

// Limits of the time the test's processes rest (PatientWait): a busy machine never counts.
constexpr int ShowLimitMs = 30000;
// The smallest child window changes some 1.6 % of the main window's picture.
constexpr double ChildWindowShare = 0.005;
// One cycle a second; a silent probe is given up after seven failed answers.
constexpr int CycleLimitMs = 20000;

// Slot 1 is the probe the "Data" pop-up reaches first and, with the radon probe, the one made
// silent; slot 2 is a probe of the same kind that keeps answering, with other values, so that
// its values could be mistaken for slot 1's.
const char* const Devices =
    "device net 11 trv4t\nset net 11 count=500 measuringtime=10 records=3\n"
    "device net 12 trv4t\nset net 12 count=900 measuringtime=10 records=7\n"
    "device net 13 korvin\nset net 13 activity=55 temperature=21 humidity=45\n"
    "device net 20 bly02\n"
    "device net 15 gelma\nset net 15 pressure=100\n"
    "device net 16 teza10\nset net 16 flow=500\n"
    "device bus 5 vask\nset bus 5 value1=50\n"
    "device bus 18 trv3d\nset bus 18 doserate=80\n";
// Devices that fail from a moment on, by slot: silent, answering garbage, answering with a bad
// checksum. Their values are given up; the others measure on.
const struct {
    int slot;
    const char* fault;
} Failing[] = {
    {1, "fault net 11 * silence"},
    {3, "fault net 13 * silence"},
    {4, "fault net 20 * badsum"},
    {6, "fault net 16 * garbage replace \"#zz\\r\""},
};
const int Measuring[] = {2, 5, 7, 8};

// Bar-graph rows stand this far apart.
constexpr int RowPitch = 47;

QMap<int, Row> Probes(const QByteArray& net) {
    const QByteArray bus = "RS485:3";
    QMap<int, Row> rows;
    rows[1] = Row{.type = "TRV4T", .address = "11", .unit = "imp/s", .name = "GM tichy", .connection = net};
    rows[2] = Row{.type = "TRV4T", .address = "12", .unit = "imp/s", .name = "GM druhy", .connection = net};
    rows[3] = Row{.type = "KORVIN", .address = "13", .unit = "Bq/m3", .name = "Radon", .connection = net};
    rows[4] = Row{.type = "BLY_02", .address = "20", .unit = "Bq/m3", .name = "BETA_A aerosol", .connection = net};
    rows[5] = Row{.type = "GELMA", .address = "15", .unit = "m3/h", .name = "Komin", .connection = net};
    rows[6] = Row{.type = "TEZA_10", .address = "16", .unit = "m3/h", .name = "Odber", .connection = net};
    rows[7] = Row{.type = "VASK", .address = "5", .name = "VASK gama", .configuration = "TRV3D  01", .connection = bus};
    rows[8] = Row{.type = "TRV3D", .address = "18", .name = "Gama linka", .connection = bus};
    for (Row& row : rows) {
        row.alarm1 = "100000", row.alarm2 = "200000", row.alarm3 = "300000", row.rangeMax = "10000000";
        row.normalPeriod = "60", row.alarmPeriod = "60";
    }
    return rows;
}

class SimulatedDevicesOnX : public StationOnX {
protected:
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        ReportChildWindows(*station);
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(station->Prepare()) << station->Problem().toStdString();
        const QString script = work.filePath(QStringLiteral("devices.sim"));
        WriteAll(script, "udp net 127.0.0.2 0\npty bus COM3 " + station->File(QString()).toUtf8() + "\n" + Devices);
        devices = std::make_unique<Simulator>(script);
        const int port = devices->WaitReady(QStringLiteral("net"));
        ASSERT_GT(port, 0) << devices->Output().toStdString();
        ASSERT_TRUE(devices->GiveSerialLineTo(QStringLiteral("bus"), GetParam().uid))
            << "COM3's terminal could not be given to " << GetParam().name.toStdString() << ": "
            << devices->Output().toStdString();
        // Any free local port: the walks of both users run at once, and a station that finds
        // its port taken (as each rebinds after a silent device) rightly measures nothing there.
        WriteAll(station->File(QStringLiteral("IP_adresa_S.ini")), "127.0.0.1\r\n0\r\n");
        WriteAll(station->File(QStringLiteral("DIDU.CFG")),
                 ProbeConfig(Probes("127.0.0.2:" + QByteArray::number(port)), 300, 1));
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
        ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
        const auto shown = WaitForChildren(
            *station, [](const ShownChildren& now) { return now.Find(QStringLiteral("frm_Bargraf")).has_value(); });
        ASSERT_TRUE(shown.has_value()) << "no bar graph";
        startBarGraph = shown->Find(QStringLiteral("frm_Bargraf"))->place;
    }
    // The status character of the slot in the published current data, once it is `status`.
    bool WaitForStatus(int slot, QChar status) const {
        return WaitPatiently(
            [&] {
                const auto published = ParsePublished(ReadAll(station->File(QStringLiteral("DIDU.AKT"))));
                return published && published->status.at(slot - 1) == status;
            },
            CycleLimitMs, {}, 100);
    }
    std::string Alive() { return station->Process().Errors().toStdString(); }
    void Save(const QString& what) const {
        EXPECT_TRUE(station->Desktop().SaveScreen(PictureName(QStringLiteral("simwalk-") + what)));
    }
    // The menu item shows a child window in the main window, pictured.
    void ShowChild(const MenuPlace& place, const QString& picture) {
        const XDesktop& desktop = station->Desktop();
        const QImage before = desktop.Capture(station->MainWindow());
        ASSERT_NE(station->Choose(place), 0u);
        EXPECT_FALSE(desktop.WaitForChange(station->MainWindow(), before, ChildWindowShare, ShowLimitMs).isNull())
            << "the main window shows nothing new";
        Save(picture);
    }
    void PutAwayChild(const QString& name) {
        EXPECT_TRUE(station->Desktop().Keys(station->MainWindow(), {QStringLiteral("ctrl+w")}));
        EXPECT_TRUE(WaitForChildren(*station, [&](const ShownChildren& now) { return !now.Find(name); }).has_value())
            << name.toStdString() << " stays open";
    }
    // Probe 1's information window, pictured once a cycle has written into it, and closed.
    // The window is pictured once two cycles have passed: the probe's turn has written it.
    void LookAtProbeOneInformation(const QString& picture) {
        const XDesktop& desktop = station->Desktop();
        const QImage screenBefore = desktop.CaptureScreen();
        ASSERT_NE(station->Choose(PopUpOfRow(menu::ProbeOneState, 1)), 0u);
        const XWindow shown = desktop.WaitForWindow(QRegularExpression(QStringLiteral("Stav : .*")), ShowLimitMs);
        ASSERT_NE(shown, 0u) << "no information window";
        EXPECT_FALSE(desktop.WaitUntilDrawn(shown, screenBefore, ShowLimitMs).isNull()) << "not drawn";
        EXPECT_TRUE(WaitForCycles(2));
        Save(picture);
        EXPECT_TRUE(desktop.RequestClose(shown));
        EXPECT_TRUE(desktop.WaitUntilGone(shown, ShowLimitMs)) << "the information window stays open";
    }
    // "Servisní okno" over the row: the information window and the probe's service window in
    // the main window, pictured, then both put away.
    void LookAtService(int row, const QString& window, const QString& picture) {
        SCOPED_TRACE(picture.toStdString());
        const XDesktop& desktop = station->Desktop();
        ASSERT_NE(station->Choose(PopUpOfRow(menu::ProbeOneService, row)), 0u);
        EXPECT_TRUE(WaitForChildren(*station, [&](const ShownChildren& now) { return now.Find(window).has_value(); },
                                    ShowLimitMs)
                        .has_value())
            << "no " << window.toStdString();
        const XWindow info = desktop.WaitForWindow(QRegularExpression(QStringLiteral("Stav : .*")), ShowLimitMs);
        EXPECT_NE(info, 0u) << "no information window";
        EXPECT_TRUE(WaitForCycles(2));
        Save(picture);
        PutAwayChild(window);
        if (info) {
            EXPECT_TRUE(desktop.RequestClose(info));
            EXPECT_TRUE(desktop.WaitUntilGone(info, ShowLimitMs)) << "the information window stays open";
        }
        ASSERT_TRUE(station->Process().Running()) << Alive();
    }
    // True once `count` more lines of current data have been published.
    bool WaitForCycles(int count) const {
        QByteArray last = ReadAll(station->File(QStringLiteral("DIDU.AKT")));
        return WaitPatiently(
            [&] {
                const QByteArray now = ReadAll(station->File(QStringLiteral("DIDU.AKT")));
                if (ParsePublished(now) && now != last) --count, last = now;
                return count == 0;
            },
            CycleLimitMs, {}, 100);
    }
    // Where the bar graph stands now against where the start-up put it, which the pop-up's
    // places count from.
    QPoint BarGraphMoved() const {
        const auto shown = ReadShownChildren(*station).Find(QStringLiteral("frm_Bargraf"));
        return shown && startBarGraph ? shown->place.topLeft() - startBarGraph->topLeft() : QPoint();
    }
    // A "Data" pop-up item over the value of bar-graph row `row`.
    MenuPlace PopUpOfRow(const MenuPlace& rowOne, int row) const {
        MenuPlace place = rowOne;
        place.popUpAt += QPoint(0, RowPitch * (row - 1)) + BarGraphMoved();
        return place;
    }
    void ToggleCycle() { ASSERT_TRUE(station->ToggleCycle()) << station->Problem().toStdString(); }

    QTemporaryDir work;
    std::optional<QRect> startBarGraph;
    std::unique_ptr<Simulator> devices;
};

TEST_P(SimulatedDevicesOnX, ServiceWindowsAndFailingDevicesLeaveTheStationMeasuring) {
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_TRUE(WaitForStatus(slot, QLatin1Char('M'))) << "slot " << slot << " never measured";
    Save(QStringLiteral("bargraph"));
    LookAtProbeOneInformation(QStringLiteral("info"));
    ASSERT_TRUE(station->Process().Running()) << Alive();

    // The radon probe's and the line's TRV3D's own service windows, from the pop-up.
    LookAtService(3, QStringLiteral("frm_radon"), QStringLiteral("radon-service"));
    LookAtService(8, QStringLiteral("frm_TRV3D"), QStringLiteral("trv3d-service"));

    const struct {
        const char* window;
        MenuPlace place;
    } serviceWindows[] = {{"frm_VASKSERVIS", menu::Vask}, {"frm_BYL02", menu::Byl02}, {"frm_TEZA10", menu::Teza10}};
    ToggleCycle();
    for (const auto& w : serviceWindows) {
        SCOPED_TRACE(w.window);
        ShowChild(w.place, QString::fromLatin1(w.window));
        PutAwayChild(QString::fromLatin1(w.window));
        ASSERT_TRUE(station->Process().Running()) << Alive();
    }
    ToggleCycle();

    for (const auto& f : Failing) ASSERT_TRUE(devices->Send(f.fault)) << f.fault;
    for (const auto& f : Failing) EXPECT_TRUE(WaitForStatus(f.slot, QLatin1Char('P'))) << f.fault << ": never given up";
    for (int slot : Measuring) EXPECT_TRUE(WaitForStatus(slot, QLatin1Char('M'))) << "slot " << slot << " stopped measuring";
    ShowChild(menu::BarGraph, QStringLiteral("silent-bargraph"));
    LookAtProbeOneInformation(QStringLiteral("silent-info"));
    LookAtService(3, QStringLiteral("frm_radon"), QStringLiteral("silent-radon-service"));
    ASSERT_TRUE(station->Process().Running()) << Alive();

    EXPECT_EQ(station->Process().Stop(), 0) << Alive();
    EXPECT_TRUE(ReadAll(station->File(QStringLiteral("DIDU.AKT"))).endsWith("\r\nOFF\r\n"));
}

INSTANTIATE_FOR_BOTH_USERS(SimulatedDevicesOnX);

}  // namespace simwalk
