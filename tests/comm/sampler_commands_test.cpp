/*
 * Runs the TEZA-10 sampler commands against a device that checks the exact request bytes and
 * answers with a raw line. Each case can seed the reply variables or queue prompt input before
 * Run. It then checks the request, the full answer kept in Answer and ReceiveResult, the result
 * line after "A: " and the address, and the decoded values. Further tests cover a new address that
 * is cancelled or out of range, malformed hex or short answers that must leave the seeded 77s
 * alone, and the two-digit hex form of an address.
 */
#include "comm/FamilyHarness.h"
#include "comm/SamplerCommands.h"
#include "common/Cp1250.h"
#include <functional>

// The air sampler TEZA-10 in its ASCII dialect ("#", address digits, command, CR), over UDP
// against a device scripted byte for byte.

using namespace familytest;

namespace {

SamplerReplies& Sampler(FamilyStation& s) { return s.replies<SamplerReplies>(); }

// The example of the sampler's data answer: address 01, state 5, 1000 l, 300 s, 25.0 m3/h.
const QByteArray kSamplerData = "!01GS5000003E80000012C00FA\r";

// Requests starting with "#" are taken unframed, and AnswerLine replies to them with the given
// line byte for byte.
struct SamplerFixture : FamilyStation {
    SamplerFixture() { device->expectUnframed("#"); }
    void AnswerLine(const QByteArray& line) { AnswerRaw("#", line); }
};

struct SamplerCase {
    const char* name;
    QByteArray code;
    // Passed to Run. The data read puts it into the request ("#0AGS" for 10), while start and stop
    // take SamplerAddress instead.
    int address;
    // Runs before the answer is scripted. It seeds SamplerAddress or the prompt's queued input,
    // which some commands read to build the request.
    std::function<void(SamplerFixture&)> setUp;
    QByteArray request;
    QByteArray answerLine;
    QByteArray resultLine;  // after "A:" and the address; empty: none
    std::function<void(SamplerReplies&)> check;
};

const QList<SamplerCase>& SamplerCases() {
    static const QList<SamplerCase> cases = {
        {"read the address", "AR_TEZA", 5, {}, "#GA\r", "!GA1F\r",
         " !GA1F\r\r\nAdresa TEZA-10 : 1F\r\n",
         [](SamplerReplies& r) { EXPECT_EQ(r.SamplerAddress, 31); }},
        {"read the data at address 10", "DA_TEZA", 10,
         [](SamplerFixture& s) { Sampler(s).SamplerAddress = 99; }, "#0AGS\r", kSamplerData,
         Cp(" !01GS5000003E80000012C00FA\r\r\nAdresa TEZA : 1\r\nStav TEZA : 00000101\r\n"
            "Prosátý objem [m3] TEZA : 1\r\nČas prosávání [s] TEZA : 300\r\n"
            "Průtok [m3/h] TEZA : 25\r\n"),
         [](SamplerReplies& r) {
             // The answer's own address 01 replaces the seeded 99, even though the request went to
             // 0A.
             EXPECT_EQ(r.SamplerAddress, 1);
             EXPECT_EQ(r.SamplerState, 5);
             // From the example: 3E8 hex is 1000 l, stored as 1.0 m3. 12C is 300 s, FA is 250,
             // giving 25.0 m3/h, and state 5 shows as 00000101.
             EXPECT_EQ(r.SamplerVolume, 1.0f);
             EXPECT_EQ(r.SamplerTime, 300);
             EXPECT_EQ(r.SamplerFlow, 25.0f);
             EXPECT_EQ(r.SamplerNewHex, "0A");
         }},
        {"data with fractions", "DA_TEZA", 1, {}, "#01GS\r", "!01GS0000004D200000000000F\r",
         Cp(" !01GS0000004D200000000000F\r\r\nAdresa TEZA : 1\r\nStav TEZA : 00000000\r\n"
            "Prosátý objem [m3] TEZA : 1.234\r\nČas prosávání [s] TEZA : 0\r\n"
            "Průtok [m3/h] TEZA : 1.5\r\n"),
         [](SamplerReplies& r) {
             // 4D2 hex is 1234 l, giving 1.234 m3, and a flow of F (15) gives 1.5 m3/h.
             EXPECT_EQ(r.SamplerVolume, 1.234f);
             EXPECT_EQ(r.SamplerFlow, 1.5f);
         }},
        {"start at address 5", "SA_TEZA", 5, [](SamplerFixture& s) { Sampler(s).SamplerAddress = 5; },
         "#05MR\r", "!05MR\r", Cp(" !05MR\r\r\nTEZA-10 : ADR(5) je spuštěno.\r\n"),
         [](SamplerReplies& r) { EXPECT_EQ(r.SamplerAddress, 5); }},
        {"stop at address 255", "TO_TEZA", 5,
         [](SamplerFixture& s) { Sampler(s).SamplerAddress = 255; }, "#FFMS\r", "!FFMS\r",
         Cp(" !FFMS\r\r\nTEZA-10 : ADR(255) je zastaveno.\r\n"), {}},
        {"start at address 300 goes to 2C", "SA_TEZA", 5,
         [](SamplerFixture& s) { Sampler(s).SamplerAddress = 300; }, "#2CMR\r", "!2CMR\r",
         Cp(" !2CMR\r\r\nTEZA-10 : ADR(44) je spuštěno.\r\n"), {}},
        {"start not confirmed: no result line", "SA_TEZA", 5,
         [](SamplerFixture& s) { Sampler(s).SamplerAddress = 5; }, "#05MR\r", "!05XX\r", {},
         [](SamplerReplies& r) { EXPECT_EQ(r.SamplerAddress, 5); }},
        {"new address 7", "AW_TEZA", 5,
         [](SamplerFixture& s) {
             Sampler(s).SamplerAddress = 1;
             s.temp.prompt.inputs.push_back(QStringLiteral("7"));
         },
         "#01SA07\r", "!SA07\r", " !SA07\r\r\nAdresa TEZA-10 : 7\r\n",
         [](SamplerReplies& r) {
             EXPECT_EQ(r.SamplerAddress, 7);
             // The request goes to the old address, kept as "01", while the new one "07" is both
             // sent and stored.
             EXPECT_EQ(r.SamplerAddressHex, "01");
             EXPECT_EQ(r.SamplerNewHex, "07");
         }},
        {"new address typed with a comma, halves to even", "AW_TEZA", 5,
         [](SamplerFixture& s) {
             // " 12,5" is read with a comma as the decimal sign and rounds to even, 12, sent as 0C
             // from the old address 16 (hex 10).
             Sampler(s).SamplerAddress = 16;
             s.temp.prompt.inputs.push_back(QStringLiteral(" 12,5"));
         },
         "#10SA0C\r", "!SA0C\r", " !SA0C\r\r\nAdresa TEZA-10 : C\r\n",
         [](SamplerReplies& r) { EXPECT_EQ(r.SamplerAddress, 12); }},
    };
    return cases;
}

}  // namespace

TEST(SamplerCommands, RequestsAndDecodedRepliesByteForByte) {
    for (const SamplerCase& c : SamplerCases()) {
        SCOPED_TRACE(c.name);
        SamplerFixture s;
        if (c.setUp) c.setUp(s);
        s.AnswerLine(c.answerLine);
        const Result r = s.Run(c.code, {}, c.address);
        EXPECT_EQ(r.command, c.request);
        // Waits up to 1000 ms for the scripted device to log the request, then compares the bytes
        // it really received.
        ASSERT_TRUE(s.server.waitForRequests(1, 1000));
        EXPECT_EQ(s.server.requests().front().wire, c.request);
        // The whole answer as received, in Answer and (logged end) in ReceiveResult.
        EXPECT_EQ(r.answer, c.answerLine);
        EXPECT_EQ(s.comm().ReceiveResult, c.answerLine);
        // The result line is led by the address given to Run, not by SamplerAddress.
        const QByteArray lead = "A: " + QByteArray::number(c.address);
        EXPECT_EQ(s.comm().LastResultLine, c.resultLine.isEmpty() ? QByteArray() : lead + c.resultLine);
        if (c.check) c.check(Sampler(s));
    }
}

// A cancelled box, a reply that is no number and an address outside 0..255 send nothing.
TEST(SamplerCommands, NewAddressOutOfRangeOrCancelledSendsNothing) {
    // nullopt is the cancelled box. Each of the others is too large, negative, not a number, or
    // empty.
    const std::optional<QString> replies[] = {std::nullopt, QStringLiteral("256"), QStringLiteral("-1"),
                                              QStringLiteral("abc"), QStringLiteral("")};
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.value_or(QStringLiteral("<cancelled>")).toStdString());
        SamplerFixture s;
        s.AnswerLine("!SA00\r");
        Sampler(s).SamplerAddress = 3;
        s.temp.prompt.inputs.push_back(reply);
        const Result r = s.Run("AW_TEZA", "kept");
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(Sampler(s).SamplerAddress, 3);
        EXPECT_TRUE(s.temp.prompt.asked.contains(
            QStringLiteral("Nastavení adresy TEZA-10|Zadej hodnotu mezi 0 - 255")));
        // A short wait gives a stray request time to arrive before the log is checked empty.
        s.server.waitForRequests(1, 50);
        EXPECT_TRUE(s.server.requests().isEmpty());
    }
}

// An answer with anything but 0-9 and A-F in a hexadecimal field, a state that is no
// digit, or a time beyond 32 bits is a failure that changes no reading; an answer that ends
// early never completes and ends in the time-out.
TEST(SamplerCommands, BadHexOrShortAnswersAreFailures) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray answerLine;
        // "" for an answer that arrives but fails to decode; "ERR3" for one that ends early and so
        // runs into the time-out.
        const char* answer;
    } cases[] = {
        {"lower-case hex in the volume", "DA_TEZA", "!01GS5000003e80000012C00FA\r", ""},
        {"blank in the flow", "DA_TEZA", "!01GS5000003E80000012C00 A\r", ""},
        {"letter in the address", "DA_TEZA", "!0GGS5000003E80000012C00FA\r", ""},
        {"state that is no digit", "DA_TEZA", "!01GSX000003E80000012C00FA\r", ""},
        {"time of 2^31 s", "DA_TEZA", "!01GS5000003E88000000000FA\r", ""},
        {"data that ends early", "DA_TEZA", "!01GS5000003E8\r", "ERR3"},
        {"address that is no hex", "AR_TEZA", "!GA0x\r", ""},
        {"address answer that ends early", "AR_TEZA", "!GA\r", "ERR3"},
        {"start answer with a bad address", "SA_TEZA", "!-1MR\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SamplerFixture s;
        s.AnswerLine(c.answerLine);
        SamplerReplies& r = Sampler(s);
        // Seeding with 77 and 7 makes any field written from a rejected answer show.
        r.SamplerAddress = 77;
        r.SamplerState = 7;
        r.SamplerVolume = r.SamplerFlow = 77;
        r.SamplerTime = 77;
        EXPECT_EQ(s.Run(c.code, "kept").answer, c.answer);
        EXPECT_EQ(r.SamplerAddress, 77);
        EXPECT_EQ(r.SamplerState, 7);
        EXPECT_EQ(r.SamplerVolume, 77.0f);
        EXPECT_EQ(r.SamplerTime, 77);
        EXPECT_EQ(r.SamplerFlow, 77.0f);
    }
}

TEST(SamplerCommands, TwoHexDigitsOfAnAddress) {
    const struct {
        int value;
        const char* hex;
    } cases[] = {{0, "00"}, {5, "05"}, {31, "1F"}, {255, "FF"}, {300, "2C"}, {4096, "00"}, {-1, "FF"}};
    for (const auto& c : cases) EXPECT_EQ(comm::SamplerHex(c.value), c.hex) << c.value;
}
