#include "comm/AnswerAssembly.h"
#include "comm/AnswerFrame.h"
#include "comm/RequestFrame.h"
#include "comm/TransactionState.h"
#include <gtest/gtest.h>

// The tests live in the namespace they test: its names stay out of the other test files.
namespace comm {

namespace {

QByteArray Answer(int source, const QByteArray& body) {
    // An answer frame to the station: destination 0, source the device.
    QByteArray f = BuildRequestFrame(0, body);
    f[1] = 0;
    f[2] = char(source);
    f.chop(1);
    QByteArray sum = f.mid(1);
    f += char(FrameChecksum(sum));
    return f;
}

class Assembly : public ::testing::Test {
protected:
    void SetUp() override {
        t.commands.Add({.code = "CR_TEST", .form = AnswerForm::CrLine});
        t.commands.Add({.code = "CRLEN_TEST", .form = AnswerForm::CrLineOfLength});
        t.commands.Add({.code = "N_TEST", .form = AnswerForm::FixedLength, .answerLead = "N"});
        Expect("C", 5);
    }
    void Expect(const QByteArray& command, int address, int expectedLength = 0) {
        t.CurrentCommand = command;
        t.RequestAddress = qint16(address);
        t.ExpectedLength = qint16(expectedLength);
        t.AnswerBuffer.clear();
        t.ReceiveResult.clear();
    }
    void Feed(std::initializer_list<QByteArray> chunks) {
        for (const QByteArray& c : chunks) AccumulateAnswer(t, c);
    }
    TransactionState t;
};

}  // namespace

TEST_F(Assembly, FrameSplitInThreeCompletesOnTheThird) {
    const QByteArray frame = Answer(5, "Cabc");
    Feed({frame.left(2), frame.mid(2, 2)});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
    EXPECT_EQ(t.ExpectedLength, 4);
    Feed({frame.mid(4)});
    EXPECT_EQ(t.ReceiveResult, frame);
    EXPECT_TRUE(t.AnswerBuffer.isEmpty());
}

TEST_F(Assembly, DropsWhatComesBeforeTheFrameStart) {
    const QByteArray echo = BuildRequestFrame(5, "C");  // the request repeated by the line
    const QByteArray other = Answer(6, "Cx");           // another device's answer
    Feed({echo + other + Answer(5, "Cok")});
    EXPECT_EQ(t.ReceiveResult, Answer(5, "Cok"));
}

TEST_F(Assembly, MarksBadChecksumsAndBytesBehindTheFrame) {
    QByteArray bad = Answer(5, "Cabc");
    bad[bad.size() - 1] = char(bad.back() + 1);
    Feed({bad});
    EXPECT_EQ(t.ReceiveResult, bad + "CSUM ERROR");
    Expect("C", 5);
    Feed({Answer(5, "Cabc") + "z"});
    EXPECT_TRUE(t.ReceiveResult.endsWith("CSUM ERROR"));
}

TEST_F(Assembly, AddressZeroLooksForAtZeroZero) {
    Expect("C", 0);
    Feed({Answer(0, "C")});
    EXPECT_EQ(t.ReceiveResult, Answer(0, "C"));
}

TEST_F(Assembly, CompletionRulesOfTheUnframedAnswers) {
    Expect("CR_TEST", 1);
    Feed({"\r"});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
    Expect("CR_TEST", 1);
    Feed({"1", "\r"});
    EXPECT_EQ(t.ReceiveResult, "1\r");

    Expect("CRLEN_TEST", 1, 6);
    Feed({"#0\r"});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
    Feed({"5GA\r"});
    EXPECT_EQ(t.ReceiveResult, "#0\r5GA\r");

    Expect("N_TEST", 5, 4);
    Feed({QByteArray("N\x05\r", 3)});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
    Feed({"\n"});
    EXPECT_EQ(t.ReceiveResult, QByteArray("N\x05\r\n", 4));
}

TEST_F(Assembly, ShortUnframedRuleOnlyForItsCodes) {
    // A framed exchange is not completed by four bytes that begin with "N".
    Expect("C", 5);
    Feed({"NABC"});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
    Expect("N_TEST", 5, 4);
    Feed({"VABC"});
    EXPECT_TRUE(t.ReceiveResult.isEmpty());
}

// A device or a sender that keeps sending bytes that complete nothing, for as long as a wait
// lasts: the buffer never holds more than the largest answer, whatever the answer's form, and
// an answer that comes after them still completes (an unframed one with what came before it,
// as ever; a frame without).
TEST_F(Assembly, EndlessBytesKeepNoMoreThanOneAnswer) {
    const struct {
        const char* code;
        int expectedLength;
        QByteArray junk;
        QByteArray answer;  // empty: none completes after such bytes
    } cases[] = {
        // A stray frame start of another device among the bytes.
        {"C", 0, QByteArray(1000, 'x') + QByteArray("@\x00\x06", 3), Answer(5, "Cok")},
        {"CR_TEST", 0, QByteArray(1000, 'x'), "1\r"},
        {"CRLEN_TEST", 6, QByteArray(1000, 'x'), "5GA\r"},
        {"N_TEST", 4, QByteArray(1000, 'x'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Expect(c.code, 5, c.expectedLength);
        for (int k = 0; k < 1000; ++k) Feed({c.junk});
        EXPECT_TRUE(t.ReceiveResult.isEmpty());
        EXPECT_LE(t.AnswerBuffer.size(), answerframe::LargestSize);
        Feed({c.answer});
        EXPECT_TRUE(t.ReceiveResult.endsWith(c.answer));
        EXPECT_EQ(t.ReceiveResult.isEmpty(), c.answer.isEmpty());
        EXPECT_LE(t.AnswerBuffer.size(), answerframe::LargestSize);
    }
    Expect("C", 5);
    Feed({QByteArray(1000, 'x') + Answer(5, "Cok")});
    EXPECT_EQ(t.ReceiveResult, Answer(5, "Cok"));
}

}  // namespace comm
