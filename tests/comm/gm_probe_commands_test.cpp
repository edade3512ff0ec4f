/*
 * Drives each command of the GM probe family through a FamilyStation that sends UDP to a simulated
 * device, then checks the frame sent, the answer text, the result line and the reply variables the
 * decoder wrote. The main test is table-driven: each row gives a code and parameter, the reply
 * variables to preset, the request body the device must see, the answer body it returns, and the
 * expected results. The other tests cover a direct ProbeTransaction call, the clock codes that get
 * no answer, write values refused before sending, and malformed answers that must leave every
 * reply variable untouched. They also cover codes outside the family and the unframed ZI16 module.
 * Each case builds a fresh station, so nothing carries over between cases.
 */
#include "comm/FamilyHarness.h"
#include "comm/GmProbeCommands.h"
#include "common/Cp1250.h"
#include <functional>

using namespace familytest;

namespace {

// One row of the table. An empty setUp, resultLine or check skips that step in the loop below.
struct GmCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;                       // Answer as the caller passes it
    std::function<void(FamilyStation&)> setUp;  // reply variables the request reads
    QByteArray requestBody;
    QByteArray answerBody;
    QByteArray answer;                          // Answer afterwards; empty: no decoder wrote it
    QByteArray resultLine;                      // LastResultLine (without "A: 5")
    std::function<void(FamilyStation&)> check;
};

// Shorthand for the station's GmReplies. These are the variables the GM decoders write and the
// write requests read.
GmReplies& Gm(FamilyStation& s) { return s.replies<GmReplies>(); }

const QList<GmCase>& GmCases() {
    // The table is static, so it is built once for the whole run. Codes with a trailing 0x00 byte
    // pass an explicit length of 4 or 5, because QByteArray stops a plain literal at the first
    // NUL. "LAB\x01" "C" is split so that C is not read as part of the hex escape.
    static const QList<GmCase> cases = {
        {"TRV4T data", "N", {}, {}, "N", Bytes({'N', 0, 60, 0, 0, 4, 210, 0, 7}),
         "000001234 / 000060    Stav : 0   Pocet zaznamu : 007",
         " 000001234 / 000060    Stav : 0   Pocet zaznamu : 007\r\n",
         [](FamilyStation& s) {
             // Worked numbers for the TRV4T row: bytes 0,60 give the measuring time 60, and
             // 0,0,4,210 give 4*256+210 = 1234. The status comes from the byte after the value and
             // the record count from the last byte (7).
             EXPECT_EQ(s.archive().RecordMeasuringTime, 60);
             EXPECT_EQ(s.archive().RecordValue, 1234.0f);
             EXPECT_EQ(Gm(s).GmStatus, 0);
             EXPECT_EQ(Gm(s).GmDataByte9, 7);
         }},
        {"TRV4T data with the fault bit", "N", {}, {}, "N", Bytes({'N', 0, 60, 0, 0, 4, 210, 128, 7}),
         "000001234 / 000060    Stav : 128   Pocet zaznamu : 007", {},
         [](FamilyStation& s) { EXPECT_EQ(Gm(s).GmStatus, 128); }},
        {"TRV3D dose rate", "D_TRV3D", {}, {}, "D", Bytes({'D', 0x10, 0x7B}), "D000001230",
         " D000001230\r\n", [](FamilyStation& s) { EXPECT_EQ(s.archive().RecordValue, 1230.0f); }},
        {"TRV3D counts", "N_TRV3D", {}, {}, "N", Bytes({'N', 0, 10, 0, 0x0F, 0x12, 0x06}),
         "000000010000987654", {},
         [](FamilyStation& s) { EXPECT_EQ(s.archive().RecordValue, 987654.0f); }},
        {"TRV3D parameter text", "R_TRV3D", "P?", {}, "RP?", "RP1=100", "RP1=100", " RP1=100\r\n", {}},
        {"TRV3D L text", "L_TRV3D", "xy", {}, "Lxy", "Labc", "abc", " abc\r\n", {}},
        {"TRV3D write (dump only)", "W_TRV3D", Bytes({1, 2}), {}, Bytes({'W', 1, 2}), "WOK",
         {}, "   64 0 5 3 87 79 75 249 \r\n", {}},
        {"parameter block", "LRP", {}, {}, "LRP", Bytes({'L', 0, 100, 0, 200, 1, 44, 0, 10, 0, 1}), {}, {},
         [](FamilyStation& s) {
             // Each field of the parameter block is two bytes, high byte first: 0,100 = 100, 0,200
             // = 200, 1,44 = 300, 0,10 = 10 and 0,1 = 1. The block answer therefore needs all
             // eleven bytes.
             EXPECT_EQ(Gm(s).GmLimit1, 100);
             EXPECT_EQ(Gm(s).GmLimit2, 200);
             EXPECT_EQ(Gm(s).GmLimit3, 300);
             EXPECT_EQ(Gm(s).GmRecordNormal, 10);
             EXPECT_EQ(Gm(s).GmRecordAlarm, 1);
         }},
        {"parameter block write", "LWP", {},
         [](FamilyStation& s) {
             // In the block write each value goes out high byte first: 1000 as 3,232, 2000 as
             // 7,208, 65535 as 255,255 and 300 as 1,44. Here the record periods take two bytes,
             // unlike the one-byte LRTw writes, which refuse 256.
             Gm(s).GmLimit1 = 1000;
             Gm(s).GmLimit2 = 2000;
             Gm(s).GmLimit3 = 65535;
             Gm(s).GmRecordNormal = 300;
             Gm(s).GmRecordAlarm = 60;
         },
         Bytes({'L', 'W', 'P', 3, 232, 7, 208, 255, 255, 1, 44, 0, 60}), "LOK", "OK", " OK\r\n", {}},
        {"limit 2", QByteArray("LRL\x02"), {}, {}, QByteArray("LRL\x02"), Bytes({'L', 1, 44}),
         "000000300", "   Limit-2 : 000000300\r\n",
         [](FamilyStation& s) { EXPECT_EQ(Gm(s).GmLimit2, 300); }},
        {"alarm record period from the last body byte", QByteArray("LRT\x01"), {}, {},
         QByteArray("LRT\x01"), Bytes({'L', 1, 5}), "000000005", "   Cas Z(A): 000000005\r\n",
         [](FamilyStation& s) { EXPECT_EQ(Gm(s).GmRecordAlarm, 5); }},
        {"normal record period", QByteArray("LRT\x00", 4), {}, {}, QByteArray("LRT\x00", 4),
         Bytes({'L', 0, 12}), "000000012", "   Cas Z(N): 000000012\r\n",
         [](FamilyStation& s) { EXPECT_EQ(Gm(s).GmRecordNormal, 12); }},
        {"limit 2 write", QByteArray("LRLw\x02"), {}, [](FamilyStation& s) { Gm(s).GmLimit2 = 300; },
         Bytes({'L', 'W', 'L', 2, 1, 44}), "LOK", "OK", {}, {}},
        {"normal period write", QByteArray("LRTw\x00", 5), {},
         [](FamilyStation& s) { Gm(s).GmRecordNormal = 10; }, Bytes({'L', 'W', 'T', 0, 10}), "LOK",
         "OK", {}, {}},
        {"alarm period write", QByteArray("LRTw\x01"), {},
         [](FamilyStation& s) { Gm(s).GmRecordAlarm = 255; }, Bytes({'L', 'W', 'T', 1, 255}), "LOK",
         "OK", {}, {}},
        {"serial number text", "LRV", {}, {}, "LRV", QByteArray("LAB\x01" "C"), "AB ASC(1) C",
         " AB ASC(1) C\r\n", {}},
        {"stored record 5", "Z", Bytes({5}), {}, Bytes({'Z', 5}),
         Bytes({'Z', 1, 60, 0, 0, 0, 16, 39, 0, 0}), Cp("Záznam č.:5  N = 10000    T = 60"),
         Cp("Záznam č.:5  N = 10000    T = 60\r\n"),
         [](FamilyStation& s) {
             // The stored record is little-endian, the reverse of the N answers. After the flag
             // byte 1, bytes 60,0,0,0 give the time 60 and 16,39,0,0 give 16+39*256 = 10000.
             EXPECT_EQ(Gm(s).GmRecordFlag, 1);
             EXPECT_EQ(s.archive().RecordMeasuringTime, 60);
             EXPECT_EQ(s.archive().RecordValue, 10000.0f);
         }},
    };
    return cases;
}

}  // namespace

// In the LRT rows only the last answer byte is the period: 'L',1,5 gives 5, not 1*256+5 = 261. In
// LRL rows the two bytes after 'L' form the limit, so 'L',1,44 gives 300.
TEST(GmProbeCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const GmCase& c : GmCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // setUp runs before the answer is registered and the command runs, because write requests
        // are built from these variables.
        if (c.setUp) c.setUp(s);
        // Registers the body the simulated device returns when it receives this request body.
        s.Answer(c.requestBody, c.answerBody);
        const Result r = s.Run(c.code, c.parameter);
        // The whole frame is compared, so the station's address, the second header byte and the
        // encoder's checksum are checked along with the body.
        EXPECT_EQ(r.command, sim::EncodeFrame(FamilyStation::kAddress, 0, c.requestBody));
        EXPECT_EQ(r.answer, c.answer);
        // Every result line starts with "A: 5", the station's address. The parameter block row and
        // the three single-value write rows leave this check out.
        if (!c.resultLine.isEmpty()) EXPECT_EQ(s.comm().LastResultLine, "A: 5" + c.resultLine);
        if (c.check) c.check(s);
    }
}

// The command is sent through ProbeTransaction directly, with record byte 5, address 5, the
// simulated line's port and 127.0.0.2.
TEST(GmProbeCommands, RecordAnswerKeepsTheFrameAndIsLoggedOnce) {
    FamilyStation s;
    s.Answer(Bytes({'Z', 5}), Bytes({'Z', 1, 60, 0, 0, 0, 16, 39, 0, 0}));
    // Clearing first makes the count below hold only what this one transaction logged.
    s.comm().monitor.ClearLogHistory();
    QByteArray record = Bytes({5});
    QByteArray command = "Z";
    QString folder;
    ProbeTransaction(*s.station, command, record, 5, "Z", int(s.line->port()), "127.0.0.2", folder);
    // ReceiveResult keeps the whole framed answer, not just the body the decoder read.
    EXPECT_EQ(s.comm().ReceiveResult, AnswerFrame(5, Bytes({'Z', 1, 60, 0, 0, 0, 16, 39, 0, 0})));
    EXPECT_EQ(s.comm().monitor.LogHistory().size(), 1);
}

// The probe sets its clock from "T" and never answers: the transaction ends at once with its
// own result line, even with a time-out far longer than any test may run.
TEST(GmProbeCommands, ClockCodesExpectNoAnswer) {
    for (const QByteArray code : {"TW", "Tw", "T"}) {
        SCOPED_TRACE(code.constData());
        FamilyStation s;
        // A ten-minute time-out would hang the test if the transaction waited for an answer, so
        // passing shows it ends at once.
        s.comm().AnswerTimeout = 600000.0f;
        // The "stale" parameter must not reach the request. TW and Tw send 'T' followed by the
        // seven bytes below, while a bare T sends the letter alone.
        const Result r = s.Run(code, "stale");
        const QByteArray body = code == "T" ? QByteArray("T") : Bytes({'T', 5, 3, 7, 234, 14, 7, 9});
        EXPECT_EQ(r.command, sim::EncodeFrame(5, 0, body));
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(s.comm().LastResultLine, "A: 5" + Cp("Příkaz 'T' je bez odpovědi !") + "\r\n");
        // The transaction does not wait for the device, so the test waits up to two seconds for
        // the frame to reach the simulated server before reading its body.
        ASSERT_TRUE(s.server.waitForRequests(1, 2000));
        EXPECT_EQ(s.server.requests().front().body, body);
    }
}

// Each row breaks a range check: the single-byte periods take 0 to 255, the limits 0 to 65535, and
// the block refuses a negative limit.
TEST(GmProbeCommands, WriteValuesOutOfRangeSendNothing) {
    struct Case {
        const char* name;
        QByteArray code;
        std::function<void(GmReplies&)> set;
    } cases[] = {
        {"period of 256 minutes", QByteArray("LRTw\x00", 5), [](GmReplies& g) { g.GmRecordNormal = 256; }},
        {"negative period", QByteArray("LRTw\x01"), [](GmReplies& g) { g.GmRecordAlarm = -1; }},
        {"limit above 65535", QByteArray("LRLw\x03"), [](GmReplies& g) { g.GmLimit3 = 65536; }},
        {"block with a negative limit", "LWP", [](GmReplies& g) { g.GmLimit1 = -5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        c.set(s.replies<GmReplies>());
        const Result r = s.Run(c.code, "x");
        EXPECT_EQ(r.answer, "");
        // The refusal appears as " ERROR !" in the monitor's request log instead of as a sent
        // frame.
        EXPECT_TRUE(s.comm().monitor.Requests().contains(QStringLiteral(" ERROR !")));
        // The short wait gives any datagram that was sent time to arrive; its result is ignored
        // because none is expected.
        s.server.waitForRequests(1, 50);
        EXPECT_TRUE(s.server.requests().isEmpty());
    }
}

// An answer that is short, carries a count the station cannot hold, or fails its checksum
// ends as a failure, and no reply variable takes anything from it.
TEST(GmProbeCommands, MalformedAnswersLeaveNoValueBehind) {
    // The bad-checksum row copies a valid frame with its last byte replaced by 0. The length row
    // declares 12 body bytes but carries only nine, followed by one final byte.
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        QByteArray requestBody;
        QByteArray answerBody;   // framed by the device
        QByteArray raw;          // or sent as it is
        const char* result;
    } cases[] = {
        {"short data answer", "N", {}, "N", Bytes({'N', 0, 60, 0, 0, 4}), {}, ""},
        {"count of 2^31", "N", {}, "N", Bytes({'N', 0, 60, 128, 0, 0, 0, 0, 7}), {}, ""},
        {"short dose rate", "D_TRV3D", {}, "D", Bytes({'D', 0x10}), {}, ""},
        {"short TRV3D counts", "N_TRV3D", {}, "N", Bytes({'N', 0, 10, 0, 0}), {}, ""},
        {"record of LEN 3", "Z", Bytes({5}), Bytes({'Z', 5}), Bytes({'Z', 1, 60}), {}, ""},
        {"record time of 2^31 s", "Z", Bytes({5}), Bytes({'Z', 5}),
         Bytes({'Z', 1, 0, 0, 0, 128, 16, 39, 0, 0}), {}, ""},
        {"short parameter block", "LRP", {}, "LRP", Bytes({'L', 0, 100, 0, 200, 1, 44, 0, 10, 0}), {}, ""},
        {"short limit", QByteArray("LRL\x01"), {}, QByteArray("LRL\x01"), Bytes({'L', 1}), {}, ""},
        {"bad checksum", "N", {}, "N", {},
         AnswerFrame(5, Bytes({'N', 0, 60, 0, 0, 4, 210, 0, 7})).chopped(1) + char(0), "ERR3"},
        {"length byte larger than the answer", "N", {}, "N", {},
         Bytes({'@', 0, 5, 12, 'N', 0, 60, 0, 0, 4, 210, 0, 7, 0}), "ERR3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        GmReplies& gm = s.replies<GmReplies>();
        // 77 is a sentinel that no decoder in these rows writes, so any change shows that a failed
        // answer leaked a value.
        gm.GmStatus = 77;
        gm.GmDataByte9 = 77;
        gm.GmLimit1 = gm.GmLimit2 = gm.GmLimit3 = 77;
        gm.GmRecordNormal = gm.GmRecordAlarm = 77;
        gm.GmRecordFlag = 77;
        s.archive().RecordValue = 77;
        s.archive().RecordMeasuringTime = 77;
        // AnswerRaw sends the bytes as given, so frames with a wrong checksum or length can reach
        // the station.
        if (c.raw.isEmpty()) s.Answer(c.requestBody, c.answerBody);
        else s.AnswerRaw(c.requestBody, c.raw);
        const Result r = s.Run(c.code, c.parameter);
        // Decoder refusals end with an empty answer, while frame errors caught before decoding end
        // with "ERR3".
        EXPECT_EQ(r.answer, c.result);
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
        EXPECT_EQ(s.archive().RecordMeasuringTime, 77);
        EXPECT_EQ(gm.GmStatus, 77);
        EXPECT_EQ(gm.GmDataByte9, 77);
        EXPECT_EQ(gm.GmLimit1, 77);
        EXPECT_EQ(gm.GmLimit2, 77);
        EXPECT_EQ(gm.GmRecordAlarm, 77);
        EXPECT_EQ(gm.GmRecordFlag, 77);
    }
}

// Build only forms the request without sending it. Refused here are LRL selector 4 (the rows above
// use 1 to 3), LRT selector 2 (the rows use 0 and 1), and the lowercase lrp.
TEST(GmProbeCommands, CodesOutsideTheFamilyAreRefused) {
    FamilyStation s;
    for (const QByteArray code : {QByteArray("LRL\x04"), QByteArray("LRT\x02"), QByteArray("lrp")}) {
        const Result r = s.Build(code, "x");
        EXPECT_EQ(r.answer, AnswerResultCodes::UnknownCommand) << code.toHex().constData();
    }
}

TEST(Zi16Module, UnframedDataAndVersion) {
    FamilyStation s;
    // ZI16 requests are not framed. The counts 2 and 1 match the two-byte N request (letter and
    // address) and the one-byte V request checked below.
    s.device->expectUnframed("N", 2);
    s.device->expectUnframed("V", 1);
    s.AnswerRaw("N", Bytes({'N', 5, 200, 10}));
    s.AnswerRaw("V", Bytes({'V', 3}));
    // -1 makes a value that was never written stand out.
    s.archive().RecordValue = -1;
    Result r = s.Run("N_ZI16");
    EXPECT_EQ(r.command, Bytes({'N', 5}));
    // The answer is a decimal dump of the raw bytes, where 78 is 'N'.
    EXPECT_EQ(r.answer, "78 5 200 10 ");
    EXPECT_EQ(s.archive().RecordMeasuringTime, 5);
    // Time 5 comes from the byte after 'N', and 200*256+10 gives 51210.
    EXPECT_EQ(s.archive().RecordValue, 51210.0f);
    EXPECT_EQ(s.comm().LastResultLine, "A: 5 Pmer=51210 78 5 200 10 \r\n");
    EXPECT_EQ(s.comm().ReceiveResult, Bytes({'N', 5, 200, 10}));  // FinishLogged keeps it

    r = s.Run("V_ZI16");
    EXPECT_EQ(r.command, "V");
    // The V answer is dumped the same way, where 86 is 'V'.
    EXPECT_EQ(s.comm().LastResultLine, "A: 5   86 3 \r\n");

    // A ZI16 address must fit its one request byte.
    r = s.Build("N_ZI16", {}, 300);
    EXPECT_EQ(r.answer, "");
}
