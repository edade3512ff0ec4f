/*
 * Tests the byte-level pieces of the device protocol: the frame checksum, building a request
 * frame, finding and checking an answer frame, the two-byte decimal float, and the text and byte
 * conversions. Each test feeds fixed bytes and compares the result with worked values, so a change
 * to any encoding shows up as a mismatch here.
 */
#include "comm/AnswerFrame.h"
#include "comm/DecimalFloat16.h"
#include "comm/DeviceEncodings.h"
#include "comm/Exchange.h"
#include "comm/RequestFrame.h"
#include <gtest/gtest.h>
#include <cmath>

// The tests live in the namespace they test: its names stay out of the other test files.
namespace comm {

// Each int is cut to one char, so 255 stands for the byte 0xFF.
static QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out += char(b);
    return out;
}

TEST(FrameChecksum, IsTheByteSumModulo256) {
    EXPECT_EQ(FrameChecksum(B({1, 0, 1, 'D'})), 70);
    EXPECT_EQ(FrameChecksum(B({255, 2})), 1);
    EXPECT_EQ(FrameChecksum(QByteArray()), 0);
}

TEST(RequestFrame, MatchesTheDeviceLayout) {
    // The device-code request to bus address 5.
    EXPECT_EQ(BuildRequestFrame(5, "C"), B({64, 5, 0, 1, 67, 73}));
    // An empty body: the checksum equals the destination.
    EXPECT_EQ(BuildRequestFrame(9, ""), B({64, 9, 0, 0, 9}));
    // The largest body: five framing bytes around 255 body bytes give 260.
    EXPECT_EQ(BuildRequestFrame(255, QByteArray(255, 'x')).size(), 260);
}

// The destination and the body length each go into one header byte, so values outside 0 to 255
// throw instead of wrapping.
TEST(RequestFrame, RefusesHeaderValuesThatAreNoByte) {
    EXPECT_THROW(BuildRequestFrame(256, "C"), TransactionFault);
    EXPECT_THROW(BuildRequestFrame(-1, "C"), TransactionFault);
    EXPECT_THROW(BuildRequestFrame(5, QByteArray(256, 'x')), TransactionFault);
}

TEST(AnswerFrame, FindsTheStartAndTestsTheChecksum) {
    const QByteArray answer = B({64, 0, 5, 2, 'C', 'x', 0});
    QByteArray good = answer;
    // The checksum covers bytes 1 to 5, leaving out the start byte 64 and the checksum byte
    // itself.
    good[6] = char(FrameChecksum(QByteArrayView(answer).sliced(1, 5)));
    EXPECT_TRUE(answerframe::ChecksumMatches(good));
    EXPECT_FALSE(answerframe::ChecksumMatches(good + 'z'));  // a byte behind the frame
    EXPECT_FALSE(answerframe::ChecksumMatches(good.left(4)));
    // The leading 64 5 0 holds its addresses in request order and is skipped; the frame whose
    // sender byte is 5 starts at index 3.
    EXPECT_EQ(answerframe::FindStart(B({64, 5, 0}) + good, 0, 5), 3);
    EXPECT_EQ(answerframe::FindStart(good, 0, 6), -1);
}

TEST(DecimalFloat16, EncodesTheDevicesExamples) {
    // Two bytes hold a four-bit exponent and a twelve-bit mantissa: 65535 becomes 0x228F, that is
    // 655 x 10^2.
    struct Case {
        qint64 value;
        int b1, b2;
        qint64 mantissa;
    } cases[] = {
        {0, 0, 0, 0},        {999, 3, 231, 999},     {1000, 16, 100, 100},
        {12345, 32, 123, 123}, {99999, 48, 100, 100}, {65535, 34, 143, 655},
        {1000000, 64, 100, 100}, {1005, 16, 100, 100}, {1015, 16, 102, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Mantissas stay below 1000, and halves go to the even neighbour: 1005 becomes 100 x 10
        // and 1015 becomes 102 x 10.
        const auto e = EncodeDecimalFloat16(c.value);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->bytes, B({c.b1, c.b2}));
        EXPECT_EQ(e->mantissa, c.mantissa);
    }
}

TEST(DecimalFloat16, RefusesWhatItCannotHold) {
    EXPECT_FALSE(EncodeDecimalFloat16(-1));
    EXPECT_FALSE(EncodeDecimalFloat16(-4096));
    EXPECT_TRUE(EncodeDecimalFloat16(999'000'000'000'000'000LL));      // 999 x 10^15
    EXPECT_FALSE(EncodeDecimalFloat16(1'000'000'000'000'000'000LL));  // needs exponent 16
}

TEST(DecimalFloat16, DecodesBothWays) {
    EXPECT_FLOAT_EQ(DecodeDecimalFloat16(B({48, 100})), 100000.0f);
    EXPECT_FLOAT_EQ(DecodeDecimalFloat16(B({255, 255})), 4095e15f);
    // 0x202D has exponent 2 and mantissa 45, giving 4500.
    EXPECT_FLOAT_EQ(DecodeDecimalFloat16(B({0x20, 0x2D})), 4500.0f);
    EXPECT_FLOAT_EQ(DecodeDecimalFloat16(B({0x10})), 160.0f);  // one byte used twice: 0x1010
    EXPECT_FLOAT_EQ(DecodeDecimalFloat16(QByteArray()), 0.0f);
    // Every value the encoder accepts comes back as mantissa x 10^exponent.
    for (qint64 v : {0LL, 7LL, 999LL, 1000LL, 4500LL, 123456LL, 2147483647LL}) {
        const auto e = EncodeDecimalFloat16(v);
        ASSERT_TRUE(e);
        EXPECT_FLOAT_EQ(DecodeDecimalFloat16(e->bytes), float(e->mantissa * std::pow(10.0, e->exponent)));
    }
}

TEST(DeviceEncodings, ConvertDigitsWordsAndSingles) {
    EXPECT_EQ(ToBinaryText(5), "00000101");
    EXPECT_EQ(ToBinaryText(300), "000100101100");
    // A negative number gives its 32-bit two's complement, all ones for -1.
    EXPECT_EQ(ToBinaryText(-1), QByteArray(32, '1'));
    EXPECT_EQ(BinaryTextToNumber("000100101100"), 300);
    // Any character other than '1' counts as 0, so "1x1" reads as 101, which is 5.
    EXPECT_EQ(BinaryTextToNumber("1x1"), 5);
    EXPECT_EQ(HexTextToNumber("1F"), 31);
    EXPECT_EQ(HexTextToNumber("1f"), 16);  // lower case counts 0
    // The first byte is the high one, 1 x 256 + 2 = 258; input shorter than two bytes gives 0.
    EXPECT_EQ(BigEndianWord(B({1, 2})), 258);
    EXPECT_EQ(BigEndianWord(B({1})), 0);
    // The bytes are a little-endian IEEE single, 0x3F800000, which is 1.0.
    EXPECT_FLOAT_EQ(BytesToSingle(B({0, 0, 0x80, 0x3F})), 1.0f);
    EXPECT_FLOAT_EQ(BytesToSingle(B({0, 0})), 0.0f);
}

}  // namespace comm
