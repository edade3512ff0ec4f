/*
 * Tests the KOB2 and KOB3 spectrometric probe commands through the FamilyStation harness. Each
 * case primes the simulated device's answer, runs a command code, and checks three things: the
 * frame sent, what Answer and LastResultLine hold, and the fields decoded into SpectroReplies and
 * RecordValue. A shared case table drives the round-trip test. Further tests cover the KOB2
 * parameter read at bus address 200, writes whose parameters are out of range, and short answers
 * that must leave every reading untouched.
 */
#include "comm/FamilyHarness.h"
#include "comm/SpectroProbeCommands.h"
#include "sim/SpectroProbeSim.h"
#include <functional>

using namespace familytest;

namespace {

// Returns a reference, so a setUp lambda's writes reach the station before Run and the checks read
// what the command stored.
SpectroReplies& Spectro(FamilyStation& s) { return s.replies<SpectroReplies>(); }

// The counts of the probes' own example: 60 minutes, K1 256, K2 2, K3 16777216.
const QByteArray kKob2Counts = Bytes({'N', 0, 60, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 0});
const QByteArray kKob3Counts = Bytes({'N', 0, 60, 0, 0, 1, 0, 0, 0, 0, 2});

// setUp runs before the command, and check runs after it; an empty resultLine leaves
// LastResultLine unchecked.
struct SpectroCase {
    const char* name;
    QByteArray code;
    std::function<void(SpectroReplies&)> setUp;
    QByteArray requestBody;
    QByteArray answerBody;
    bool answerIsDump;       // Answer holds the decimal dump of the answer frame
    QByteArray resultLine;   // LastResultLine after "A: 5"; "%" the dump
    std::function<void(FamilyStation&)> check;
};

const QList<SpectroCase>& SpectroCases() {
    static const QList<SpectroCase> cases = {
        {"KOB2 activity 300 x 10^2", "KOB2_A", {}, "D", Bytes({'D', 0x21, 0x2C}), true,
         " KOB2 A=30000 %\r\n",
         [](FamilyStation& s) { EXPECT_EQ(s.archive().RecordValue, 30000.0f); }},
        {"KOB2 channel 1", "KOB2_K1", {}, "N", kKob2Counts, true, " KOB2 K1=256 %\r\n",
         [](FamilyStation& s) {
             // FrameValues holds the answer body byte by byte: index 2 is the low minutes byte
             // (60), and index 11 is the top byte of channel 3 (1).
             EXPECT_EQ(Spectro(s).SpectroMinutes, 60);
             EXPECT_EQ(Spectro(s).SpectroCountK1, 256.0);
             EXPECT_EQ(Spectro(s).SpectroCountK2, 2.0);
             EXPECT_EQ(Spectro(s).SpectroCountK3, 16777216.0);
             EXPECT_EQ(s.archive().RecordValue, 256.0f);
             EXPECT_EQ(s.comm().FrameValues[2], 60.0);
             EXPECT_EQ(s.comm().FrameValues[11], 1.0);
         }},
        {"KOB2 channel 3 is exactly 2^24", "KOB2_K3", {}, "N", kKob2Counts, true,
         " KOB2 K3=16777216 %\r\n",
         [](FamilyStation& s) { EXPECT_EQ(s.archive().RecordValue, 16777216.0f); }},
        {"KOB2 channel 2", "KOB2_K2", {}, "N", kKob2Counts, true, " KOB2 K2=2 %\r\n", {}},
        {"KOB3 channel 2 leaves channel 3 alone", "KOB3_K2",
         [](SpectroReplies& r) { r.SpectroCountK3 = 77; }, "N", kKob3Counts, true,
         " KOB3 K2=2 %\r\n",
         [](FamilyStation& s) {
             // The KOB3 answer has no channel 3, so the 77 set before the run must survive.
             EXPECT_EQ(Spectro(s).SpectroCountK3, 77.0);
             EXPECT_EQ(s.archive().RecordValue, 2.0f);
         }},
        // The result line shows the single-precision reading.
        {"KOB3 channel 1 of an unsigned count", "KOB3_K1", {}, "N",
         Bytes({'N', 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9}), true, " KOB3 K1=4294967296 %\r\n",
         [](FamilyStation& s) { EXPECT_EQ(Spectro(s).SpectroCountK1, 4294967295.0); }},
        {"KOB3 parameters", "KOB3_R", {}, "R", Bytes({'R', 0, 7, 0, 20, 0, 40, 0, 100}), false,
         "\r\n KOB3 Adresa=7\r\n KOB3 L_roi=20\r\n KOB3 P_roi=40\r\n KOB3 Vys_N=100",
         [](FamilyStation& s) {
             // The KOB3 parameter answer is four 16-bit words (address, D1, D2, VN), with no D3,
             // KF or background.
             EXPECT_EQ(Spectro(s).SpectroAddress, 7);
             EXPECT_EQ(Spectro(s).SpectroD1, 20);
             EXPECT_EQ(Spectro(s).SpectroD2, 40);
             EXPECT_EQ(Spectro(s).SpectroVN, 100);
         }},
        {"KOB2 write, background 1234.5 rounds to even", "KOB2_W",
         [](SpectroReplies& r) {
             // These fields appear in the request as words: KF 1200 is 4,176, and the background
             // 1234.5 rounds to 1234, which is 4,210; both KOB2 writes end in the words 10 and 30.
             r.SpectroAddress = 5;
             r.SpectroD1 = 20;
             r.SpectroD2 = 40;
             r.SpectroD3 = 60;
             r.SpectroVN = 255;
             r.SpectroKF = 1200;
             r.SpectroBackground = 1234.5f;
         },
         Bytes({'W', 0, 5, 0, 20, 0, 40, 0, 60, 0, 255, 4, 176, 4, 210, 0, 10, 0, 30}), "W", false,
         " KOB2/3 %\r\n", {}},
        {"KOB2 write, background 1235.5 rounds up", "KOB2_W",
         [](SpectroReplies& r) { r.SpectroBackground = 1235.5f; },
         Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 212, 0, 10, 0, 30}), "W", false, {}, {}},
        {"KOB3 write", "KOB3_W",
         [](SpectroReplies& r) {
             // A KOB3 write carries only address, D1, D2 and VN, each as a 16-bit word.
             r.SpectroAddress = 9;
             r.SpectroD1 = 1;
             r.SpectroD2 = 2;
             r.SpectroVN = 3;
         },
         Bytes({'W', 0, 9, 0, 1, 0, 2, 0, 3}), "W", false, " KOB2/3 %\r\n", {}},
    };
    return cases;
}

}  // namespace

// Every case in the table goes through this one loop, each on a fresh station.
TEST(SpectroProbeCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const SpectroCase& c : SpectroCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        if (c.setUp) c.setUp(Spectro(s));
        // The first request byte is the command letter, and the simulated device answers that
        // letter with answerBody.
        s.Answer(c.requestBody.left(1), c.answerBody);
        const Result r = s.Run(c.code);
        EXPECT_EQ(r.command, sim::EncodeFrame(FamilyStation::kAddress, 0, c.requestBody));
        const QByteArray frame = AnswerFrame(FamilyStation::kAddress, c.answerBody);
        EXPECT_EQ(r.answer, c.answerIsDump ? Dump(frame) : QByteArray());
        // The "%" in the expected line stands for the decimal dump of the whole answer frame.
        if (!c.resultLine.isEmpty()) {
            QByteArray line = c.resultLine;
            line.replace("%", Dump(frame));
            EXPECT_EQ(s.comm().LastResultLine, "A: 5" + line);
        }
        if (c.check) c.check(s);
    }
}

// The KOB2's parameter read goes to bus address 200 whatever the probe's address is, and is
// answered from the probe's own address; the KOB3's goes to the probe.
TEST(SpectroProbeCommands, Kob2ParametersAreAskedAtAddress200) {
    FamilyStation s;
    // The KOB2 sits at bus address 9 and its parameter answer reports 9, while the request itself
    // goes out to 200.
    auto* kob2 = static_cast<sim::SpectroProbe*>(
        s.line->addDevice(std::make_unique<sim::SpectroProbe>(9, true, "KOB2")));
    kob2->parameterAddress = 9;
    kob2->windows = {21, 41, 61};
    kob2->vn = 200;
    // These are the largest accepted values; in the write below, KF 32767 becomes 127,255 and
    // background 65535 becomes 255,255.
    kob2->kf = 32767;
    kob2->background = 65535;
    const Result r = s.Run("KOB2_R", {}, 9);
    EXPECT_EQ(r.command, sim::EncodeFrame(200, 0, "R"));
    EXPECT_EQ(r.answer, "");
    const SpectroReplies& p = Spectro(s);
    EXPECT_EQ(p.SpectroAddress, 9);
    EXPECT_EQ(p.SpectroD1, 21);
    EXPECT_EQ(p.SpectroD2, 41);
    EXPECT_EQ(p.SpectroD3, 61);
    EXPECT_EQ(p.SpectroVN, 200);
    EXPECT_EQ(p.SpectroKF, 32767);
    EXPECT_EQ(p.SpectroBackground, 65535.0f);
    EXPECT_EQ(s.comm().LastResultLine,
              "A: 9\r\n KOB2 Adresa=9\r\n KOB2 L_roi=21\r\n KOB2 P_roi=41\r\n KOB2 Pp_roi=61\r\n"
              " KOB2 Vys_N=200\r\n KOB2 KF_KOB2=32767\r\n KOB2 Poza=65535\r\n");

    // What was read goes back unchanged.
    s.Run("KOB2_W", {}, 9);
    EXPECT_EQ(kob2->lastWrite, Bytes({'W', 0, 9, 0, 21, 0, 41, 0, 61, 0, 200, 127, 255, 255, 255,
                                      0, 10, 0, 30}));

    // Build only forms the command; the KOB3 read goes to the probe's own address 9.
    EXPECT_EQ(s.Build("KOB3_R", {}, 9).command, sim::EncodeFrame(9, 0, "R"));
}

// Each case breaks one range: D1 above 255, a negative word, or a background that rounds outside 0
// to 65535 (65535.6 becomes 65536, -0.6 becomes -1).
TEST(SpectroProbeCommands, ParametersThatCannotBeSentSendNothing) {
    struct Case {
        const char* name;
        QByteArray code;
        std::function<void(SpectroReplies&)> set;
    } cases[] = {
        {"D1 of 256", "KOB2_W", [](SpectroReplies& r) { r.SpectroD1 = 256; }},
        {"negative VN", "KOB3_W", [](SpectroReplies& r) { r.SpectroVN = -1; }},
        {"negative KF", "KOB2_W", [](SpectroReplies& r) { r.SpectroKF = -2; }},
        {"background above 65535", "KOB2_W", [](SpectroReplies& r) { r.SpectroBackground = 65535.6f; }},
        {"negative background", "KOB2_W", [](SpectroReplies& r) { r.SpectroBackground = -0.6f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        c.set(Spectro(s));
        EXPECT_EQ(s.Run(c.code).answer, "");
        EXPECT_TRUE(s.comm().monitor.Requests().contains(QStringLiteral(" ERROR !")));
        // Waits up to 50 ms so that a request already on its way would still be counted.
        s.server.waitForRequests(1, 50);
        EXPECT_TRUE(s.server.requests().isEmpty());
    }
}

// A short answer is a failure and no reply takes anything from it; an answer of the command
// byte alone ends without a result line, Answer empty.
TEST(SpectroProbeCommands, ShortAnswersLeaveTheReadingsAlone) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray answerBody;
        TransactionEnd end;
    } cases[] = {
        {"KOB2 counts without channel 3", "KOB2_K1", kKob3Counts, TransactionEnd::Failed},
        {"KOB3 counts cut in channel 2", "KOB3_K1", kKob3Counts.chopped(1), TransactionEnd::Failed},
        {"activity of one byte", "KOB2_A", Bytes({'D', 0x21}), TransactionEnd::Failed},
        {"KOB2 parameters cut", "KOB2_R", Bytes({'R', 0, 7, 0, 20}), TransactionEnd::Failed},
        {"KOB2 KF above 32767", "KOB2_R", Bytes({'R', 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 128, 0, 0, 9}),
         TransactionEnd::Failed},
        {"KOB3 parameters cut", "KOB3_R", Bytes({'R', 0, 7, 0, 20, 0, 40, 0}), TransactionEnd::Failed},
        {"echo alone", "KOB2_K1", "N", TransactionEnd::Completed},
        {"echo alone to the activity", "KOB2_A", "D", TransactionEnd::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // A KOB2 parameter read goes to address 200, so a probe at 7 is scripted to answer "R",
        // and Run targets 7.
        if (c.code == "KOB2_R")
            s.line->addDevice(std::make_unique<sim::SpectroProbe>(7, true, "KOB2"))->script(
                "R", {sim::SimAnswer::body(c.answerBody)});
        else
            s.Answer(c.answerBody.left(1), c.answerBody);
        SpectroReplies& r = Spectro(s);
        // Marking every reading with 77 exposes any field a partial answer would overwrite.
        r.SpectroMinutes = 77;
        r.SpectroCountK1 = r.SpectroCountK2 = r.SpectroCountK3 = 77;
        // The case "KOB2 KF above 32767" sends 128,0, which is 32768, so the whole answer is
        // refused and KF keeps its 77.
        r.SpectroD1 = r.SpectroKF = 77;
        r.SpectroAddress = 77;
        s.archive().RecordValue = 77;
        // The "stale" Answer passed in must come back empty whether the transaction failed or
        // completed.
        const Result result = s.Run(c.code, "stale", c.code == "KOB2_R" ? 7 : FamilyStation::kAddress);
        EXPECT_EQ(result.answer, "");
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(r.SpectroMinutes, 77);
        EXPECT_EQ(r.SpectroCountK1, 77.0);
        EXPECT_EQ(r.SpectroCountK2, 77.0);
        EXPECT_EQ(r.SpectroCountK3, 77.0);
        EXPECT_EQ(r.SpectroD1, 77);
        EXPECT_EQ(r.SpectroKF, 77);
        EXPECT_EQ(r.SpectroAddress, 77);
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
        // Only an echo-only answer completes, and it must end without a result line.
        if (c.end == TransactionEnd::Completed) EXPECT_TRUE(s.comm().LastResultLine.isEmpty());
    }
}
