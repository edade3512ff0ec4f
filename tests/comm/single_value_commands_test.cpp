#include "comm/FamilyHarness.h"
#include "comm/SingleValueProbeCommands.h"

using namespace familytest;

TEST(SingleValueCommands, RequestsAndDecodedRepliesOverUdp) {
    const QByteArray dax2Body = Bytes({'D', 5, 0, 0, 1, 0, 0, 0, 0, 17, 0, 1, 134, 160,
                                       0, 0, 7, 208, 0, 0, 14, 16});
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray answerBody;
        float recordValue;     // -1: RecordValue is not written
        QByteArray lineText;   // the result line after "A: 5"; the dump D follows it
    } cases[] = {
        {"ZN123 value word", "OMRA", Bytes({'D', 0x2A, 0x0F}), 257500, " ZN123 DER=257500 nSv/h  -> "},
        {"ZN123 zero", "OMRA", Bytes({'D', 0, 0}), 0, " ZN123 DER=0 nSv/h  -> "},
        {"OV_1 current", "OV_1", Bytes({'D', 0x10, 0x7B}), 1230, " OV1 I=1230.0 "},
        {"DAX2 record", "D_DAX2", dax2Body, 256,
         " DAX2 - STATUS : 00000101    P(GM) = 256 P(IK) = 17 IMP(GM) = 100000 IMP(IK) = 2000 "
         "T(DAX2) = 3600 "},
        {"XE14 dump only", "D_XE14", Bytes({'D', 1, 2, 3}), -1, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        s.archive().RecordValue = -1;
        s.Answer("D", c.answerBody);
        const Result r = s.Run(c.code);
        // Every one of them, the XE14 included, sends "D" with its own length byte.
        EXPECT_EQ(r.command, Bytes({'@', 5, 0, 1, 'D', 'J'}));
        const QByteArray dump = Dump(AnswerFrame(5, c.answerBody));
        EXPECT_EQ(s.archive().RecordValue, c.recordValue);
        EXPECT_EQ(s.comm().LastResultLine, "A: 5" + c.lineText + (c.code == "D_DAX2" ? "" : dump) + "\r\n");
        // The XE14's answer is only shown: Answer (AnswerBuffer as the cycle passes it) stays empty.
        EXPECT_EQ(r.answer, c.code == "D_XE14" ? QByteArray() : dump);
        for (int k = 0; k < c.answerBody.size() && c.code != "D_XE14"; ++k)
            EXPECT_EQ(s.comm().FrameValues[k], quint8(c.answerBody[k])) << "body byte " << k;
    }
}

TEST(SingleValueCommands, DaxDataKeepsStatusAndCounters) {
    FamilyStation s;
    s.Answer("D", Bytes({'D', 0x81, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0x7F, 0xFF, 0xFF, 0xFF}));
    s.Run("D_DAX2");
    const DaxData& dax = s.replies<DaxData>();
    EXPECT_EQ(dax.Status, 0x81);
    EXPECT_EQ(dax.Counters, (std::array<qint32, 5>{1, 2, 3, 4, 2147483647}));
}

// Answers that carry no value, or one the station cannot hold, never leave a reading: either
// the transaction ends without a result (LEN below 2) or as a fault ("").
TEST(SingleValueCommands, MalformedAnswersLeaveNoReading) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray answerBody;
        bool resultLine;
    } cases[] = {
        {"value word of LEN 1", "OMRA", Bytes({'D'}), false},
        {"value word without its low byte", "OV_1", Bytes({'D', 0x10}), true},
        {"DAX2 of LEN 1", "D_DAX2", Bytes({'D'}), false},
        {"short DAX2 record", "D_DAX2", Bytes({'D', 5, 0, 0, 1, 0, 0, 0}), true},
        {"DAX2 counter of 2^31", "D_DAX2",
         Bytes({'D', 5, 0, 0, 1, 0, 0x80, 0, 0, 17, 0, 1, 134, 160, 0, 0, 7, 208, 0, 0, 14, 16}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // A value left in FrameValues by an earlier answer must not be taken for this one.
        s.comm().FrameValues[2] = 99;
        s.archive().RecordValue = 77;
        s.Answer("D", c.answerBody);
        const Result r = s.Run(c.code);
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
        // The fault handler shows itself; an answer of LEN 1 ends without any line.
        EXPECT_EQ(s.comm().monitor.Requests().contains(QStringLiteral("ERROR !")), c.resultLine);
        EXPECT_TRUE(s.comm().LastResultLine.isEmpty());
    }
}
