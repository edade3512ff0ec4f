#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/types.h>

// How much a copy into the share writes at a time. What a copy moved is told when a piece has
// been written (a network file system, FUSE among them, answers for a write only once all of
// it is written), so no piece is larger than a share moving 2 kB a second writes well within
// the stall limit: a share that slows from fast to that rate in the middle of a piece, of a
// file or of a whole archive is still seen moving, and one that stops is named at most the
// time of one such piece after the limit. On a share that takes each piece at once the pieces
// grow up to that size, so that a fast share is written in few writes; one slow piece takes the
// next back to the smallest. Kept by whoever serves one share (a lane of ShareCopier), so that
// what a copy learnt of the share's pace carries over to the next file; read from any thread.
class CopyPiece {
public:
    // The slowest share that must still be seen moving, and the largest piece written into one
    // at a time: at that rate some 16 s, within the stall limit of 20 s.
    static constexpr off_t SlowestShareBytesPerSecond = 2000;
    static constexpr off_t Smallest = 8 * 1024;
    static constexpr off_t Largest = 32 * 1024;

    CopyPiece() = default;
    // Pieces of one size (a copy into memory, which nothing watches).
    explicit CopyPiece(off_t fixed) : smallest_(fixed), largest_(fixed), size_(fixed) {}

    off_t Size() const { return size_.load(std::memory_order_relaxed); }

    // The piece just written took `took`.
    void Written(std::chrono::steady_clock::duration took) {
        const off_t size = Size();
        if (took < AtOnce)
            size_.store(std::min(largest_, size * 2), std::memory_order_relaxed);
        else if (took > Slow)
            size_.store(smallest_, std::memory_order_relaxed);
    }

private:
    static constexpr std::chrono::milliseconds AtOnce{50};
    static constexpr std::chrono::milliseconds Slow{500};
    off_t smallest_ = Smallest;
    off_t largest_ = Largest;
    std::atomic<off_t> size_{Smallest};
};
