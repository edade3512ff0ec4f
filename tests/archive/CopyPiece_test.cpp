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
// the call and bytes for CallShare times its time; never more than the call and PieceBytesTime.
double AimedMs(const Share& share) {
    const double call = double(share.call.count());
    return std::min(std::max(double(CopyPiece::PieceTime.count()), call * (1 + CopyPiece::CallShare)),
                    call + double(CopyPiece::PieceBytesTime.count()));
}

// Whatever pace a share was seen at before, a piece takes about the time aimed for at the pace
// the share has now: about PieceTime where the call is short, so that a crawling share gets
// small pieces, and no more than 8 KiB where the call costs nothing; the largest pieces on a
// share whose call is long and whose rate is high, the time then being the call's whatever the
// size (a share 1 MB a second away at 300 ms a piece wrote 1 MiB in 512-byte pieces, 614 s
// where 8 KiB pieces took 38 s); on a crawling share with long calls, pieces of the bytes it
// moves in PieceBytesTime. Once one piece went at the new pace, the next takes at most about
// that time (the least piece aside), and the size settles within a few pieces.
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
        {"fast after crawling", crawling, fast, CopyPiece::CallFree},
        {"1 MB/s, 50 ms a call", {milliseconds(50), 1000 * 1000}, {milliseconds(50), 1000 * 1000}, CopyPiece::Largest},
        {"1 MB/s, 300 ms a call", {milliseconds(300), 1000 * 1000}, {milliseconds(300), 1000 * 1000}, CopyPiece::Largest},
        {"1 MB/s, 1 s a call", {milliseconds(1000), 1000 * 1000}, {milliseconds(1000), 1000 * 1000}, CopyPiece::Largest},
        {"1 s a call after fast", fast, {milliseconds(1000), 1000 * 1000}, CopyPiece::Largest},
        {"crawling after 1 s a call", {milliseconds(1000), 1000 * 1000}, crawling, CopyPiece::Smallest},
        {"crawling, 300 ms a call", {milliseconds(300), 2000}, {milliseconds(300), 2000},
         2000 * CopyPiece::CallShare * 300 / 1000},
        {"crawling, 1 s a call", {milliseconds(1000), 2000}, {milliseconds(1000), 2000},
         2000 * CopyPiece::PieceBytesTime.count() / 1000},
        {"crawling, 5 s a call", {milliseconds(5000), 2000}, {milliseconds(5000), 2000},
         2000 * CopyPiece::PieceBytesTime.count() / 1000},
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

// A database of 118,784 bytes copied by a lane that knows nothing of the share yet, into each
// kind of share a station publishes to: a fast one, one that crawls at 2 kB/s, the same with
// write calls of 50 ms, 300 ms and 1 s, one far and fast with calls of 300 ms, and a fast one
// whose calls cost nothing that drops to 500 B/s in the middle of a piece. The copy is never
// slower than in fixed 8 KiB pieces (at 2 kB/s and 300 ms a call pieces sized to three calls'
// time took 79.7 s, 8 KiB pieces 63.9 s; at 1 s a call 81.5 s and 74.4 s), and the piece under
// way when the end comes, at the share's pace or at 500 B/s where it drops, ends within the
// end's own 20 s, which waits for it (a fast share's piece of 32 KiB held it 65 s there). A
// share whose calls take time keeps the pieces its calls ask for, up to 32 KiB.
TEST(CopyPiece, ACopyIsNeverSlowerThanInEightKiBPiecesAndThePieceUnderWayEndsWithinTheEnd) {
    constexpr off_t FileBytes = 118784;
    constexpr off_t EightKiB = 8 * 1024;
    constexpr off_t DroppedRate = 500;
    constexpr double EndMs = 20000;
    const struct {
        const char* name;
        Share share;
        bool drops;  // to DroppedRate, with all of the piece under way still to go
    } kinds[] = {
        {"fast", {milliseconds(0), 10 * 1000 * 1000}, false},
        {"fast, a local round trip a call", {milliseconds(1), 10 * 1000 * 1000}, false},
        {"2 kB/s", {milliseconds(0), 2000}, false},
        {"2 kB/s, 50 ms a call", {milliseconds(50), 2000}, false},
        {"2 kB/s, 300 ms a call", {milliseconds(300), 2000}, false},
        {"2 kB/s, 1 s a call", {milliseconds(1000), 2000}, false},
        {"1 MB/s, 300 ms a call", {milliseconds(300), 1000 * 1000}, false},
        {"fast, dropping to 500 B/s in a piece", {milliseconds(0), 10 * 1000 * 1000}, true},
    };
    const auto copyTakesMs = [](const Share& share, const auto& nextPiece) {
        double ms = 0;
        for (off_t left = FileBytes; left > 0;) {
            const off_t bytes = std::min(left, nextPiece());
            ms += share.TakesMs(bytes);
            left -= bytes;
        }
        return ms;
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CopyPiece piece;
        const double sized = copyTakesMs(kind.share, [&] {
            const off_t bytes = piece.Size();
            piece.Written(bytes, kind.share.Takes(bytes));
            return bytes;
        });
        const double fixed = copyTakesMs(kind.share, [] { return EightKiB; });
        EXPECT_LE(sized, fixed * 1.005) << "ms in sized pieces, against " << fixed << " in 8 KiB pieces";

        WriteInto(piece, kind.share);
        const Share atTheEnd = kind.drops ? Share{kind.share.call, DroppedRate} : kind.share;
        EXPECT_LE(atTheEnd.TakesMs(piece.Size()), EndMs) << "ms for a piece of " << piece.Size();
    }
}

// The end caps the pieces: from then on none is larger than a share that drops to the slowest
// rate, after the slowest call, writes before the end gives up, leaving it two calls more to
// close and remove its scratch name; never below the least piece. A piece of the least size
// stays so, and an end far ahead changes nothing.
TEST(CopyPiece, AfterTheEndBeganAPieceEndsByTheTimeItGivesUpAtTheSlowestRate) {
    const Share far{milliseconds(300), 1000 * 1000};  // gets the largest pieces
    const auto cappedAt = [&](milliseconds left) {
        CopyPiece piece;
        WriteInto(piece, far);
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
