// The two ASCII dialects (air sampler, stack flow transducer) over a serial line, with the
// answer arriving in pieces the way a 9600-baud line delivers it: the request repeated by
// the line (RS-485 converters) or not (RS-232), and the pieces cut at the places that
// matter for completion (inside the repetition, between its CR and LF, right after it).
//
// The device here is scripted byte for byte and the line itself repeats nothing: what the
// device sends stands for all the line carries back, repetition included.
#include "comm/Exchange.h"
#include "comm/FamilyHarness.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/SamplerCommands.h"
#include "sim/SimPtyLine.h"
#include <functional>

using namespace familytest;

namespace {

constexpr int kComPort = 6;
constexpr int kSampler = 14;      // requests go to "#0E.."
constexpr int kTransducer = 15;

const QByteArray kData = "!0EGS5000003E80000012C00FA\r";  // 27 bytes: 1000 l, 300 s, 25.0 m3/h

struct SerialCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;
    QByteArray lineBytes;  // everything the line carries back, in order
    QList<int> cuts;       // where a new piece begins (pieces 30 ms apart)
    std::function<void(FamilyStation&, const Result&)> check;
};

class AsciiLinesOverSerial : public ::testing::Test {
protected:
    AsciiLinesOverSerial() {
        pty = s.server.addPtyLine(s.temp.dir.path(), kComPort, /*echo*/ false);
        sampler = static_cast<sim::ScriptedDevice*>(
            pty->addDevice(std::make_unique<sim::ScriptedDevice>(kSampler)));
        sampler->expectUnframed("#");
        transducer = static_cast<sim::ScriptedDevice*>(
            pty->addDevice(std::make_unique<sim::ScriptedDevice>(kTransducer)));
        transducer->expectUnframed("?");
        StationSettings& k = s.station->settings;
        k.StackCoefB = 100;
        k.StackCoefC = 10;
        k.StackCoefD = 1;
        k.StackPipeA = 50;
        k.StackPipeB = 40;
        s.replies<SamplerReplies>().SamplerAddress = kSampler;
    }

    void Run(const QList<SerialCase>& cases) {
        for (const SerialCase& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(pty, nullptr);
            const bool gelma = c.code == "GELMA";
            sim::ScriptedDevice* device = gelma ? transducer : sampler;
            const QByteArray prefix = gelma ? "?" : "#";
            pty->clearFaults();
            device->script(prefix, {sim::SimAnswer::raw(c.lineBytes)});
            if (!c.cuts.isEmpty())
                pty->addFault(device->address(), prefix, sim::SimFault::split(30, c.cuts));
            s.replies<SamplerReplies>().SamplerFlow = 0;
            s.replies<FlowTransducerReplies>().StackFlow = 0;
            Result r{c.code, c.parameter};
            QString folder;
            ProbeTransaction(*s.station, r.command, r.answer, qint16(device->address()),
                             QStringLiteral("test"), kComPort, QStringLiteral("RS485"), folder);
            c.check(s, r);
        }
    }

    FamilyStation s;
    sim::SimPtyLine* pty = nullptr;
    sim::ScriptedDevice* sampler = nullptr;
    sim::ScriptedDevice* transducer = nullptr;
};

void SamplerDataTaken(FamilyStation& s, const Result& r) {
    EXPECT_EQ(r.answer.right(kData.size()), kData);
    EXPECT_EQ(s.replies<SamplerReplies>().SamplerFlow, 25.0f);
    EXPECT_EQ(s.replies<SamplerReplies>().SamplerTime, 300);
}

void StackFlowTaken(FamilyStation& s, const Result&) {
    EXPECT_EQ(s.replies<FlowTransducerReplies>().StackFlow, 3600.0f);
}

}  // namespace

// A line that repeats the request: the answer is the repetition followed by the device's
// line, taken whole however it is cut, and handed on as received.
TEST_F(AsciiLinesOverSerial, RepeatedRequestInPieces) {
    Run({
        {"sampler data, cut inside the repetition and the answer", "DA_TEZA", {},
         "#0EGS\r" + kData, {2, 5, 6, 20},
         [](FamilyStation& s, const Result& r) {
             SamplerDataTaken(s, r);
             EXPECT_EQ(r.answer, "#0EGS\r" + kData);
         }},
        {"sampler start, the repetition alone first", "SA_TEZA", {}, "#0EMR\r!0EMR\r", {6},
         [](FamilyStation& s, const Result& r) {
             EXPECT_EQ(r.answer, "#0EMR\r!0EMR\r");
             EXPECT_TRUE(s.comm().LastResultLine.endsWith(
                 comm::Exchange::Text(u"TEZA-10 : ADR(14) je spuštěno.\r\n")));
         }},
        {"stack flow, cut after the repetition", "GELMA", "?IP", "?IP\r\nIP 100\r", {5},
         StackFlowTaken},
        {"stack flow, whole", "GELMA", "?IP", "?IP\r\nIP 100\r", {}, StackFlowTaken},
    });
}

// The repetition's CR arriving before its LF is not the transducer's answer: taken for it,
// the answer would have no number and the flow reading would be lost.
TEST_F(AsciiLinesOverSerial, RepetitionCutBetweenItsCrAndLf) {
    Run({
        {"stack flow", "GELMA", "?IP", "?IP\r\nIP 100\r", {4}, StackFlowTaken},
        {"revision", "GELMA", "?Rev", "?Rev\r\nRev 2.07\r", {2, 5},
         [](FamilyStation&, const Result& r) { EXPECT_EQ(r.answer, "?Rev\r\nRev 2.07\r"); }},
    });
}

// A line that does not repeat the request (RS-232): the device's own line is the answer.
TEST_F(AsciiLinesOverSerial, AnswerWithoutTheRepeatedRequest) {
    Run({
        {"sampler data", "DA_TEZA", {}, kData, {10},
         [](FamilyStation& s, const Result& r) {
             SamplerDataTaken(s, r);
             EXPECT_EQ(r.answer, kData);
         }},
        {"sampler address", "AR_TEZA", {}, "!GA0E\r", {},
         [](FamilyStation& s, const Result& r) {
             EXPECT_EQ(r.answer, "!GA0E\r");
             EXPECT_EQ(s.replies<SamplerReplies>().SamplerAddress, 14);
         }},
        {"stack flow", "GELMA", "?IP", "IP 100\r", {3}, StackFlowTaken},
    });
}

// An answer that ends early is a time-out on either kind of line, never a reading.
TEST_F(AsciiLinesOverSerial, AnswerThatEndsEarlyIsATimeOut) {
    Run({
        {"repeated request, data cut short", "DA_TEZA", {}, "#0EGS\r!0EGS5000003E8\r", {6},
         [](FamilyStation& s, const Result& r) {
             EXPECT_EQ(r.answer, "ERR3");
             EXPECT_EQ(s.replies<SamplerReplies>().SamplerFlow, 0.0f);
         }},
        {"data cut short", "DA_TEZA", {}, "!0EGS5000003E8\r", {},
         [](FamilyStation& s, const Result& r) {
             EXPECT_EQ(r.answer, "ERR3");
             EXPECT_EQ(s.replies<SamplerReplies>().SamplerFlow, 0.0f);
         }},
    });
}
