#pragma once
#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// How much a copy into the share writes at a time. What a copy moved is told when a piece has
// been written (a network file system, FUSE among them, answers for a write only once all of
// it is written), and a copy is stopped (by a record that overtakes it, by "NET" leaving the
// share, by the program's end) only between two pieces: a write under way cannot be called
// back, and the name it writes under cannot be removed before it returns.
//
// A piece takes the share's own time for a call (its round trip, a flush across the link),
// whatever its size, and its bytes at the share's rate. Both are learnt from the pieces written,
// from two pieces of different sizes. A piece holds the bytes the share moves in CallShare times
// its time per call, so that the calls cost the copy about a twentieth of its time, and no less
// than CallFree: a share that takes 300 ms a call, its bytes going at the slowest rate served
// or faster, is never copied slower than in 8 KiB pieces. Where the call is short, a piece takes about PieceTime
// besides, so that a share that crawls with calls that cost nothing gets small pieces, and the
// pieces hold no more than the call asks for: a piece under way is never cut, and a fast share
// whose calls cost nothing and that drops to 500 B/s in the middle of one still ends it within
// the end's own time. A piece's bytes take at most PieceBytesTime at the share's rate, so that
// an overtaken copy or the end's cut waits some seconds at most on a share that keeps its pace.
// Until two sizes were seen, a piece that took longer than PieceTime is followed by one twice
// its size, to learn whether the time grows with the bytes, and no piece is larger than
// CallFree. Pieces grow at most to four times the last one's size, and never beyond Largest: a
// share moving 2 kB a second writes that within the stall limit, so that a share that slows to
// that rate in the middle of a piece, of a file or of an archive is still seen moving, and one
// that stops is named at most the time of one such piece after the limit.
//
// The end (FinishBy) caps the pieces started after it began, so that even a share that drops to
// the slowest rate in the middle of one ends it, and the copy removes its scratch name, by the
// time the end gives up; a piece already under way is the largest at the slowest rate at most.
//
// Kept by whoever serves one share (a lane of ShareCopier), so that what a copy learnt of the
// share's pace carries over to the next file.
class CopyPiece {
public:
    // The slowest share that must still be seen moving, and the largest piece written into one
    // at a time: at that rate some 16 s, within the stall limit of 20 s.
    static constexpr off_t SlowestShareBytesPerSecond = 2000;
    static constexpr off_t Largest = 32 * 1024;
    // The longest call of a share (a write, a close, a removal) that an end still waits out.
    static constexpr std::chrono::milliseconds SlowestCall{1000};
    // The largest piece at the slowest rate, after the slowest call.
    static constexpr std::chrono::milliseconds LongestPiece{SlowestCall.count() +
                                                            Largest * 1000 / SlowestShareBytesPerSecond};
    // What a piece is sized to take where the share's time per call is short.
    static constexpr std::chrono::milliseconds PieceTime{250};
    // A piece holds the bytes the share moves in this many times its time per call.
    static constexpr int CallShare = 20;
    // The least piece where the share's time per call is long, and the largest where its calls
    // cost nothing: at 500 B/s some 16 s, within the end's time.
    static constexpr off_t CallFree = 8 * 1024;
    // The longest the bytes of a piece take at the share's rate.
    static constexpr std::chrono::milliseconds PieceBytesTime{8000};
    // The least a piece holds however slow the share: at the slowest rate some PieceTime.
    static constexpr off_t Smallest = 512;
    static_assert(Smallest * 1000 <= SlowestShareBytesPerSecond * PieceTime.count() * 11 / 10,
                  "a piece takes about PieceTime on the slowest share");

    CopyPiece() = default;
    // Pieces of one size (a copy into memory, which nothing watches).
    explicit CopyPiece(off_t fixed) : smallest_(fixed), largest_(fixed), size_(fixed) {}

    // The size of the next piece.
    off_t Size() const;

    // A piece of `bytes` was just written and took `took`.
    void Written(off_t bytes, std::chrono::steady_clock::duration took);

    // From now on no piece is larger than a share moving at the slowest rate, after the
    // slowest call, writes before `by`, leaving time for two calls more (its scratch name
    // closed and removed).
    void FinishBy(std::chrono::steady_clock::time_point by);

private:
    struct Seen {
        double bytes = 0;
        double seconds = 0;
    };
    // The share's time per call and its rate in bytes a second (infinite where the time does
    // not grow with the bytes), from the last piece and the latest one of another size.
    struct Pace {
        double callSeconds = 0;
        double bytesPerSecond = 0;
    };
    std::optional<Pace> Learnt() const;
    double Aimed(const Pace& pace) const;
    off_t Next() const;

    const off_t smallest_ = Smallest;
    const off_t largest_ = Largest;
    mutable std::mutex mutex_;
    off_t size_ = Smallest;
    std::optional<Seen> last_;
    std::optional<Seen> other_;  // the latest piece of a size unlike the last one's
    std::atomic<std::chrono::steady_clock::rep> finishBy_{
        std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
};
