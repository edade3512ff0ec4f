#include "archive/CopyPiece.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A share as a piece sees it: a time for the call whatever the piece's size (a round trip, a
// flush across the link), then its bytes at a rate.
struct Share {
    milliseconds call;
    off_t rate;  // bytes a second
    nanoseconds Takes(off_t bytes) const { return call + nanoseconds(bytes * 1000000000 / rate); }
    double TakesMs(off_t bytes) const { return double(Takes(bytes).count()) / 1e6; }
};

// Writes pieces into the share until their size settles; how many were written.
int WriteInto(CopyPiece& piece, const Share& share, int pieces = 30) {
    for (int i = 0; i < pieces; ++i) {
        const off_t bytes = piece.Size();
        piece.Written(bytes, share.Takes(bytes));
    }
    return pieces;
}

// The time a piece is meant to take on a share: PieceTime, or, where the call alone is long,
// the call and bytes for three times its time; never more than the largest piece at the
// slowest rate.
double AimedMs(const Share& share) {
    const double call = double(share.call.count());
    return std::min(std::max(double(CopyPiece::PieceTime.count()), call * (1 + CopyPiece::CallShare)),
                    double(CopyPiece::LongestPiece.count()));
}

// Whatever pace a share was seen at before, a piece takes about the time aimed for at the pace
// the share has now: about PieceTime where the call is short, so that a crawling share gets
// small pieces; the largest pieces on a share whose call is long and whose rate is high, the
// time then being the call's whatever the size (a share 1 MB a second away at 300 ms a piece
// wrote 1 MiB in 512-byte pieces, 614 s where 8 KiB pieces took 38 s). Once one piece went at
// the new pace, the next takes at most about that time (the least piece aside), and the size
// settles within a few pieces.
TEST(CopyPiece, APieceTakesAboutTheTimeAimedForAtTheSharesPaceNow) {
    const Share fast{milliseconds(0), 100 * 1000 * 1000};
    const Share crawling{milliseconds(0), 2000};
    const struct {
        const char* name;
        Share before;  // the pace the share had earlier
        Share now;
        off_t settled;  // the piece then
    } cases[] = {
        {"crawling from the start", crawling, crawling, CopyPiece::Smallest},
        {"crawling after fast", fast, crawling, CopyPiece::Smallest},
        {"crawling below the slowest rate", {milliseconds(0), 500}, {milliseconds(0), 500}, CopyPiece::Smallest},
        {"slow after crawling", crawling, {milliseconds(0), 20 * 1000}, 20 * 1000 / 4},
        {"slow after fast", fast, {milliseconds(0), 20 * 1000}, 20 * 1000 / 4},
        {"fast after crawling", crawling, fast, CopyPiece::Largest},
        {"1 MB/s, 50 ms a call", {milliseconds(50), 1000 * 1000}, {milliseconds(50), 1000 * 1000}, CopyPiece::Largest},
        {"1 MB/s, 300 ms a call", {milliseconds(300), 1000 * 1000}, {milliseconds(300), 1000 * 1000}, CopyPiece::Largest},
        {"1 MB/s, 1 s a call", {milliseconds(1000), 1000 * 1000}, {milliseconds(1000), 1000 * 1000}, CopyPiece::Largest},
        {"1 s a call after fast", fast, {milliseconds(1000), 1000 * 1000}, CopyPiece::Largest},
        {"crawling after 1 s a call", {milliseconds(1000), 1000 * 1000}, crawling, CopyPiece::Smallest},
        {"crawling, 300 ms a call", {milliseconds(300), 2000}, {milliseconds(300), 2000}, 2000 * 900 / 1000},
        {"crawling, 1 s a call", {milliseconds(1000), 2000}, {milliseconds(1000), 2000}, 2000 * 3},
        {"crawling, 5 s a call", {milliseconds(5000), 2000}, {milliseconds(5000), 2000},
         2000 * (CopyPiece::LongestPiece.count() - 5000) / 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPiece piece;
        WriteInto(piece, c.before);
        const off_t first = piece.Size();
        piece.Written(first, c.now.Takes(first));
        const off_t next = piece.Size();
        if (next != CopyPiece::Smallest) EXPECT_LE(c.now.TakesMs(next), AimedMs(c.now) * 1.1) << next;
        WriteInto(piece, c.now, 8);
        EXPECT_NEAR(double(piece.Size()), double(c.settled), double(c.settled) * 0.05);
        WriteInto(piece, c.now);
        EXPECT_NEAR(double(piece.Size()), double(c.settled), double(c.settled) * 0.05);
        EXPECT_LE(c.now.TakesMs(piece.Size()), std::max(AimedMs(c.now), c.now.TakesMs(CopyPiece::Smallest)) * 1.1);
    }
}

// The end caps the pieces: from then on none is larger than a share that drops to the slowest
// rate, after the slowest call, writes before the end gives up, leaving it two calls more to
// close and remove its scratch name; never below the least piece. A piece of the least size
// stays so, and an end far ahead changes nothing.
TEST(CopyPiece, AfterTheEndBeganAPieceEndsByTheTimeItGivesUpAtTheSlowestRate) {
    const Share fast{milliseconds(0), 100 * 1000 * 1000};
    const auto cappedAt = [&](milliseconds left) {
        CopyPiece piece;
        WriteInto(piece, fast);
        EXPECT_EQ(piece.Size(), CopyPiece::Largest);
        piece.FinishBy(std::chrono::steady_clock::now() + left);
        return piece.Size();
    };
    for (const milliseconds left : {milliseconds(5000), milliseconds(10000), milliseconds(15000)}) {
        SCOPED_TRACE(left.count());
        const off_t capped = cappedAt(left);
        EXPECT_LT(capped, CopyPiece::Largest);
        EXPECT_GT(capped, CopyPiece::Smallest);
        const Share slowest{CopyPiece::SlowestCall, CopyPiece::SlowestShareBytesPerSecond};
        EXPECT_LE(slowest.TakesMs(capped) + 2 * double(CopyPiece::SlowestCall.count()), double(left.count()));
    }
    EXPECT_EQ(cappedAt(milliseconds(1000)), CopyPiece::Smallest);
    EXPECT_EQ(cappedAt(milliseconds(-1000)), CopyPiece::Smallest);
    EXPECT_EQ(cappedAt(std::chrono::hours(1)), CopyPiece::Largest);

    CopyPiece fixed(4096);  // a copy into memory
    fixed.Written(4096, milliseconds(1000));
    EXPECT_EQ(fixed.Size(), 4096);
}

}  // namespace
