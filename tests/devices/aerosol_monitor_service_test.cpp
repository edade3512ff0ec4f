/*
 * Drives the aerosol monitor service commands against a simulated monitor at address 6 on the
 * fixture's line. The fixture records every request arriving at that line with its destination,
 * body and time. Run hands the shared text boxes and optional hooks to svc::Run, so values written
 * back into the boxes carry over to later runs. The tests check each command's request body, the
 * refusals that send nothing, the clamping and ordering of the values sent, the stop sequence and
 * the saving of spectra.
 */
#include "comm/AerosolMonitorCommands.h"
#include "comm/FamilyHarness.h"
#include "devices/AerosolMonitorService.h"
#include "sim/AerosolMonitorSim.h"
#include <QDir>

using namespace familytest;
namespace svc = aerosolservice;

namespace {

constexpr int kMonitorAddress = 6;
constexpr int kMonitorSlot = 3;

// One request as seen by the simulated line; atMs is used to measure the gaps between requests.
struct Arrival {
    int address;
    QByteArray body;
    qint64 atMs;
};

class AerosolService : public ::testing::Test {
protected:
    AerosolService() {
        monitor = static_cast<sim::AerosolMonitor*>(
            s.line->addDevice(std::make_unique<sim::AerosolMonitor>(kMonitorAddress)));
        ProbeTable& probes = s.station->probes;
        probes[1].Type = QStringLiteral("TRV3D");
        probes[1].Address = FamilyStation::kAddress;
        probes[1].Connection = Connection();
        probes[2].Type = QStringLiteral("BLY_02");  // no port: not the one served
        probes[2].Connection = QStringLiteral("RANDOM");
        ProbeRecord& bly = probes[kMonitorSlot];
        bly.Type = QStringLiteral("BLY_02");
        bly.Address = kMonitorAddress;
        bly.Connection = Connection();
        // Slot 4 copies the served monitor but has address 7; the requests must still go to
        // address 6, the first slot with a port.
        probes[4] = bly;  // a second channel of the same monitor
        probes[4].Address = 7;
        // Arrivals build up over every Run, so tests clear them before the part they count.
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            arrivals.append({r.destination, r.body, r.atMs});
        });
    }
    QString Connection() const { return QStringLiteral("127.0.0.2:%1").arg(s.line->port()); }
    svc::Result Run(int command, const svc::Hooks& hooks = {}) {
        return svc::Run(*s.station, command, boxes, hooks);
    }
    AerosolReplies& replies() { return s.replies<AerosolReplies>(); }

    FamilyStation s;
    sim::AerosolMonitor* monitor = nullptr;
    svc::Boxes boxes;
    QList<Arrival> arrivals;
};

// Each command sends its own request to the first monitor slot with a port, and shows its
// status text.
TEST_F(AerosolService, EveryCommandReachesTheFirstMonitorWithAPort) {
    // Start sends 'M' and then 1800 as high byte, low byte: 1800 / 256 = 7 and 1800 % 256 = 8. The
    // flow byte is 0 because boxes.flow is still empty.
    const struct {
        int command;
        QByteArray body;  // the request body the monitor gets
        const char* status;
    } cases[] = {
        {svc::DeviceCode, "C", "Kód sondy."},
        {svc::ReadData, "n", "Data sondy."},
        {svc::Flow, QByteArray("d") + char(0), "Průtok v BYL02."},
        {svc::Test, "T", "Test - dioda"},
        {svc::ReleaseTape, "s", "Uvolnit pásku"},
        {svc::ShiftTape, "P", "Posun pásky"},
        {svc::Start, QByteArray("M") + char(1800 / 256) + char(1800 % 256), "Start měření."},
        {svc::Stop, "x", "Stop měření"},
        {svc::PressTape, "sp", "Přitlačit pásku"},
        {svc::ReadParameters, "R", "Čtení parametrů"},
        {svc::LeftSpectrum, "SL", "Čtení spektra levého detektoru"},
        {svc::RightSpectrum, "SP", "Čtení spektra pravého detektoru"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        arrivals.clear();
        QString shown;
        StatusModel& status = s.station->status;
        // Only the first text shown on panel 1 is kept, because later status changes can replace
        // it.
        const auto watch = QObject::connect(&status, &StatusModel::panelChanged, &status, [&](int panel) {
            if (panel == 1 && shown.isEmpty()) shown = status.PanelText(1);
        });
        EXPECT_EQ(Run(c.command).outcome, svc::Outcome::Sent);
        // Disconnecting here stops the lambda from writing to this iteration's `shown` after it
        // goes out of scope.
        QObject::disconnect(watch);
        ASSERT_EQ(arrivals.size(), 1);
        EXPECT_EQ(arrivals[0].address, kMonitorAddress);
        EXPECT_EQ(arrivals[0].body, c.body);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.status))) << shown.toStdString();
        EXPECT_EQ(s.station->cycle.CurrentProbe, kMonitorSlot);
        EXPECT_EQ(s.comm().RequestLink, "127.0.0.2");
    }
    EXPECT_EQ(s.station->devices.InfoDeviceCode, "BLY02 v 3.0");
}

// A bad checksum on the "C" reply leaves ERR3 as the device code.
TEST_F(AerosolService, DeviceCodeOfAFailedReadIsTheResultCode) {
    s.line->addFault(kMonitorAddress, "C", sim::SimFault::badChecksum());
    Run(svc::DeviceCode);
    EXPECT_EQ(s.station->devices.InfoDeviceCode, "ERR3");
}

// Slot 3 loses its port and slot 4's type no longer matches, so no monitor is left; the message
// names the expected type.
TEST_F(AerosolService, WithoutAMonitorNothingIsSent) {
    s.station->probes[kMonitorSlot].Connection = QStringLiteral("RANDOM");
    s.station->probes[4].Type = QStringLiteral("BLY02");  // a near miss of the type
    const svc::Result r = Run(svc::DeviceCode);
    EXPECT_EQ(r.outcome, svc::Outcome::NoProbe);
    EXPECT_TRUE(r.message.contains("BLY_02"));
    EXPECT_TRUE(arrivals.isEmpty());
}

// A request started while another transaction waits would be refused ("ERR5") halfway.
TEST_F(AerosolService, NothingStartsWhileATransactionIsInProgress) {
    // The flag is cleared before the checks, so no later code sees a link left busy.
    s.comm().InProgress = true;
    EXPECT_EQ(Run(svc::LeftSpectrum).outcome, svc::Outcome::Busy);
    s.comm().InProgress = false;
    EXPECT_TRUE(arrivals.isEmpty());
}

TEST_F(AerosolService, FlowSetpointIsHeldToOneByteAndWrittenBack) {
    // The flow box is held to one byte: 300 is sent as 255, -5 as 0, "12,7" as 12, and empty as 0.
    // A far larger value is refused without any request.
    const struct { const char* box; int sent; } cases[] = {
        {"300", 255}, {"-5", 0}, {"120", 120}, {"12,7", 12}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes.flow = QString::fromUtf8(c.box);
        EXPECT_EQ(Run(svc::Flow).outcome, svc::Outcome::Sent);
        EXPECT_EQ(monitor->flowSetpoint, c.sent);
        EXPECT_EQ(replies().AerosolFlowSetpoint, c.sent);
    }
    arrivals.clear();
    boxes.flow = QStringLiteral("40000");
    const svc::Result r = Run(svc::Flow);
    EXPECT_EQ(r.outcome, svc::Outcome::Refused);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("Průtok")));
    EXPECT_TRUE(arrivals.isEmpty());
}

TEST_F(AerosolService, MeasuringTimeTakesADecimalCommaAndResetsTheScale) {
    // Half seconds round to the even number: 90.5 becomes 90 and 91.5 becomes 92. Each accepted
    // Start clears the spectrum scale, while 65536 and -1 are refused.
    const struct { const char* box; int seconds; } cases[] = {
        {"90,5", 90}, {"91,5", 92}, {"1800", 1800}, {"65535", 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        s.station->devices.AerosolSpectrumScale = 5000;
        boxes.measuringTime = QString::fromUtf8(c.box);
        EXPECT_EQ(Run(svc::Start).outcome, svc::Outcome::Sent);
        EXPECT_EQ(monitor->measuringTime, c.seconds);
        EXPECT_EQ(s.station->devices.AerosolSpectrumScale, 0);
    }
    arrivals.clear();
    for (const char* bad : {"65536", "-1"}) {
        boxes.measuringTime = QString::fromUtf8(bad);
        EXPECT_EQ(Run(svc::Start).outcome, svc::Outcome::Refused) << bad;
    }
    EXPECT_TRUE(arrivals.isEmpty());
}

// The 14 bytes go low-low-low, high-high-high per side, then both gains; a gain outside
// 50..150 (or empty) becomes 100 in its box too, an empty window 0.
TEST_F(AerosolService, ParametersAreWrittenInTheMonitorsOrder) {
    // Traced: left low boxes 0, 2, 4 (1, 3, empty as 0), then left high boxes 1, 3, 5 (2, 4, 6);
    // right boxes 7, 9, 11, then 8, 10, 12; then the gains from boxes 6 and 13, where 49 becomes
    // 100.
    boxes.parameters = {"1", "2", "3", "4", "", "6", "49",
                        "11", "12", "13", "14", "15", "16", "150"};
    ASSERT_EQ(Run(svc::WriteParameters).outcome, svc::Outcome::Sent);
    EXPECT_EQ(monitor->parameters, Bytes({1, 3, 0, 2, 4, 6, 11, 13, 15, 12, 14, 16, 100, 150}));
    EXPECT_EQ(boxes.parameters[6], "100");
    EXPECT_EQ(boxes.parameters[13], "150");

    const struct { const char* gain; const char* box; int sent; } gains[] = {
        {"151", "100", 100}, {"", "100", 100}, {"50", "50", 50}, {"300", "100", 100}};
    for (const auto& g : gains) {
        SCOPED_TRACE(g.gain);
        boxes.parameters[13] = QString::fromUtf8(g.gain);
        Run(svc::WriteParameters);
        EXPECT_EQ(boxes.parameters[13], g.box);
        EXPECT_EQ(quint8(monitor->parameters[13]), g.sent);
    }

    // Read back into fresh boxes.
    boxes = {};
    Run(svc::ReadParameters);
    EXPECT_EQ(boxes.parameters[0], "1");
    EXPECT_EQ(boxes.parameters[3], "4");
    EXPECT_EQ(boxes.parameters[6], "100");
}

TEST_F(AerosolService, AWindowThatDoesNotFitIsRefusedByName) {
    // 256 does not fit a byte, so the write is refused before anything is sent, and the replies
    // keep their gain of 0.
    boxes.parameters[10] = QStringLiteral("256");  // right ROI2 high
    arrivals.clear();
    const svc::Result r = Run(svc::WriteParameters);
    EXPECT_EQ(r.outcome, svc::Outcome::Refused);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("ROI2 P horní"))) << r.message.toStdString();
    EXPECT_TRUE(arrivals.isEmpty());
    EXPECT_EQ(replies().AerosolGainLeft, 0);  // nothing taken from the boxes
}

// STOP ends the automatic reads first and gives the monitor half a second; the cycle may
// rewrite the shared link meanwhile, the request still goes to the monitor found.
TEST_F(AerosolService, StopUnticksTheAutoReadsThenStops) {
    // The device-code request gives the time that the stop's half-second wait is measured from.
    Run(svc::DeviceCode);
    const qint64 before = arrivals.last().atMs;
    bool unticked = false;
    svc::Hooks hooks;
    hooks.stopAutoReads = [&] {
        unticked = true;
        s.comm().RequestLink = QStringLiteral("127.0.0.3");
        s.comm().RequestPort = 9;
    };
    arrivals.clear();
    Run(svc::Stop, hooks);
    EXPECT_TRUE(unticked);
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].body, "x");
    EXPECT_GE(arrivals[0].atMs - before, 500);
    EXPECT_FALSE(monitor->measuring);
}

// Both spectra are read and drawn, left then right, then written under the station's clock.
TEST_F(AerosolService, SavingReadsBothSidesThenWritesTheFile) {
    // Channel 0 holds 12 on the left and 7 on the right; every other channel c holds c and 2c, so
    // each row of the file can be checked.
    for (int c = 0; c < 100; ++c) {
        monitor->spectra[0][std::size_t(c)] = quint16(c == 0 ? 12 : c);
        monitor->spectra[1][std::size_t(c)] = quint16(c == 0 ? 7 : 2 * c);
    }
    boxes.measuringTime = QStringLiteral("600");
    Run(svc::Start);
    QList<int> drawn;
    svc::Hooks hooks;
    hooks.drawSpectrum = [&](int side) { drawn.append(side); };
    const svc::Result r = Run(svc::SaveSpectra, hooks);
    EXPECT_EQ(drawn, (QList<int>{1, 2}));
    const QString expected = s.temp.dir.filePath("AERO/Sp_05_03_26__14_07_09.TXT");
    EXPECT_EQ(r.savedFile, expected);
    const QByteArray text = s.temp.ReadFile("AERO/Sp_05_03_26__14_07_09.TXT");
    // The file begins with the measuring time, then one row per channel with the left and right
    // values separated by a tab.
    EXPECT_TRUE(text.startsWith(" 600 \r\n 12 \t 7 \r\n 1 \t 2 \r\n")) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(" 99 \t 198 \r\n"));
}

// A file under the current time must not hold a spectrum of an earlier read.
TEST_F(AerosolService, SpectraAreSavedOnlyWhenBothReadsWereAnswered) {
    // The fault on "S" breaks the left spectrum read, so no file is written and a warning is
    // shown.
    s.line->addFault(kMonitorAddress, "S", sim::SimFault::badChecksum());
    const svc::Result r = Run(svc::SaveSpectra);
    EXPECT_TRUE(r.savedFile.isEmpty());
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("levé")));
    EXPECT_TRUE(s.station->status.WarningVisible());
    EXPECT_FALSE(QDir(s.temp.dir.filePath("AERO")).exists() &&
                 !QDir(s.temp.dir.filePath("AERO")).entryList(QDir::Files).isEmpty());
}

}  // namespace
