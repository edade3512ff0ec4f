// The simulator's codec against the protocol's own worked examples.
#include "sim/SimFrame.h"
#include "support/ByteList.h"

#include <gtest/gtest.h>

namespace {

using testbytes::Bytes;

// 1 + 0 + 1 + 'D'(68) = 70; the frame for "C" to 5 ends in 5 + 0 + 1 + 67 = 73.
TEST(SimFrame, ChecksumAndFramesMatchTheWorkedExamples) {
    EXPECT_EQ(sim::FrameChecksum(Bytes({1, 0, 1, 'D'})), 70);
    EXPECT_EQ(sim::FrameChecksum(Bytes({255, 2})), 1);
    EXPECT_EQ(sim::FrameChecksum(QByteArray()), 0);
    EXPECT_EQ(sim::EncodeFrame(5, 0, "C"), Bytes({64, 5, 0, 1, 67, 73}));
    // An empty body still makes a five-byte frame whose checksum equals the destination.
    EXPECT_EQ(sim::EncodeFrame(9, 0, ""), Bytes({64, 9, 0, 0, 9}));
    EXPECT_TRUE(sim::EncodeFrame(0, 5, "Cabc").startsWith(Bytes({64, 0, 5})));
}

TEST(SimFrame, ScanFindsCompletePartAndForeignBuffers) {
    const QByteArray frame = sim::EncodeFrame(0, 5, "Cabc");
    sim::DecodedFrame decoded;
    // Every prefix shorter than the frame, even the lone '@', must read as NeedMore.
    for (int cut = 1; cut < frame.size(); ++cut)
        EXPECT_EQ(sim::ScanFrame(frame.left(cut), decoded), sim::FrameScan::NeedMore) << cut;
    EXPECT_EQ(sim::ScanFrame("#GA\r", decoded), sim::FrameScan::NotAFrame);
    EXPECT_EQ(sim::ScanFrame(QByteArray(), decoded), sim::FrameScan::NotAFrame);

    // Trailing bytes are left in place: size counts only the frame, not the buffer.
    ASSERT_EQ(sim::ScanFrame(frame + "tail", decoded), sim::FrameScan::Complete);
    EXPECT_EQ(decoded.size, frame.size());
    EXPECT_EQ(decoded.destination, 0);
    EXPECT_EQ(decoded.source, 5);
    EXPECT_EQ(decoded.body, "Cabc");
    EXPECT_TRUE(decoded.checksumOk);

    QByteArray bad = frame;
    bad[bad.size() - 1] = static_cast<char>(bad.back() + 1);
    ASSERT_EQ(sim::ScanFrame(bad, decoded), sim::FrameScan::Complete);
    EXPECT_FALSE(decoded.checksumOk);
}

TEST(SimFrame, DecimalFloat16EncodesAsTheStationDoes) {
    struct Case {
        std::int64_t value;
        int high, low;
    };
    // Each case is the expected high and low byte. 1000 gives mantissa 100, exponent 1, so 0x1064
    // = 16, 100. 65535 rounds to 6554, then 655 at exponent 2, so 0x228F = 34, 143.
    const Case cases[] = {{0, 0, 0},       {999, 3, 231},     {1000, 16, 100},  {12345, 32, 123},
                          {99999, 48, 100}, {65535, 34, 143}, {1000000, 64, 100},
                          {1005, 16, 100},  {1015, 16, 102}};
    for (const Case& c : cases) {
        const auto encoded = sim::EncodeDecimalFloat16(c.value);
        ASSERT_TRUE(encoded) << c.value;
        EXPECT_EQ(*encoded, Bytes({c.high, c.low})) << c.value;
    }
    EXPECT_FALSE(sim::EncodeDecimalFloat16(-1));
    // 10^18 reduces to 100 at exponent 16, past the four-bit limit; 999 × 10^15 fits at exponent
    // 15.
    EXPECT_FALSE(sim::EncodeDecimalFloat16(1'000'000'000'000'000'000LL));
    EXPECT_TRUE(sim::EncodeDecimalFloat16(999'000'000'000'000'000LL));
}

TEST(SimFrame, DecimalFloat16DecodesBothTheEncodersAndRawWords) {
    EXPECT_EQ(sim::DecodeDecimalFloat16(48, 100), 100000.0);
    // The largest word, 0xFFFF, is 4095 × 10^15.
    EXPECT_EQ(sim::DecodeDecimalFloat16(255, 255), 4095e15);
    EXPECT_EQ(sim::DecodeDecimalFloat16(0x20, 0x2D), 4500.0);
    EXPECT_EQ(sim::DecimalFloat16Word(45, 2), Bytes({0x20, 0x2D}));
    EXPECT_EQ(sim::DecimalFloat16Word(4095, 15), Bytes({255, 255}));
}

}  // namespace
