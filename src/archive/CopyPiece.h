#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/types.h>

// How much a copy into the share writes at a time. What a copy moved is told when a piece has
// been written (a network file system, FUSE among them, answers for a write only once all of
// it is written), and a copy is stopped (by a record that overtakes it, by "NET" leaving the
// share, by the program's end) only between two pieces. So each piece is sized by the rate the
// share took the last one at, to take about PieceTime there: the end's short wait for the copies
// it cuts finds each at its next piece, which removes its scratch name, even on a share that
// crawls (a name still being written when the process ends stays in the share: whoever else
// would remove it waits behind the write). No piece is larger than a share moving 2 kB a second
// writes well within the stall limit, so that a share that slows from fast to that rate in the
// middle of a piece, of a file or of a whole archive is still seen moving, and one that stops
// is named at most the time of one such piece after the limit. On a fast share the pieces grow
// to that size, doubling from one to the next, so that it is written in few writes; a slow
// piece takes the next down to what the share takes in PieceTime at once. Kept by whoever
// serves one share (a lane of ShareCopier), so that what a copy learnt of the share's pace
// carries over to the next file; read from any thread.
class CopyPiece {
public:
    // The slowest share that must still be seen moving, and the largest piece written into one
    // at a time: at that rate some 16 s, within the stall limit of 20 s.
    static constexpr off_t SlowestShareBytesPerSecond = 2000;
    static constexpr off_t Largest = 32 * 1024;
    // What a piece is sized to take at the rate the share was last seen to move.
    static constexpr std::chrono::milliseconds PieceTime{250};
    // The least a piece holds however slow the share: at the slowest rate some PieceTime.
    static constexpr off_t Smallest = 512;
    static_assert(Smallest * 1000 <= SlowestShareBytesPerSecond * PieceTime.count() * 11 / 10,
                  "a piece takes about PieceTime on the slowest share");

    CopyPiece() = default;
    // Pieces of one size (a copy into memory, which nothing watches).
    explicit CopyPiece(off_t fixed) : smallest_(fixed), largest_(fixed), size_(fixed) {}

    off_t Size() const { return size_.load(std::memory_order_relaxed); }

    // A piece of `bytes` was just written and took `took`: the next takes about PieceTime at
    // that rate, growing to twice this one's size at most.
    void Written(off_t bytes, std::chrono::steady_clock::duration took) {
        const off_t grown = Size() * 2;
        const auto tookNs = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
        const off_t aimed =
            tookNs <= 0 ? grown
                        : off_t(bytes * std::chrono::duration_cast<std::chrono::nanoseconds>(PieceTime).count() / tookNs);
        size_.store(std::clamp(std::min(aimed, grown), smallest_, largest_), std::memory_order_relaxed);
    }

private:
    off_t smallest_ = Smallest;
    off_t largest_ = Largest;
    std::atomic<off_t> size_{Smallest};
};
