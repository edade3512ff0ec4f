/*
 * Runs the module-interface commands (QN_ELB1, QN_ELB2, QN_ELB8 and QN_OJ1) through a
 * FamilyStation over UDP and checks the request frame, answer text, RecordValue and result line.
 * Single-input answers give one value, and the eight-input answer fills InputChannelValues and
 * prints one line per input. The failure cases check that a short answer or a bad checksum leaves
 * the stored values alone, except for the eight-input module, which marks all its channels as -1.
 */
#include "comm/FamilyHarness.h"
#include "comm/ModuleInterfaceCommands.h"
#include "common/Cp1250.h"

using namespace familytest;

// Values are two bytes, high byte first: 0x00,0x64 = 100, 0xFF,0xFF = 65535 and 0x01,0x2C = 300.
// The D3 row sends "D1", and the D_OJ row appends its parameter "xy" to the request.
TEST(ModuleInterfaceCommands, RequestsAndDecodedRepliesOverUdp) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        QByteArray requestBody;
        QByteArray answerBody;
        QByteArray answer;
        float recordValue;
    } cases[] = {
        {"QN_ELB2 input 1", "D1", {}, "D1", Bytes({'D', '1', 0x00, 0x64}), "D1000000100", 100},
        {"QN_ELB2 input 2", "D2", {}, "D2", Bytes({'D', '2', 0xFF, 0xFF}), "D2000065535", 65535},
        {"QN_ELB1 asked as input 1", "D3", {}, "D1", Bytes({'D', '1', 0x01, 0x2C}), "D1000000300", 300},
        {"QN_OJ1 module input", "D_QN_OJ1", {}, "D", Bytes({'D', 0x20, 0x2D}), "D4500", 4500},
        {"QN_OJ1 test window with payload", "D_OJ", "xy", "Dxy", Bytes({'D', 0x00, 0x07}), "D7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        s.Answer(c.requestBody, c.answerBody);
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.command, sim::EncodeFrame(5, 0, c.requestBody));
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(s.archive().RecordValue, c.recordValue);
        // The result line is the answer text after the address 5 and a space.
        EXPECT_EQ(s.comm().LastResultLine, "A: 5 " + c.answer + "\r\n");
    }
}

TEST(ModuleInterfaceCommands, EightInputsInOneAnswer) {
    FamilyStation s;
    QByteArray body = Bytes({'D', 0x01, 0x2C});
    // The body is input 1 as 0x01,0x2C = 300, followed by seven pairs 0,i for inputs 2 to 8, so 17
    // bytes in all.
    for (int i = 2; i <= 8; ++i) body += Bytes({0, i});
    s.Answer("D", body);
    const Result r = s.Run("D8");
    // The frame holds address 5, 0, length 1, the body 'D' and the final byte 'J'.
    EXPECT_EQ(r.command, Bytes({'@', 5, 0, 1, 'D', 'J'}));
    EXPECT_EQ(r.answer, "QN_ELB8 data Ok.");
    EXPECT_EQ(s.replies<ModuleInterfaceReplies>().InputChannelValues,
              (std::array<qint32, 8>{300, 2, 3, 4, 5, 6, 7, 8}));
    QByteArray lines;
    // The result line has one line per input with the value padded to nine digits, so input 1
    // prints as 000000300.
    for (int i = 1; i <= 8; ++i)
        lines += " N (" + QByteArray::number(i) + ") =" +
                 QByteArray::number(i == 1 ? 300 : i).rightJustified(9, '0') + "\r\n";
    EXPECT_EQ(s.comm().LastResultLine, "A: 5 QN_ELB8 data\r\n" + lines);
}

// An incomplete answer of the eight-input module gives no reading to any of its probes: all
// eight are marked failed (-1) and the transaction ends as a fault.
TEST(ModuleInterfaceCommands, IncompleteAnswersAreFailures) {
    {
        FamilyStation s;
        // 123 in every channel makes visible that all eight are overwritten with -1.
        s.replies<ModuleInterfaceReplies>().InputChannelValues.fill(123);
        // This body is 16 bytes, one short of the 17 that eight two-byte inputs need.
        s.Answer("D", Bytes({'D', 0x01, 0x2C, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0}));  // LEN 16
        const Result r = s.Run("D8");
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(s.replies<ModuleInterfaceReplies>().InputChannelValues,
                  (std::array<qint32, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
        EXPECT_TRUE(s.comm().monitor.Answers().contains(
            QString::fromUtf8("QN_ELB8 - odpověď nepřišla kompletní.")));
    }
    // Cases with one value byte and with none both leave RecordValue at its sentinel.
    for (const QByteArray& body : {Bytes({'D', '1', 0x64}), Bytes({'D', '1'})}) {
        FamilyStation s;
        s.archive().RecordValue = 77;
        s.Answer("D1", body);
        EXPECT_EQ(s.Run("D1").answer, "");
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
    }
    {
        FamilyStation s;
        s.archive().RecordValue = 77;
        s.Answer("D", Bytes({'D', 0x20}));
        EXPECT_EQ(s.Run("D_QN_OJ1").answer, "");
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
    }
    {
        // A bad checksum never reaches the decoder.
        FamilyStation s;
        s.archive().RecordValue = 77;
        s.Answer("D1", Bytes({'D', '1', 0x00, 0x64}));
        // The fault on address 5 corrupts the checksum of the answer, which is rejected with ERR3
        // before decoding.
        s.line->addFault(5, {}, sim::SimFault::badChecksum());
        EXPECT_EQ(s.Run("D1").answer, "ERR3");
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
    }
}
