#include "comm/FamilyHarness.h"
#include "comm/FlowTransducerCommands.h"
#include <functional>

// The stack's flow transducer in its ASCII dialect (query CR LF, answer ending in CR), over
// UDP against a device scripted byte for byte.

using namespace familytest;

namespace {

FlowTransducerReplies& Flow(FamilyStation& s) { return s.replies<FlowTransducerReplies>(); }

struct FlowFixture : FamilyStation {
    FlowFixture() {
        device->expectUnframed("?");
        // The curve of the example: speed 5 m/s at 100 Pa, pipe 50 x 40 cm.
        StationSettings& k = station->settings;
        k.StackCoefA = 0;
        k.StackCoefB = 100;
        k.StackCoefC = 10;
        k.StackCoefD = 1;
        k.StackPipeA = 50;
        k.StackPipeB = 40;
    }
    Result Ask(const QByteArray& query, const QByteArray& answerLine) {
        AnswerRaw("?", answerLine);
        return Run("GELMA", query);
    }
};

struct FlowCase {
    const char* name;
    QByteArray query;
    QByteArray answerLine;
    QByteArray answer;      // Answer afterwards: empty when no decoder wrote it
    QByteArray resultLine;  // after "A: 5"; empty: none
    std::function<void(FlowTransducerReplies&)> check;
};

const QList<FlowCase>& FlowCases() {
    static const QList<FlowCase> cases = {
        {"stack flow", "?IP", "IP 100\r", "", " IP 100\r\r\nRychlost : 5.00 [m/s]\r\n",
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.StackFlow, 3600.0f); }},
        {"stack flow with a decimal comma", "?IP", "IP 12,5\r", "",
         " IP 12,5\r\r\nRychlost : 1.11 [m/s]\r\n",
         [](FlowTransducerReplies& f) { EXPECT_NEAR(f.StackFlow, 800.0f, 0.01f); }},
        {"no pressure: no flow", "?IP", "IP 0\r", "", " IP 0\r\r\nRychlost : 0.00 [m/s]\r\n",
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.StackFlow, 0.0f); }},
        {"negative pressure: no flow", "?IP", "IP -5,5\r", "", {},
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.StackFlow, 0.0f); }},
        {"volume flow scale in m3/h", "?ScalVS", "VS 1,5\r", "", " VS 1,5\r\r\n",
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.TransducerScaleVS, 5400.0f); }},
        {"pressure scale maximum", "?ScalO", "O 500\r", "", " O 500\r\r\n",
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.TransducerScaleO, 500.0f); }},
        {"pressure scale minimum", "?ScalU", "U -20\r", "", {},
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.TransducerScaleU, -20.0f); }},
        {"mass flow scale with a point", "?ScalMF", "MF 2.25\r", "", {},
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.TransducerScaleMF, 2.25f); }},
        {"speed scale", "?ScalSG", "SG  30\r", "", {},
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.TransducerScaleSG, 30.0f); }},
        {"revision", "?Rev", "Rev GELMA-2.07\r", "Rev GELMA-2.07\r", " Rev GELMA-2.07\r\r\n", {}},
        {"another query is answered, nothing decoded", "?Pmax", "Pmax 9\r", "", {},
         [](FlowTransducerReplies& f) { EXPECT_EQ(f.StackFlow, 77.0f); }},
    };
    return cases;
}

}  // namespace

TEST(FlowTransducerCommands, QueriesAndDecodedRepliesByteForByte) {
    for (const FlowCase& c : FlowCases()) {
        SCOPED_TRACE(c.name);
        FlowFixture s;
        Flow(s).StackFlow = 77;
        const Result r = s.Ask(c.query, c.answerLine);
        EXPECT_EQ(r.command, c.query + "\r\n");
        ASSERT_TRUE(s.server.waitForRequests(1, 1000));
        EXPECT_EQ(s.server.requests().front().wire, c.query + "\r\n");
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(s.comm().ReceiveResult, c.answerLine);
        if (!c.resultLine.isEmpty()) EXPECT_EQ(s.comm().LastResultLine, "A: 5" + c.resultLine);
        if (c.check) c.check(Flow(s));
    }
}

// The cycle may pass the shared AnswerBuffer, which the transaction empties before the
// answer comes: the answer is still decoded by the query that was sent.
TEST(FlowTransducerCommands, QueryPassedInTheSharedBuffer) {
    FlowFixture s;
    s.AnswerRaw("?", "IP 100\r");
    QByteArray command = "GELMA";
    s.comm().AnswerBuffer = "?IP";
    QString folder;
    ProbeTransaction(*s.station, command, s.comm().AnswerBuffer, 5, QStringLiteral("Aktualni průtok VENTRIK"),
                     int(s.line->port()), QStringLiteral("127.0.0.2"), folder);
    EXPECT_EQ(command, "?IP\r\n");
    EXPECT_EQ(Flow(s).StackFlow, 3600.0f);
}

TEST(FlowTransducerCommands, DefaultCurveGivesNoFlow) {
    FlowFixture s;
    s.station->settings = StationSettings{};
    s.Ask("?IP", "IP 100\r");
    EXPECT_EQ(Flow(s).StackFlow, 0.0f);
}

// An answer without its number, or one the curve cannot take, is a failure: the flow stays
// as the last good reading left it rather than turning into 0 or the raw pressure.
TEST(FlowTransducerCommands, AnswersWithoutANumberAreFailures) {
    struct Case {
        const char* name;
        QByteArray query;
        QByteArray answerLine;
        double coefB;
        const char* answer;
    } cases[] = {
        {"no blank", "?IP", "IP100\r", 100, ""},
        {"no number after the blank", "?IP", "IP abc\r", 100, ""},
        {"blank at the end", "?IP", "IP \r", 100, ""},
        {"scale without a number", "?ScalO", "O -\r", 100, ""},
        {"curve with a zero denominator", "?IP", "IP 100\r", -100, ""},
        {"a lone CR is no answer", "?IP", "\r", 100, "ERR3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture s;
        s.station->settings.StackCoefB = c.coefB;
        Flow(s).StackFlow = 77;
        Flow(s).TransducerScaleO = 77;
        EXPECT_EQ(s.Ask(c.query, c.answerLine).answer, c.answer);
        EXPECT_EQ(Flow(s).StackFlow, 77.0f);
        EXPECT_EQ(Flow(s).TransducerScaleO, 77.0f);
    }
}
