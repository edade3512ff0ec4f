// Every code the measurement cycle sends to the spectrometric and radon probes, the air
// sampler, the flow transducer, the aerosol monitor and the display panels, polled end to
// end against the simulated devices on one bus: over UDP, and over a serial line (a
// pseudo-terminal) with and without the line repeating the request.
#include "comm/AerosolMonitorCommands.h"
#include "comm/FamilyHarness.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/PanelCommands.h"
#include "comm/RadonProbeCommands.h"
#include "comm/SamplerCommands.h"
#include "comm/SpectroProbeCommands.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/FlowTransducerSim.h"
#include "sim/PanelSim.h"
#include "sim/RadonProbeSim.h"
#include "sim/SamplerSim.h"
#include "sim/SpectroProbeSim.h"
#include "support/PatientWait.h"
#include <functional>

using namespace familytest;

namespace {

// The three transports each parameterised test runs over: Udp keeps the station's own simulated
// line, while Serial and SerialWithEcho put a pseudo-terminal line in its place, the latter
// created with the flag that makes the line repeat each request.
enum class Line { Udp, Serial, SerialWithEcho };

// Gives each instantiation a readable suffix in the test name; the trailing "?" is reached only
// for a value outside the three enumerators.
std::string LineName(const ::testing::TestParamInfo<Line>& info) {
    switch (info.param) {
    case Line::Udp: return "Udp";
    case Line::Serial: return "Serial";
    case Line::SerialWithEcho: return "SerialWithEcho";
    }
    return "?";
}

// Port number of the pseudo-terminal line; Send passes the same number on serial runs, so the
// transaction goes out over the pty rather than to the UDP port.
constexpr int kCycleComPort = 4;

// Non-owning handles to the simulated devices SetUp places on the line, each handed over as a
// unique_ptr. They let a case preset a device before sending and let the tests read what a device
// received.
struct Bus {
    sim::SpectroProbe* kob2 = nullptr;
    sim::SpectroProbe* kob3 = nullptr;
    sim::RadonProbe* korvin = nullptr;
    sim::TezaSampler* teza = nullptr;
    sim::GelmaTransducer* gelma = nullptr;
    sim::AerosolMonitor* bly02 = nullptr;
    sim::Hur16Panel* hur16 = nullptr;
    sim::DataPanel* dataPanel = nullptr;
};

class CycleCodesOverLines : public ::testing::TestWithParam<Line> {
protected:
    // Runs before each test, so every test starts with a fresh station and bus. On serial runs a
    // failed addPtyLine ends the test at ASSERT_NE, with the server's last error as message,
    // before any device is added. The eight devices sit at addresses 11 to 18, which must match
    // the address each case sends to. The stack settings are written into the station before any
    // transaction.
    void SetUp() override {
        sim::SimLine* line = s.line;
        if (GetParam() != Line::Udp) {
            pty = s.server.addPtyLine(s.temp.dir.path(), kCycleComPort, GetParam() == Line::SerialWithEcho);
            ASSERT_NE(pty, nullptr) << s.server.lastError().toStdString();
            line = pty;
        }
        // The two spectrometric probes share one simulator type and differ only in the flag and
        // name passed after the address.
        bus.kob2 = Add<sim::SpectroProbe>(line, 11, true, QByteArray("KOB2"));
        bus.kob3 = Add<sim::SpectroProbe>(line, 12, false, QByteArray("KOB3"));
        bus.korvin = Add<sim::RadonProbe>(line, 13);
        bus.teza = Add<sim::TezaSampler>(line, 14);
        bus.gelma = Add<sim::GelmaTransducer>(line, 15);
        bus.bly02 = Add<sim::AerosolMonitor>(line, 16);
        bus.hur16 = Add<sim::Hur16Panel>(line, 17);
        bus.dataPanel = Add<sim::DataPanel>(line, 18);
        StationSettings& k = s.station->settings;
        k.StackCoefB = 100;
        k.StackCoefC = 10;
        k.StackCoefD = 1;
        k.StackPipeA = 50;
        k.StackPipeB = 40;
    }

    // Constructs the device with the address first and the remaining arguments forwarded, then
    // moves it into the line. The static_cast assumes the pointer addDevice returns is the device
    // just passed in.
    template <class Device, class... Args>
    Device* Add(sim::SimLine* line, int address, Args&&... args) {
        return static_cast<Device*>(
            line->addDevice(std::make_unique<Device>(address, std::forward<Args>(args)...)));
    }

    // Sends one code through ProbeTransaction, which fills r.command and r.answer by reference.
    // Serial runs address the pty by kCycleComPort, with "RS485" in the host place. UDP runs use
    // the sim line's own port on 127.0.0.2. The folder is a local that nothing reads afterwards.
    Result Send(const QByteArray& code, const QByteArray& parameter, int address) {
        Result r{code, parameter};
        QString folder;
        const bool serial = GetParam() != Line::Udp;
        ProbeTransaction(*s.station, r.command, r.answer, qint16(address), QStringLiteral("cyklus"),
                         int(serial ? kCycleComPort : s.line->port()),
                         serial ? QStringLiteral("RS485") : QStringLiteral("127.0.0.2"), folder);
        return r;
    }

    FamilyStation s;
    sim::SimPtyLine* pty = nullptr;
    Bus bus;
};

// One step of the cycle: the code with its parameter and target address, an optional arrange run
// on the bus before sending, and an optional check of the station afterwards. The loop skips
// either when it is empty.
struct CycleCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;
    int address;
    std::function<void(Bus&)> arrange;
    std::function<void(FamilyStation&, const Result&, Line)> check;
};

// Shorthand for the station's reply store of type T, where the decoded values of each device
// family are read.
template <class T>
T& R(FamilyStation& s) { return s.replies<T>(); }

// Counts an answer as decoded when it is non-empty and does not begin with "ERR", so both a
// missing answer and an error answer fail the check.
bool Decoded(const Result& r) { return !r.answer.isEmpty() && !r.answer.startsWith("ERR"); }

// Built once on first call and shared by every instantiation. The cases run in this order against
// one station and one bus, so device state arranged by a case stays for the cases after it. The
// aerosol command list asserted after the loop depends on the order of the BLY02 cases.
const QList<CycleCase>& CycleCases() {
    static const QList<CycleCase> cases = {
        {"KOB2 activity", "KOB2_A", {}, 11, {},
         [](FamilyStation& s, const Result& r, Line) {
             EXPECT_TRUE(Decoded(r));
             EXPECT_EQ(s.archive().RecordValue, 30000.0f);
         }},
        {"KOB2 channel 1", "KOB2_K1", {}, 11, {},
         [](FamilyStation& s, const Result&, Line) { EXPECT_EQ(s.archive().RecordValue, 256.0f); }},
        {"KOB2 channel 2", "KOB2_K2", {}, 11, {},
         [](FamilyStation& s, const Result&, Line) { EXPECT_EQ(s.archive().RecordValue, 2.0f); }},
        {"KOB2 channel 3", "KOB2_K3", {}, 11, {},
         [](FamilyStation& s, const Result&, Line) { EXPECT_EQ(s.archive().RecordValue, 16777216.0f); }},
        {"KOB3 channel 1", "KOB3_K1", {}, 12, [](Bus& b) { b.kob3->counts = {900, 40, 0}; },
         [](FamilyStation& s, const Result&, Line) {
             // One KOB3_K1 transaction fills the counts of both channels in the spectro replies:
             // 900 and 40 are counts[0] and counts[1] arranged above.
             EXPECT_EQ(R<SpectroReplies>(s).SpectroCountK1, 900.0);
             EXPECT_EQ(R<SpectroReplies>(s).SpectroCountK2, 40.0);
         }},
        {"KOB3 channel 2", "KOB3_K2", {}, 12, [](Bus& b) { b.kob3->counts = {900, 40, 0}; },
         [](FamilyStation& s, const Result&, Line) { EXPECT_EQ(s.archive().RecordValue, 40.0f); }},
        {"radon data", "RN", {}, 13, [](Bus& b) { b.korvin->activity = 300; },
         [](FamilyStation& s, const Result& r, Line) {
             EXPECT_TRUE(Decoded(r));
             EXPECT_EQ(R<RadonReplies>(s).RadonActivity, 300);
             EXPECT_EQ(s.archive().RecordT, 21.0f);
         }},
        {"sampler data", "DA_TEZA", {}, 14, [](Bus& b) { b.teza->flowTenths = 123; },
         [](FamilyStation& s, const Result& r, Line) {
             // With or without the repeated request in front, the sampler's line is read.
             EXPECT_TRUE(Decoded(r));
             // The arranged flowTenths of 123 comes back as a flow of 12.3, a tenth of it, and the
             // sampler's own address 14 is decoded as well.
             EXPECT_EQ(R<SamplerReplies>(s).SamplerFlow, 12.3f);
             EXPECT_EQ(R<SamplerReplies>(s).SamplerAddress, 14);
         }},
        {"stack flow", "GELMA", "?IP", 15, [](Bus& b) { b.gelma->pressure = 100; },
         [](FamilyStation& s, const Result&, Line) {
             EXPECT_EQ(R<FlowTransducerReplies>(s).StackFlow, 3600.0f);
         }},
        {"aerosol data", "D_BLY02", {}, 16, [](Bus& b) { b.bly02->counts[3] = 4321; },
         [](FamilyStation& s, const Result& r, Line) {
             EXPECT_TRUE(Decoded(r));
             // Slot 3 of the monitor's counts is the one decoded as AerosolCountS1P; the value
             // 4321 marks it.
             EXPECT_EQ(R<AerosolReplies>(s).AerosolCountS1P, 4321);
             EXPECT_EQ(R<AerosolReplies>(s).AerosolTemperature, 22);
         }},
        {"aerosol stop", "X_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"aerosol tape released", "UvoP_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"aerosol tape shifted", "P_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"aerosol tape pressed", "PriP_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"aerosol flow", "F_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"aerosol start", "R_BLY02", {}, 16, {},
         [](FamilyStation&, const Result& r, Line) { EXPECT_TRUE(Decoded(r)); }},
        {"panel clock at midnight", "Hn_HUR16", {}, 17, {},
         [](FamilyStation& s, const Result&, Line) {
             // Only the start of the result line is checked: the address 17 followed by spaces.
             EXPECT_TRUE(s.comm().LastResultLine.startsWith("A: 17   "));
         }},
        {"panel record count", "z_HUR16", {}, 17,
         [](Bus& b) { b.hur16->records.resize(2); },
         [](FamilyStation& s, const Result& r, Line) {
             EXPECT_TRUE(Decoded(r));
             EXPECT_EQ(R<PanelReplies>(s).PanelRecordCount, 2);
         }},
        {"panel record", "Z_HUR16", {}, 17,
         [](Bus& b) {
             sim::Hur16Panel::Record record;
             record.time = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
             record.words[15] = 0x2001;  // 1 x 10^2
             b.hur16->records = {record};
         },
         [](FamilyStation& s, const Result& r, Line) {
             // The raw answer must equal PanelRecordReadAnswer. The arranged words[15] of 0x2001
             // is read back as 100 in PanelRecordValues[16], so the value index runs one above the
             // word index.
             EXPECT_EQ(r.answer, comm::PanelRecordReadAnswer());
             EXPECT_EQ(R<PanelReplies>(s).PanelRecordValues[16], 100.0f);
         }},
    };
    return cases;
}

}  // namespace

// SCOPED_TRACE labels any failure with the case name, since all cases share one test body.
// FrameValues[1] and [2] are put back to 0 and 1 before each send, so no case starts from values
// an earlier transaction left there.
TEST_P(CycleCodesOverLines, EveryCodeOfTheCycleIsAnsweredAndDecoded) {
    for (const CycleCase& c : CycleCases()) {
        SCOPED_TRACE(c.name);
        if (c.arrange) c.arrange(bus);
        s.comm().FrameValues[1] = 0;
        s.comm().FrameValues[2] = 1;
        const Result r = Send(c.code, c.parameter, c.address);
        if (c.check) c.check(s, r, GetParam());
    }
    // Counted over the whole run: the panel clock was set exactly once, and the aerosol monitor
    // received these six commands in this order.
    EXPECT_EQ(bus.hur16->clockSets, 1);
    EXPECT_EQ(bus.bly02->commands, (QList<QByteArray>{"x", "s", "P", "sp", "d", "M"}));
}

// The feeds await no answer: the transaction returns after sending, however long the answer
// time-out; the data panel gets the telegram and the states.
TEST_P(CycleCodesOverLines, PanelFeedsReturnAtOnce) {
    // A time-out far beyond the 2000 given to RunEventsPatiently below, so a feed that waited for
    // an answer would show up as a stalled test.
    s.comm().AnswerTimeout = 600000.0f;
    const QByteArray telegram = Bytes({'H', 2, 1, 0x10, 0x64, 0x00, 0x2A});
    EXPECT_EQ(Send("D_PANEL", telegram, 18).answer, "");
    EXPECT_EQ(Send("S_PANEL", "PAL", 18).answer, "");
    // The feeds reach the simulated panel through the event loop, so events are pumped until it
    // has counted two, with 2000 as the limit.
    RunEventsPatiently([&] { return bus.dataPanel->feeds >= 2; }, 2000);
    EXPECT_EQ(bus.dataPanel->lines[2].value, Bytes({0x00, 0x2A}));
    EXPECT_EQ(bus.dataPanel->states, "PAL");
}

// Both ASCII dialects reach the devices byte for byte on every line: the sampler's lines
// ("#", address digits, command, CR) and the transducer's queries (CR LF).
TEST_P(CycleCodesOverLines, AsciiDialectsByteForByte) {
    // Empties the server's request log so the wires collected below start with this test's first
    // request.
    s.server.clearRequests();
    const Result rev = Send("GELMA", "?Rev", 15);
    // The answer is cut from "Rev " to its end, so whatever precedes it on the line is left out of
    // the comparison; the trailing CR stays in.
    EXPECT_EQ(rev.answer.right(rev.answer.size() - rev.answer.indexOf("Rev ")), "Rev GELMA-2.07\r");
    Send("GELMA", "?ScalVS", 15);
    EXPECT_EQ(s.replies<FlowTransducerReplies>().TransducerScaleVS, 5400.0f);

    const Result address = Send("AR_TEZA", {}, 14);
    const Result start = Send("SA_TEZA", {}, 14);
    // Raw bytes of every logged request that carries an address of zero or above, in the order the
    // server logged them.
    const QList<QByteArray> wires = [&] {
        QList<QByteArray> out;
        for (const sim::SimRequest& rq : s.server.requests())
            if (rq.address >= 0) out << rq.wire;
        return out;
    }();
    // The transducer's queries end in CR LF. The sampler's address query ends in a bare CR, with
    // no address digits after the "#".
    EXPECT_EQ(wires.mid(0, 3), (QList<QByteArray>{"?Rev\r\n", "?ScalVS\r\n", "#GA\r"}));
    EXPECT_TRUE(Decoded(address));
    EXPECT_EQ(s.replies<SamplerReplies>().SamplerAddress, 14);
    EXPECT_TRUE(Decoded(start));
    // The start request, fourth on the wire, does carry address digits after the "#".
    EXPECT_EQ(wires.value(3), "#0EMR\r");
    // SA_TEZA sets the simulated sampler running and TO_TEZA stops it, so both are seen on the
    // device itself and not only in the decoded answer.
    EXPECT_TRUE(bus.teza->running);
    EXPECT_TRUE(Decoded(Send("TO_TEZA", {}, 14)));
    EXPECT_FALSE(bus.teza->running);
}

// Every TEST_P above runs three times, once per Line, with LineName supplying the suffix.
INSTANTIATE_TEST_SUITE_P(Lines, CycleCodesOverLines,
                         ::testing::Values(Line::Udp, Line::Serial, Line::SerialWithEcho), LineName);
