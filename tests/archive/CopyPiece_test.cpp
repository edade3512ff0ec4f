#include "archive/CopyPiece.h"
#include <gtest/gtest.h>
#include <chrono>

namespace {

using std::chrono::nanoseconds;

// Writes pieces into a share that moves `rate` bytes a second until their size settles.
void WriteAtRate(CopyPiece& piece, off_t rate) {
    for (int i = 0; i < 20; ++i) {
        const off_t bytes = piece.Size();
        piece.Written(bytes, nanoseconds(bytes * 1000000000 / rate));
    }
}

// Whatever pace a share was seen at before, once one piece went at a rate the next takes no
// longer than about the piece time there (the least piece aside, on a share slower than it is
// made for): a copy cut while it writes stops within the end's short wait. A share that keeps
// its rate is written in pieces of about that time, a fast one in the largest pieces.
TEST(CopyPiece, APieceTakesNoLongerThanAboutThePieceTimeAtTheRateTheShareWasSeenAt) {
    const struct {
        const char* name;
        off_t before;  // the rate the share moved at earlier
        off_t rate;
        off_t settled;  // the piece then
    } cases[] = {
        {"crawling from the start", 2000, 2000, CopyPiece::Smallest},
        {"crawling after fast", 100 * 1000 * 1000, 2000, CopyPiece::Smallest},
        {"crawling below the slowest rate", 500, 500, CopyPiece::Smallest},
        {"slow after crawling", 2000, 20 * 1000, 20 * 1000 / 4},
        {"slow after fast", 100 * 1000 * 1000, 20 * 1000, 20 * 1000 / 4},
        {"fast after crawling", 2000, 100 * 1000 * 1000, CopyPiece::Largest},
    };
    static_assert(CopyPiece::PieceTime == std::chrono::milliseconds(250), "the settled pieces above");
    const double longestMs = double(CopyPiece::PieceTime.count()) * 1.1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPiece piece;
        WriteAtRate(piece, c.before);
        const off_t first = piece.Size();
        piece.Written(first, nanoseconds(first * 1000000000 / c.rate));
        const off_t next = piece.Size();
        if (next != CopyPiece::Smallest) EXPECT_LE(double(next) * 1000 / double(c.rate), longestMs) << next;
        WriteAtRate(piece, c.rate);
        EXPECT_NEAR(double(piece.Size()), double(c.settled), double(c.settled) * 0.05);
    }
}

}  // namespace
