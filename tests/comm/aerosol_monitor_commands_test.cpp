#include "comm/AerosolMonitorCommands.h"
#include "comm/FamilyHarness.h"
#include "common/Cp1250.h"
#include <functional>

using namespace familytest;

namespace {

AerosolReplies& Aerosol(FamilyStation& s) { return s.replies<AerosolReplies>(); }

QByteArray Word(int value) { return sim::BigEndian16(quint16(value)); }

// A spectrum answer: channel c holds base + c, then the time T and the measuring flag.
QByteArray SpectrumBody(int base, int time, int measuring) {
    QByteArray body = "S";
    for (int c = 0; c < 100; ++c) body += Word(base + c);
    return body + Word(time) + char(measuring);
}

// A data record: Tm 3600 s, flow 1500 ml/min, the temperature word, 12 records, counters
// 11 12 13 21 22 23, the measuring flag.
QByteArray DataBody(int temperatureWord, int measuring) {
    QByteArray body = "n" + Word(3600) + Word(1500) + Word(temperatureWord) + Word(12);
    for (quint32 c : {11u, 12u, 13u, 21u, 22u, 23u}) body += sim::BigEndian32(c);
    return body + char(measuring);
}

const QByteArray kParameters = Bytes({10, 20, 30, 15, 25, 35, 11, 21, 31, 16, 26, 36, 4, 5});

struct AerosolCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;
    std::function<void(AerosolReplies&)> setUp;
    QByteArray requestBody;
    QByteArray answerBody;
    QByteArray resultTail;  // what follows "A: 5 " and the dump in a command-dump line
    std::function<void(FamilyStation&, const Result&)> check;
};

// The command dump: "A: 5 " + answer dump + "Příkaz : " + the echoed letter; Answer the frame.
void ExpectCommandDump(FamilyStation& s, const Result& r, const QByteArray& body, char letter) {
    const QByteArray frame = AnswerFrame(FamilyStation::kAddress, body);
    EXPECT_EQ(r.answer, frame);
    EXPECT_EQ(s.comm().LastResultLine, "A: 5 " + Dump(frame) + Cp("Příkaz : ") + letter + "\r\n");
}

const QList<AerosolCase>& AerosolCases() {
    static const QList<AerosolCase> cases = {
        {"device code", "C_BLY02", {}, {}, "C", "CBLY02 v 3.0", {},
         [](FamilyStation&, const Result& r) { EXPECT_EQ(r.answer, "BLY02 v 3.0"); }},
        {"left spectrum", "S_BLY02", "L", {}, "SL", SpectrumBody(1000, 3590, 1), {},
         [](FamilyStation& s, const Result& r) {
             const AerosolReplies& a = Aerosol(s);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Left][0], 1000);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Left][99], 1099);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Right][0], 7);
             EXPECT_EQ(a.AerosolSpectrumExtra, 3590);
             EXPECT_TRUE(a.AerosolMeasuring);
             EXPECT_EQ(s.comm().FrameValues[203], 1.0);
             EXPECT_EQ(s.comm().CurrentCommand, "S_BLY02L");
             EXPECT_EQ(s.station->status.PanelText(1), QStringLiteral("Spektrum přečteno."));
             ExpectCommandDump(s, r, SpectrumBody(1000, 3590, 1), 'S');
         }},
        {"right spectrum", "S_BLY02", "P", {}, "SP", SpectrumBody(60000, 10, 0), {},
         [](FamilyStation& s, const Result&) {
             const AerosolReplies& a = Aerosol(s);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Right][0], 60000);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Right][99], 60099);
             EXPECT_EQ(a.AerosolSpectra[AerosolReplies::Left][99], 7);
             EXPECT_FALSE(a.AerosolMeasuring);
         }},
        {"parameters written", "WP_BLY02", kParameters, {}, "W" + kParameters, "W", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "W", 'W'); }},
        {"parameters read", "RP_BLY02", {}, {}, "R", "R" + kParameters, {},
         [](FamilyStation& s, const Result& r) {
             const AerosolReplies& a = Aerosol(s);
             EXPECT_EQ(a.AerosolRoiLeftLow, (std::array<quint8, 3>{10, 20, 30}));
             EXPECT_EQ(a.AerosolRoiLeftHigh, (std::array<quint8, 3>{15, 25, 35}));
             EXPECT_EQ(a.AerosolRoiRightLow, (std::array<quint8, 3>{11, 21, 31}));
             EXPECT_EQ(a.AerosolRoiRightHigh, (std::array<quint8, 3>{16, 26, 36}));
             EXPECT_EQ(a.AerosolGainLeft, 4);
             EXPECT_EQ(a.AerosolGainRight, 5);
             ExpectCommandDump(s, r, "R" + kParameters, 'R');
         }},
        {"start for an hour", "R_BLY02", {}, [](AerosolReplies& a) { a.AerosolMeasuringTime = 3600; },
         Bytes({'M', 14, 16}), "M", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "M", 'M'); }},
        {"start for 65535 s", "R_BLY02", {}, [](AerosolReplies& a) { a.AerosolMeasuringTime = 65535; },
         Bytes({'M', 255, 255}), "M", {}, {}},
        {"stop", "X_BLY02", {}, {}, "x", "x", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "x", 'x'); }},
        {"release the tape", "UvoP_BLY02", {}, {}, "s", "s", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "s", 's'); }},
        {"shift the tape", "P_BLY02", {}, {}, "P", "P", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "P", 'P'); }},
        {"press the tape", "PriP_BLY02", {}, {}, "sp", "sp", {},
         [](FamilyStation& s, const Result& r) { ExpectCommandDump(s, r, "sp", 's'); }},
        {"diode test: the dump only", "T_BLY02", "stale", {}, "T", "T", {},
         [](FamilyStation& s, const Result& r) {
             EXPECT_EQ(r.answer, "");
             EXPECT_EQ(s.comm().LastResultLine, "A: 5   " + Dump(AnswerFrame(5, "T")) + "\r\n");
         }},
        {"flow set-point 300 is sent as 255", "F_BLY02", {}, [](AerosolReplies& a) { a.AerosolFlowSetpoint = 300; },
         Bytes({'d', 255}), "d", {},
         [](FamilyStation& s, const Result&) { EXPECT_EQ(Aerosol(s).AerosolFlowSetpoint, 255); }},
        {"flow set-point -5 is sent as 0", "F_BLY02", {}, [](AerosolReplies& a) { a.AerosolFlowSetpoint = -5; },
         Bytes({'d', 0}), "d", {},
         [](FamilyStation& s, const Result&) { EXPECT_EQ(Aerosol(s).AerosolFlowSetpoint, 0); }},
        {"data record", "D_BLY02", {}, {}, "n", DataBody(225, 1), {},
         [](FamilyStation& s, const Result& r) {
             const AerosolReplies& a = Aerosol(s);
             EXPECT_EQ(a.AerosolMeasuringTime, 3600);
             EXPECT_EQ(a.AerosolFlow, 1500.0f);
             EXPECT_EQ(a.AerosolTemperature, 22);  // 22.5 to even
             EXPECT_EQ(a.AerosolRecordCount, 12);
             EXPECT_EQ(a.AerosolCountS1L, 11);
             EXPECT_EQ(a.AerosolCountS3L, 13);
             EXPECT_EQ(a.AerosolCountS1P, 21);
             EXPECT_EQ(a.AerosolCountS3P, 23);
             EXPECT_TRUE(a.AerosolMeasuring);
             const QByteArray dump = Dump(AnswerFrame(5, DataBody(225, 1)));
             EXPECT_EQ(r.answer, dump);
             EXPECT_TRUE(s.comm().ReceiveResult.isEmpty());
             EXPECT_EQ(s.comm().LastResultLine,
                       "A: 5 " + dump +
                           Cp("\r\n BLY02 data : Tm = 3600 [s] F = 1500 [ml/min] T = 22 [°C] "
                              "Poč.Záz. = 12\r\nS1L = 11 [imp] S2L = 12 [imp] S3L = 13 [imp] \r\n"
                              "S1P = 21 [imp] S2P = 22 [imp] S3P = 23 [imp] \r\nMěření : ANO\r\n"));
             EXPECT_EQ(s.station->status.PanelText(1), QStringLiteral("test Adresa: 5 Odpověď Ok!"));
         }},
        {"temperature 23.5 rounds to 24, measurement stopped", "D_BLY02", {}, {}, "n", DataBody(235, 0), {},
         [](FamilyStation& s, const Result&) {
             EXPECT_EQ(Aerosol(s).AerosolTemperature, 24);
             EXPECT_FALSE(Aerosol(s).AerosolMeasuring);
             EXPECT_TRUE(s.comm().LastResultLine.endsWith(Cp("\r\nMěření : NE\r\n")));
         }},
        {"temperature above 50 stands in as 20", "D_BLY02", {}, {}, "n", DataBody(600, 1), {},
         [](FamilyStation& s, const Result&) { EXPECT_EQ(Aerosol(s).AerosolTemperature, 20); }},
    };
    return cases;
}

}  // namespace

TEST(AerosolMonitorCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const AerosolCase& c : AerosolCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        Aerosol(s).AerosolSpectra[0].fill(7);
        Aerosol(s).AerosolSpectra[1].fill(7);
        if (c.setUp) c.setUp(Aerosol(s));
        s.Answer(c.requestBody.left(c.code == "PriP_BLY02" ? 2 : 1), c.answerBody);
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.command, sim::EncodeFrame(FamilyStation::kAddress, 0, c.requestBody));
        if (c.check) c.check(s, r);
    }
}

// A short spectrum is a failure and leaves both sides as they were: never a spectrum whose
// last channels are another read's. The same holds for the parameter block and the data
// record; an answer of the echo alone ends at once without a line.
TEST(AerosolMonitorCommands, ShortAnswersLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        QByteArray answerBody;
        TransactionEnd end;  // Completed: decoded to nothing; Failed: a run-time fault
    } cases[] = {
        {"spectrum of 203 body bytes", "S_BLY02", "L", SpectrumBody(1000, 10, 1).chopped(1),
         TransactionEnd::Failed},
        {"spectrum without its time", "S_BLY02", "P", SpectrumBody(1000, 10, 1).left(201),
         TransactionEnd::Failed},
        {"spectrum time of 32768 s", "S_BLY02", "L", SpectrumBody(1000, 32768, 1), TransactionEnd::Failed},
        {"spectrum of the echo alone", "S_BLY02", "L", "S", TransactionEnd::Completed},
        {"parameter block of 13 bytes", "RP_BLY02", "stale", "R" + kParameters.chopped(1),
         TransactionEnd::Failed},
        {"parameters of the echo alone", "RP_BLY02", "stale", "R", TransactionEnd::Completed},
        {"data record without its flag", "D_BLY02", "stale", DataBody(225, 1).chopped(1),
         TransactionEnd::Failed},
        {"data record count of 32768", "D_BLY02", "stale",
         "n" + Word(1) + Word(1) + Word(1) + Word(32768) + QByteArray(25, '\0'), TransactionEnd::Failed},
        {"counter of 2^31", "D_BLY02", "stale",
         "n" + Word(1) + Word(1) + Word(1) + Word(1) + QByteArray(12, '\0') + Bytes({128, 0, 0, 0}) +
             QByteArray(9, '\0'),
         TransactionEnd::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        AerosolReplies& a = Aerosol(s);
        a.AerosolSpectra[0].fill(7);
        a.AerosolSpectra[1].fill(7);
        a.AerosolSpectrumExtra = 7;
        a.AerosolMeasuring = true;
        a.AerosolRoiLeftLow = {7, 7, 7};
        a.AerosolGainRight = 7;
        a.AerosolMeasuringTime = 7;
        a.AerosolFlow = 7;
        a.AerosolRecordCount = 7;
        a.AerosolCountS1L = 7;
        s.Answer(c.answerBody.left(1), c.answerBody);
        s.comm().monitor.ClearLogHistory();
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(r.end, c.end);
        for (const auto& side : a.AerosolSpectra)
            for (qint32 channel : side) ASSERT_EQ(channel, 7);
        EXPECT_EQ(a.AerosolSpectrumExtra, 7);
        EXPECT_TRUE(a.AerosolMeasuring);
        EXPECT_EQ(a.AerosolRoiLeftLow, (std::array<quint8, 3>{7, 7, 7}));
        EXPECT_EQ(a.AerosolGainRight, 7);
        EXPECT_EQ(a.AerosolMeasuringTime, 7);
        EXPECT_EQ(a.AerosolFlow, 7.0f);
        EXPECT_EQ(a.AerosolRecordCount, 7);
        EXPECT_EQ(a.AerosolCountS1L, 7);
        if (c.end == TransactionEnd::Completed) {
            EXPECT_TRUE(s.comm().LastResultLine.isEmpty());
            EXPECT_TRUE(s.comm().monitor.LogHistory().isEmpty());
        }
    }
}

TEST(AerosolMonitorCommands, RequestsThatCannotBeBuiltSendNothing) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        std::function<void(AerosolReplies&)> set;
    } cases[] = {
        {"measuring time of 65536 s", "R_BLY02", {}, [](AerosolReplies& a) { a.AerosolMeasuringTime = 65536; }},
        {"negative measuring time", "R_BLY02", {}, [](AerosolReplies& a) { a.AerosolMeasuringTime = -1; }},
        {"parameter block of 13 bytes", "WP_BLY02", kParameters.chopped(1), {}},
        {"parameter block of 15 bytes", "WP_BLY02", kParameters + "x", {}},
        {"spectrum of no side", "S_BLY02", "X", {}},
        {"spectrum side in lower case", "S_BLY02", "l", {}},
        {"a spectrum decoder code is not a request", "S_BLY02L", "L", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        if (c.set) c.set(Aerosol(s));
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_TRUE(r.answer.isEmpty() || r.answer == "ERR6") << r.answer.constData();
        s.server.waitForRequests(1, 50);
        EXPECT_TRUE(s.server.requests().isEmpty());
    }
}
