#pragma once
#include <algorithm>
#include <chrono>
#include <sys/types.h>

// How much a copy writes at a time. Each piece written is told as progress, so a piece into a
// slow share must be small: a share moving 2 kB a second still writes the smallest piece in a
// fraction of the stall limit (a network file system, FUSE among them, answers for a large
// write only once all of it is written). On a share that takes each piece at once the pieces
// grow, so that a fast share is written in few large writes and costs what it did before
// progress was counted this finely; one slow piece takes the next back to the smallest.
class CopyPiece {
public:
    CopyPiece(off_t smallest, off_t largest) : smallest_(smallest), largest_(largest), size_(smallest) {}

    off_t Size() const { return size_; }

    // The piece just written took `took`.
    void Written(std::chrono::steady_clock::duration took) {
        if (took < AtOnce)
            size_ = std::min(largest_, size_ * 2);
        else if (took > Slow)
            size_ = smallest_;
    }

private:
    static constexpr std::chrono::milliseconds AtOnce{50};
    static constexpr std::chrono::milliseconds Slow{500};
    off_t smallest_;
    off_t largest_;
    off_t size_;
};
