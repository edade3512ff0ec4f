/*
 * Tests SpectroProbeSetup, which reads and writes a spectrometric probe's parameters through seven
 * text boxes and runs a channel scan, against a simulated probe on a UDP line. The fixture records
 * every request reaching the line, in send order, and counts each hook call the setup makes: boxes
 * shown, charts prepared, points plotted and scans ended. A scan is driven by calling AdvanceScan
 * until it returns false, which stands in for the window's timer. Kob3Setup repeats the fixture
 * with a KOB3 type and a simulated probe built with the KOB2 flag off. The last test checks the
 * text layout of the saved scan file.
 */
#include "comm/FamilyHarness.h"
#include "comm/SpectroProbeCommands.h"
#include "devices/SpectroProbeSetup.h"
#include "devices/SpectroScanFile.h"
#include "sim/SpectroProbeSim.h"
#include <QDir>
#include <QFile>

using namespace familytest;

using Outcome = SpectroProbeSetup::Outcome;

namespace {

constexpr int kProbeAddress = 9;
constexpr int kProbeSlot = 3;

// One request as the line saw it; the first byte of body is the command code ('R', 'W' or 'N')
// that Count matches.
struct SpectroArrival {
    int destination;
    QByteArray body;
};

// A station whose slot 3 is a spectrometric probe on the simulated UDP line; slot 2 has the
// same type without a port and must never be served.
class SpectroSetup : public ::testing::Test {
protected:
    // kob2 goes to the simulated probe and type to both slots 2 and 3. Slot 1 holds a different
    // type on the same connection.
    explicit SpectroSetup(bool kob2 = true, const char* type = "KOB2_A") {
        probe = static_cast<sim::SpectroProbe*>(
            s.line->addDevice(std::make_unique<sim::SpectroProbe>(kProbeAddress, kob2, "KOB")));
        ProbeTable& probes = s.station->probes;
        probes[1].Type = QStringLiteral("TRV3D");
        probes[1].Connection = Connection();
        probes[2].Type = QString::fromLatin1(type);
        probes[2].Connection = QStringLiteral("RANDOM");
        probes[kProbeSlot].Type = QString::fromLatin1(type);
        probes[kProbeSlot].Address = kProbeAddress;
        probes[kProbeSlot].Connection = Connection();
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            arrivals.append({r.destination, r.body});
        });
    }
    // A probe is reached only through this address; the NoProbe test shows that a slot whose
    // Connection differs, such as "RANDOM", is not found.
    QString Connection() const { return QStringLiteral("127.0.0.2:%1").arg(s.line->port()); }
    SpectroReplies& replies() { return s.replies<SpectroReplies>(); }
    DeviceState& devices() { return s.station->devices; }
    // The four callbacks are given in the order of SpectroProbeSetup::Hooks: show boxes, prepare
    // charts, plot (level, sum), scan ended.
    SpectroProbeSetup::Hooks Hooks() {
        return {[this] { ++boxesShown; }, [this] { ++chartsPrepared; },
                [this](int level, double sum) { plotted.append({level, sum}); },
                [this] { ++scansEnded; }};
    }
    int Count(char code) const {
        return int(std::count_if(arrivals.begin(), arrivals.end(),
                                 [code](const SpectroArrival& a) { return a.body.startsWith(code); }));
    }
    // Drives the scan as the window's timer would, without the waits; stops after `calls`
    // calls when given.
    int RunScan(int calls = -1) {
        // Returns how many calls went through, so a result of 0 after a stop or close proves the
        // scan had nothing left to do; with calls below 0 it runs until AdvanceScan says false.
        int done = 0;
        while ((calls < 0 || done < calls) && setup.AdvanceScan()) ++done;
        return done;
    }

    FamilyStation s;
    sim::SpectroProbe* probe = nullptr;
    QList<SpectroArrival> arrivals;
    int boxesShown = 0, chartsPrepared = 0, scansEnded = 0;
    QList<QPair<int, double>> plotted;
    // Declared last, so that s and the hook counters exist before Hooks() captures this and the
    // setup takes *s.station.
    SpectroProbeSetup setup{*s.station, Hooks()};
};

class Kob3Setup : public SpectroSetup {
protected:
    Kob3Setup() : SpectroSetup(false, "KOB3_K1") {}
};

// Fills the boxes from index 0 in the order given; any box left out keeps its default text.
spectroservice::Boxes Boxes(std::initializer_list<const char*> texts) {
    spectroservice::Boxes boxes;
    std::size_t i = 0;
    for (const char* t : texts) boxes[i++] = QString::fromUtf8(t);
    return boxes;
}

// Packs each value as two bytes, high byte first: 1200 gives 4 and 176.
QByteArray Words(std::initializer_list<int> words) {
    QByteArray out;
    for (int w : words) out += char(w / 256) + QByteArray(1, char(w % 256));
    return out;
}

// Box order is VN, D1, D2, D3, KF, Background, Address. The address box shows the address the
// probe reports (17), not the slot's 9. The KOB2 read goes to 200 whatever the probe's address.
TEST_F(SpectroSetup, OpeningReadsTheKob2ParametersAtAddress200AndShowsAllSeven) {
    probe->windows = {30, 35, 90};
    probe->vn = 120;
    probe->kf = 1500;
    probe->background = 42;
    probe->parameterAddress = 17;  // the address the probe reports of itself
    replies().SpectroVN = 99;      // a left-over of an earlier read is not shown
    EXPECT_EQ(setup.Load().outcome, Outcome::Done);
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].destination, 200);
    EXPECT_EQ(arrivals[0].body, "R");
    EXPECT_EQ(setup.boxes, Boxes({"120", "30", "35", "90", "1500", "42", "17"}));
    EXPECT_EQ(s.station->cycle.CurrentProbe, kProbeSlot);
    EXPECT_EQ(chartsPrepared, 1);
    EXPECT_GE(boxesShown, 1);
}

// The six values fall to 0 on a silent read, while the address box still shows the stored
// SpectroAddress of 7.
TEST_F(SpectroSetup, AFailedReadShowsZerosAndKeepsTheAddress) {
    replies().SpectroAddress = 7;
    replies().SpectroD1 = 50;
    s.line->addFault(kProbeAddress, "R", sim::SimFault::silence());
    setup.Load();
    EXPECT_EQ(setup.boxes, Boxes({"0", "0", "0", "0", "0", "0", "7"}));
}

// The KOB3 read goes to the probe's own address. KF and Background show 0 even though replies hold
// 1000 and 33. On a reload every box but the address is replaced, so "77" stays although the probe
// now reports 12.
TEST_F(Kob3Setup, Kob3ReadFillsAddressLevelsAndVnOnlyAndReloadLeavesTheAddressBox) {
    probe->windows = {25, 30, 0};
    probe->vn = 80;
    probe->parameterAddress = kProbeAddress;
    replies().SpectroD3 = 60;
    replies().SpectroKF = 1000;
    replies().SpectroBackground = 33;
    setup.Load();
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].destination, kProbeAddress);
    EXPECT_EQ(setup.boxes, Boxes({"80", "25", "30", "0", "0", "0", "9"}));

    setup.boxes = Boxes({"1", "2", "3", "4", "5", "6", "77"});
    probe->parameterAddress = 12;
    EXPECT_EQ(setup.ReadParameters().outcome, Outcome::Done);
    EXPECT_EQ(setup.boxes, Boxes({"80", "25", "30", "0", "0", "0", "77"}));
}

// The write takes each box's leading number, halves to even, and sends the probe's layout.
TEST_F(SpectroSetup, WriteSendsTheBoxesInTheKob2Layout) {
    // "20,7" stops at the comma and gives 20. Halves round to even: 2.5 gives 2, 3.5 gives 4, 35.5
    // gives 36. The body carries address, D1, D2, D3, VN, KF and background, followed by 10 and
    // 30.
    setup.boxes = Boxes({"100", "20,7", "2.5", "3.5", "1200", "35.5", "6"});
    EXPECT_EQ(setup.WriteParameters().outcome, Outcome::Done);
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].destination, kProbeAddress);
    EXPECT_EQ(arrivals[0].body, "W" + Words({6, 20, 2, 4, 100, 1200, 36, 10, 30}));
    EXPECT_EQ(probe->windows, (std::array<quint8, 3>{20, 2, 4}));
    EXPECT_EQ(probe->background, 36);
}

// Only address, D1, D2 and VN are sent, so the out-of-range 999, 99999 and -5 in D3, KF and
// Background pass unchecked.
TEST_F(Kob3Setup, WriteSendsTheKob3LayoutAndIgnoresBoxesItDoesNotCarry) {
    setup.boxes = Boxes({"90", "40", "45", "999", "99999", "-5", "9"});
    EXPECT_EQ(setup.WriteParameters().outcome, Outcome::Done);
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0].body, "W" + Words({9, 40, 45, 90}));
}

// Each case puts one box past its range. VN, D1 to D3 and the address must fit 0 to 255, KF 0 to
// 32767, and Background 0 to 65535 after rounding. "255.5" rounds to even 256 and "-0.6" to -1, so
// both fail.
TEST_F(SpectroSetup, ValuesTheWriteCannotCarryAreRefusedByBoxName) {
    const struct {
        int box;
        const char* text;
        const char* name;
    } cases[] = {
        {spectroservice::VN, "256", "VN"},      {spectroservice::D1, "-1", "D1"},        {spectroservice::D2, "300", "D2"},
        {spectroservice::D3, "255.5", "D3"},    {spectroservice::KF, "32768", "KF"},     {spectroservice::KF, "-1", "KF"},
        {spectroservice::Background, "65535.6", "POZADÍ"}, {spectroservice::Background, "-0.6", "POZADÍ"},
        {spectroservice::Address, "256", "ADRESA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        arrivals.clear();
        // Reset for each case, so the SpectroVN check sees only this case's write.
        replies() = SpectroReplies{};
        setup.boxes = Boxes({"100", "20", "25", "30", "1200", "35", "6"});
        setup.boxes[std::size_t(c.box)] = QString::fromUtf8(c.text);
        const SpectroProbeSetup::Result r = setup.WriteParameters();
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_TRUE(r.message.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.name))))
            << r.message.toStdString();
        ASSERT_FALSE(s.temp.prompt.asked.isEmpty());
        EXPECT_EQ(s.temp.prompt.asked.last(), QString::fromUtf8("Varování|") + r.message);
        EXPECT_TRUE(arrivals.isEmpty());
        EXPECT_EQ(replies().SpectroVN, 0);  // nothing taken from the boxes
    }
    // The edges themselves fit.
    setup.boxes = Boxes({"255", "0", "255", "0", "32767", "65535.4", "255"});
    EXPECT_EQ(setup.WriteParameters().outcome, Outcome::Done);
    EXPECT_EQ(probe->kf, 32767);
    EXPECT_EQ(probe->background, 65535);
}

// Slot 3 is moved off the line and slot 4's "KOB4" does not count as a KOB2 or KOB3 type, so
// nothing is found.
TEST_F(SpectroSetup, NoProbeOrABusyLineSendsNothing) {
    s.station->probes[kProbeSlot].Connection = QStringLiteral("RANDOM");
    s.station->probes[4].Type = QStringLiteral("KOB4");  // a near miss of the type
    s.station->probes[4].Connection = Connection();
    SpectroProbeSetup::Result r = setup.WriteParameters();
    EXPECT_EQ(r.outcome, Outcome::NoProbe);
    EXPECT_TRUE(r.message.contains("KOB2 / KOB3"));
    EXPECT_EQ(s.temp.prompt.asked.last(), QString::fromUtf8("Varování|") + r.message);
    EXPECT_EQ(setup.StartScan().outcome, Outcome::NoProbe);
    EXPECT_FALSE(setup.Scanning());

    s.station->probes[kProbeSlot].Connection = Connection();
    // With the line marked busy, reading, writing and starting a scan are each turned down with
    // Busy before sending.
    s.comm().InProgress = true;
    for (auto command : {&SpectroProbeSetup::ReadParameters, &SpectroProbeSetup::WriteParameters,
                         &SpectroProbeSetup::StartScan})
        EXPECT_EQ((setup.*command)().outcome, Outcome::Busy);
    EXPECT_TRUE(s.station->status.WarningText().contains("KOB2 / KOB3"));
    s.comm().InProgress = false;
    EXPECT_TRUE(arrivals.isEmpty());
}

// Each AdvanceScan call sends one request or ends the step, so five calls give the write, three
// 'N' reads and the finish. The step's sum fills channels D1 to D1+2 (10 to 12); 9 and 13 to 15
// stay 0.
TEST_F(SpectroSetup, FirstScanStepWritesTenAndFifteenAndKeepsThreeReadsAtTenToTwelve) {
    probe->counts = {1000, 600, 5};
    setup.boxes = Boxes({"100", "0", "0", "30", "1200", "35", "9"});
    ASSERT_EQ(setup.StartScan().outcome, Outcome::Done);
    EXPECT_EQ(chartsPrepared, 1);
    // Write, three reads, then the step is finished.
    RunScan(5);
    ASSERT_EQ(arrivals.size(), 4);
    EXPECT_EQ(arrivals[0].body, "W" + Words({9, 10, 15, 30, 100, 1200, 35, 10, 30}));
    EXPECT_EQ(Count('N'), 3);
    EXPECT_EQ(setup.boxes[spectroservice::D1], "10");
    EXPECT_EQ(setup.boxes[spectroservice::D2], "15");
    ASSERT_EQ(plotted.size(), 1);
    EXPECT_EQ(plotted[0], qMakePair(10, 1200.0));
    const auto& scan = devices().SpectroScan;
    for (int channel : {10, 11, 12}) EXPECT_EQ(scan[std::size_t(channel - 1)], 1200.0);
    for (int channel : {9, 13, 14, 15}) EXPECT_EQ(scan[std::size_t(channel - 1)], 0.0);
    // The step's line comes after the lines its own requests left in the answer pane.
    EXPECT_TRUE(s.comm().monitor.Answers().endsWith("Kanal : 10  N = 1200\r\n"))
        << s.comm().monitor.Answers().toStdString();

    setup.SaveScan();
    QFile file(s.station->folder.File("Sp_KOB2.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Line index 9 is channel 10; split on '\n' leaves the '\r' of each "\r\n".
    EXPECT_EQ(lines[9], " 10  1200 \r");
    EXPECT_EQ(lines[12], " 13  0 \r");
}

// With the counts following the windows, a whole scan draws the probe's peak.
TEST_F(SpectroSetup, AWholeScanCoversTenToTwoHundredFiftyAndDrawsThePeak) {
    // Steps advance D1 by 5 from 10 to 250, which makes 49 steps, each one write and three reads.
    // Channel 115 holds three times the difference of the probe's counts from 115 and from 120.
    probe->peak = sim::SpectroProbe::Peak{};
    setup.StartScan();
    RunScan();
    EXPECT_FALSE(setup.Scanning());
    EXPECT_EQ(scansEnded, 1);
    EXPECT_EQ(Count('W'), 49);
    EXPECT_EQ(Count('N'), 147);
    ASSERT_EQ(plotted.size(), 49);
    EXPECT_EQ(plotted.first().first, 10);
    EXPECT_EQ(plotted.last().first, 250);
    EXPECT_EQ(setup.boxes[spectroservice::D1], "250");
    EXPECT_EQ(setup.boxes[spectroservice::D2], "255");
    const auto& scan = devices().SpectroScan;
    const auto top = std::max_element(scan.begin(), scan.end());
    const int peakChannel = int(top - scan.begin()) + 1;
    EXPECT_GE(peakChannel, 110);
    EXPECT_LE(peakChannel, 122);
    EXPECT_EQ(3.0 * (probe->countsFrom(115) - probe->countsFrom(120)), scan[114]);
    EXPECT_EQ(s.comm().monitor.Answers().count("Kanal : "), 49);  // one line per completed step
}

TEST_F(SpectroSetup, StopDuringTheReadsKeepsNothingOfTheStepAndARestartBeginsAtTen) {
    probe->counts = {500, 100, 0};
    setup.StartScan();
    // Step 1 takes five calls, then step 2's write and one read take two more. The stop drops step
    // 2, so channel 15 stays 0 while channel 10 keeps its 1200.
    RunScan(7);  // step 1 done, step 2 written and read once
    ASSERT_EQ(plotted.size(), 1);
    setup.StopScan();
    EXPECT_EQ(RunScan(), 0);
    EXPECT_FALSE(setup.Scanning());
    EXPECT_EQ(plotted.size(), 1);
    EXPECT_EQ(devices().SpectroScan[14], 0.0);  // channel 15 of the stopped step
    EXPECT_EQ(devices().SpectroScan[9], 1200.0);

    arrivals.clear();
    ASSERT_EQ(setup.StartScan().outcome, Outcome::Done);
    EXPECT_EQ(chartsPrepared, 2);
    for (double v : devices().SpectroScan) EXPECT_EQ(v, 0.0);
    RunScan(1);
    // Bytes 3 to 6 skip 'W' and the address word; they hold D1 and D2, back at 10 and 15.
    EXPECT_EQ(arrivals[0].body.mid(3, 4), Words({10, 15}));
}

TEST_F(SpectroSetup, AStepWithAnUnansweredRequestIsNeitherPlottedNorKept) {
    probe->counts = {700, 200, 0};
    setup.StartScan();
    RunScan(5);  // step 1 kept
    s.line->addFault(kProbeAddress, "N", [] {
        sim::SimFault f = sim::SimFault::silence();
        f.once = true;
        return f;
    }());
    // After one read goes unanswered the step ends without its other reads. That is why 'N' totals
    // 7: three, one and three.
    RunScan(2);  // step 2: written, its first read unanswered, finished
    probe->counts = {900, 200, 0};
    RunScan(6);  // step 3 kept
    s.line->addFault(kProbeAddress, "W", sim::SimFault::silence());
    RunScan(2);  // step 4: its write unanswered: no reads
    ASSERT_EQ(plotted.size(), 2);
    EXPECT_EQ(plotted[0], qMakePair(10, 1500.0));
    EXPECT_EQ(plotted[1], qMakePair(20, 2100.0));
    // Index 14 is channel 15 of the failed step 2 and index 24 is channel 25 of step 4; neither is
    // filled.
    EXPECT_EQ(devices().SpectroScan[14], 0.0);
    EXPECT_EQ(devices().SpectroScan[24], 0.0);
    EXPECT_EQ(Count('N'), 7);
    EXPECT_TRUE(setup.Scanning());  // a failed step does not end the scan
}

TEST_F(SpectroSetup, DuringAScanOnlyStopAndSaveAct) {
    setup.StartScan();
    RunScan(2);
    arrivals.clear();
    // While a scan runs, the commands that would talk to the probe return Scanning and send
    // nothing.
    EXPECT_EQ(setup.WriteParameters().outcome, Outcome::Scanning);
    EXPECT_EQ(setup.ReadParameters().outcome, Outcome::Scanning);
    EXPECT_EQ(setup.StartScan().outcome, Outcome::Scanning);
    EXPECT_TRUE(arrivals.isEmpty());
    // Saving keeps the scan going to the end of the step under way.
    EXPECT_EQ(setup.SaveScan().outcome, Outcome::Done);
    RunScan();
    EXPECT_FALSE(setup.Scanning());
    EXPECT_EQ(plotted.size(), 1);
    EXPECT_EQ(devices().ScanChannel, 256);
}

TEST_F(SpectroSetup, ClosingStopsAScan) {
    setup.StartScan();
    RunScan(2);
    setup.CloseByButton();
    EXPECT_FALSE(setup.Scanning());
    EXPECT_EQ(RunScan(), 0);
}

TEST_F(SpectroSetup, SavedBeforeAnyScanEveryCountIsZero) {
    EXPECT_EQ(setup.SaveScan().outcome, Outcome::Done);
    QFile file(s.station->folder.File("Sp_KOB2.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Before any scan the file still has 255 lines, one for each channel, each ending in "\r\n".
    EXPECT_EQ(bytes.count("\r\n"), 255);
    EXPECT_TRUE(bytes.startsWith(" 1  0 \r\n 2  0 \r\n"));
    EXPECT_TRUE(bytes.endsWith(" 255  0 \r\n"));
}

TEST_F(SpectroSetup, AnUnwritableScanFileIsReportedByName) {
    // A folder standing under the file's name makes the write fail.
    ASSERT_TRUE(QDir(s.station->folder.Root()).mkdir("Sp_KOB2.TXT"));
    const SpectroProbeSetup::Result r = setup.SaveScan();
    EXPECT_EQ(r.outcome, Outcome::NotSaved);
    EXPECT_TRUE(r.message.contains("Sp_KOB2.TXT"));
    EXPECT_EQ(s.station->status.WarningText(), r.message);
}

// Each line is " n " followed by the value. A positive value gets a leading space and a negative
// one its minus sign. A fraction loses its leading zero (".5") and keeps its digits, as in
// 123456789.125.
TEST(SpectroScanFile, CountsWithFractionsKeepFifteenDigits) {
    std::array<double, 255> scan{};
    scan[0] = 1234;
    scan[1] = -7;
    scan[2] = 0.5;
    scan[3] = 123456789.125;
    const QStringList lines = spectroscanfile::Lines(scan);
    ASSERT_EQ(lines.size(), 255);
    EXPECT_EQ(lines[0], " 1  1234 ");
    EXPECT_EQ(lines[1], " 2 -7 ");
    EXPECT_EQ(lines[2], " 3  .5 ");
    EXPECT_EQ(lines[3], " 4  123456789.125 ");
}

}  // namespace
