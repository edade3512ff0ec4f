/*
 * Drives the radon probe's commands through a FamilyStation harness over UDP. For each command it
 * checks the request frame, the answer text, the result line, ReceiveResult and the decoded reply
 * variables. A table of cases feeds one loop. A second table seeds the watched replies with 77,
 * sends answers that are short or out of range, and expects none of those values to change. A
 * fixture puts a simulated RadonProbe at address 8 on the line and reads whole spectra block by
 * block, then spoils the fourth block three ways and expects the whole read-out to fail.
 */
#include "comm/FamilyHarness.h"
#include "comm/RadonProbeCommands.h"
#include "common/Cp1250.h"
#include "sim/RadonProbeSim.h"
#include <functional>

using namespace familytest;

namespace {

RadonReplies& Radon(FamilyStation& s) { return s.replies<RadonReplies>(); }

// Builds one 16-byte spectrum block of consecutive values, e.g. Sixteen(100) holds 100..115;
// chopping one byte gives the 15-channel block the failure cases use.
QByteArray Sixteen(int first) {
    QByteArray bytes;
    for (int i = 0; i < 16; ++i) bytes += char(first + i);
    return bytes;
}

struct RadonCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;
    QByteArray requestBody;
    QByteArray answerBody;
    QByteArray answer;
    QByteArray resultLine;      // after "A: 5"; empty: no result line
    QByteArray receiveResult;   // what the decoder leaves there
    // Optional extra assertions on the decoded reply variables and the archive; cases without one
    // check only the wire and the result fields.
    std::function<void(FamilyStation&)> check;
};

const QList<RadonCase>& RadonCases() {
    // Built once and shared by every run of the loop. Where a result line is given, it lists the
    // answer bytes after the first letter as decimal numbers, each followed by a space: "SC1"
    // gives "67 49 " and 'R',0 gives "0 ".
    static const QList<RadonCase> cases = {
        {"parameters", "RLRP", {}, "LRP",
         Bytes({'L', 20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26, 7}),
         "D1:20 D2: 60 D3: 120  Rkako: 1000  Rzazn: 2  Rzesi: 7",
         " D1:20 D2: 60 D3: 120  Rkako: 1000  Rzazn: 2  Rzesi: 7\r\n",
         Bytes({20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26, 7}),
         [](FamilyStation& s) {
             const RadonReplies& r = Radon(s);
             EXPECT_EQ(r.RadonWindows, (std::array<qint16, 3>{20, 60, 120}));
             // The two calibration bytes are read high byte first: 3*256+232 = 1000.
             EXPECT_EQ(r.RadonCalibration, 1000);
             EXPECT_EQ(r.RadonRecordSetting, 2);
             EXPECT_EQ(r.RadonClockText, "14:30:05 11.12.2026");
             EXPECT_EQ(r.RadonGain, 7);
         }},
        {"data", "RN", {}, "N",
         Bytes({'N', 0, 11, 0, 22, 0, 4, 2, 0, 0, 0, 0, 140, 3, 0xAA, 0x55, 21, 45}),
         Cp("000000512/ 000000140   ImpVN = 3    T = 21 °C   H = 45 %"),
         Cp(" 000000512/ 000000140   ImpVN = 3    T = 21 °C   H = 45 %\r\n"), {},
         [](FamilyStation& s) {
             const RadonReplies& r = Radon(s);
             EXPECT_EQ(r.RadonWord1, 11);
             EXPECT_EQ(r.RadonWord2, 22);
             EXPECT_EQ(r.RadonRecordCount, 4);
             // Impulses come from two bytes high-first (2,0 gives 512), and activity from the four
             // bytes that follow (0,0,0,140 gives 140).
             EXPECT_EQ(r.RadonImpulses, 512);
             EXPECT_EQ(r.RadonActivity, 140);
             EXPECT_EQ(r.RadonImpVN, 3);
             EXPECT_EQ(r.RadonTemperature, 21);
             EXPECT_EQ(r.RadonHumidity, 45);
             // The data answer also sets the archive's temperature and humidity, as floats, from
             // the last two bytes.
             EXPECT_EQ(s.archive().RecordT, 21.0f);
             EXPECT_EQ(s.archive().RecordH, 45.0f);
         }},
        {"data with an activity of 300", "RN", {}, "N",
         Bytes({'N', 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 1, 44, 0, 1, 2, 20, 50}),
         Cp("000000009/ 000000300   ImpVN = 0    T = 20 °C   H = 50 %"),
         Cp(" 000000009/ 000000300   ImpVN = 0    T = 20 °C   H = 50 %\r\n"), {},
         [](FamilyStation& s) { EXPECT_EQ(Radon(s).RadonActivity, 300); }},
        {"record 300", "RZ", Bytes({1, 44}), Bytes({'Z', 1, 44}),
         Bytes({'Z', 44, 13, 5, 1, 2, 0, 10, 0, 20, 1, 0, 255, 255, 9}), {}, {}, {},
         [](FamilyStation& s) {
             const RadonReplies& r = Radon(s);
             // Only the low byte of the parameter 1,44 (300) comes back as the record number, 44.
             EXPECT_EQ(r.RadonRecordNumber, 44);
             EXPECT_EQ(r.RadonRecordTimeText, "13:05");
             EXPECT_EQ(r.RadonRecordBytes, (std::array<qint16, 2>{1, 2}));
             // The words are unsigned 16-bit pairs held in qint32: 1,0 gives 256 and 255,255 gives
             // 65535, not -1.
             EXPECT_EQ(r.RadonRecordWords, (std::array<qint32, 4>{10, 20, 256, 65535}));
             EXPECT_EQ(r.RadonImpVN, 9);
         }},
        {"records deleted", "RR", {}, "R", Bytes({'R', 0}), "0 ", " 0 \r\n", Bytes({0}), {}},
        {"current spectrum cleared", "SC1", {}, "SC1", "SC1", "67 49 ", " 67 49 \r\n", "C1", {}},
        {"parameters written", "RLWP", Bytes({20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26, 7}),
         Bytes({'L', 'W', 'P', 20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26, 7}), "LOK",
         "79 75 ", " 79 75 \r\n", "OK", {}},
        {"current spectrum from channel 17", "SA", Bytes({17}), Bytes({'S', 'A', 17}),
         "SA" + Sixteen(100), Sixteen(100), {}, Sixteen(100), {}},
        {"buffered spectrum from channel 81", "SB", Bytes({81}), Bytes({'S', 'B', 81}),
         "SB" + Sixteen(0), Sixteen(0), {}, Sixteen(0), {}},
    };
    return cases;
}

}  // namespace

TEST(RadonProbeCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const RadonCase& c : RadonCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // The simulated device is keyed by the request's leading command bytes: two for the
        // two-letter spectrum and clear codes, one letter otherwise.
        s.Answer(c.requestBody.left(c.code == "SC1" || c.code == "SA" || c.code == "SB" ? 2 : 1),
                 c.answerBody);
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.command, sim::EncodeFrame(FamilyStation::kAddress, 0, c.requestBody));
        EXPECT_EQ(r.answer, c.answer);
        // With no result line expected, LastResultLine must stay empty rather than hold the bare
        // "A: 5" prefix.
        EXPECT_EQ(s.comm().LastResultLine, c.resultLine.isEmpty() ? QByteArray() : "A: 5" + c.resultLine);
        EXPECT_EQ(s.comm().ReceiveResult, c.receiveResult);
        if (c.check) c.check(s);
    }
}

// An answer without all of a decoder's fields fails, and no reply variable takes anything
// from it: no reading made partly of the last answer's values.
TEST(RadonProbeCommands, ShortOrOutOfRangeAnswersChangeNothing) {
    // Each answer lacks a field or holds a value beyond the reply's type. Calibration 128,0 is
    // 32768, past qint16. The record count is 32768 too. The activity 128,0,0,0 is 2^31, past
    // qint32.
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        QByteArray answerBody;
    } cases[] = {
        {"parameters without the gain", "RLRP", {}, Bytes({'L', 20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26})},
        {"calibration of 32768", "RLRP", {}, Bytes({'L', 1, 2, 3, 128, 0, 2, 5, 30, 14, 11, 12, 26, 7})},
        {"data without the humidity", "RN", {}, Bytes({'N', 0, 11, 0, 22, 0, 4, 2, 0, 0, 0, 0, 140, 3, 0, 0, 21})},
        {"record count of 32768", "RN", {}, Bytes({'N', 0, 1, 0, 2, 128, 0, 2, 0, 0, 0, 0, 140, 3, 0, 0, 21, 45})},
        {"activity of 2^31", "RN", {}, Bytes({'N', 0, 1, 0, 2, 0, 4, 2, 0, 128, 0, 0, 0, 3, 0, 0, 21, 45})},
        {"record without its ImpVN", "RZ", Bytes({0, 1}), Bytes({'Z', 1, 13, 5, 1, 2, 0, 10, 0, 20, 1, 0, 255, 255})},
        {"spectrum block of 15 channels", "SA", Bytes({1}), "SA" + Sixteen(1).chopped(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // Spectrum answers are keyed by "SA"; the others by the first byte of the answer body,
        // which matches the request's command letter.
        s.Answer(c.code == "SA" ? "SA" : c.answerBody.left(1), c.answerBody);
        RadonReplies& r = Radon(s);
        // Seeding with 77 makes any partial write by a failing decoder show as a changed value.
        r.RadonWindows = {77, 77, 77};
        r.RadonCalibration = r.RadonRecordCount = r.RadonImpVN = r.RadonRecordNumber = 77;
        r.RadonWord1 = r.RadonActivity = 77;
        r.RadonRecordTimeText = "77";
        s.archive().RecordT = 77;
        const Result result = s.Run(c.code, c.parameter);
        EXPECT_EQ(result.answer, "");
        EXPECT_EQ(r.RadonWindows, (std::array<qint16, 3>{77, 77, 77}));
        EXPECT_EQ(r.RadonCalibration, 77);
        EXPECT_EQ(r.RadonRecordCount, 77);
        EXPECT_EQ(r.RadonImpVN, 77);
        EXPECT_EQ(r.RadonRecordNumber, 77);
        EXPECT_EQ(r.RadonWord1, 77);
        EXPECT_EQ(r.RadonActivity, 77);
        EXPECT_EQ(r.RadonRecordTimeText, "77");
        EXPECT_EQ(s.archive().RecordT, 77.0f);
    }
}

// Channel c of the current spectrum holds c+1 and of the buffered one 200-c, so each channel's
// value tells where it came from.
class RadonSpectrumReadout : public ::testing::Test {
protected:
    RadonSpectrumReadout() {
        probe = static_cast<sim::RadonProbe*>(s.line->addDevice(std::make_unique<sim::RadonProbe>(8)));
        for (int c = 0; c < sim::RadonProbe::Channels; ++c) {
            probe->current[c] = quint8(c + 1);
            probe->buffered[c] = quint8(200 - c);
        }
    }
    // Returns nullopt when the read-out fails; a value only when every block arrived.
    std::optional<comm::RadonSpectrum> Read(const char* code) {
        return comm::ReadRadonSpectrum(*s.station, code, QStringLiteral("127.0.0.2"),
                                       int(s.line->port()), 8);
    }
    FamilyStation s;
    sim::RadonProbe* probe = nullptr;
};

// The spectrum comes whole, block by block in channel order, each block in its place.
TEST_F(RadonSpectrumReadout, ArrivesWholeAndInOrder) {
    const auto current = Read("SA");
    ASSERT_TRUE(current.has_value());
    // Six blocks of 16 channels starting at channel 1 cover the 96 channels, asked in ascending
    // order.
    EXPECT_EQ(probe->blocksAsked, (QList<int>{1, 17, 33, 49, 65, 81}));
    for (int c = 0; c < comm::RadonSpectrumChannels; ++c) EXPECT_EQ((*current)[c], c + 1) << c;

    const auto buffered = Read("SB");
    ASSERT_TRUE(buffered.has_value());
    EXPECT_EQ((*buffered)[0], 200);
    // Buffered channel 95 holds 200-95 = 105, so the last block landed at the end.
    EXPECT_EQ((*buffered)[95], 105);
}

// A block that comes short, or not at all, fails the whole read-out: no spectrum is handed
// back with channels that this read-out did not fill.
TEST_F(RadonSpectrumReadout, AShortOrMissingBlockFailsTheSpectrum) {
    // A well-formed block reused for the first three scripted answers, so that only the fourth
    // goes wrong.
    const sim::SimAnswer whole = sim::SimAnswer::body("SA" + Sixteen(1));
    struct Case {
        const char* name;
        std::function<void()> arrange;  // what goes wrong with the fourth block
    } cases[] = {
        {"block cut short on the line",
         [&] { s.line->addFault(8, "SA", sim::SimFault::shortBy(2)); }},
        {"block of 15 channels in a sound frame",
         [&] { probe->script("SA", {whole, whole, whole, sim::SimAnswer::body("SA" + Sixteen(1).chopped(1))}); }},
        {"block not answered",
         [&] { probe->script("SA", {whole, whole, whole, sim::SimAnswer::silent()}); }},
    };
    // All cases share one fixture, so faults and scripts are cleared after each one; otherwise a
    // later case would also fail from an earlier spoil.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_FALSE(Read("SA").has_value());
        s.line->clearFaults();
        probe->clearScripts();
    }
    // Nothing wrong any more: the next read-out is whole again.
    EXPECT_TRUE(Read("SA").has_value());
}
