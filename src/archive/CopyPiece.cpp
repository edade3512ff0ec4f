#include "archive/CopyPiece.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using Seconds = std::chrono::duration<double>;

constexpr double PieceSeconds = Seconds(CopyPiece::PieceTime).count();
constexpr double PieceBytesSeconds = Seconds(CopyPiece::PieceBytesTime).count();
constexpr double SlowestCallSeconds = Seconds(CopyPiece::SlowestCall).count();

// Two pieces whose sizes are this close tell nothing of what the bytes cost apart from the call.
constexpr double UnlikeSizes = 1.5;

bool Alike(double a, double b) { return std::max(a, b) < std::min(a, b) * UnlikeSizes; }
}  // namespace

off_t CopyPiece::Size() const {
    off_t size = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size = size_;
    }
    const auto by = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(finishBy_.load()));
    if (by == std::chrono::steady_clock::time_point::max()) return size;
    // The write's own call before the bytes, the close and the removal after them.
    const double left = Seconds(by - std::chrono::steady_clock::now()).count() - 3 * SlowestCallSeconds;
    const double allowed = left * double(SlowestShareBytesPerSecond);
    return std::clamp(off_t(std::max(allowed, 0.0)), std::min(smallest_, size), size);
}

void CopyPiece::Written(off_t bytes, std::chrono::steady_clock::duration took) {
    if (bytes <= 0) return;
    const Seen seen{double(bytes), std::max(Seconds(took).count(), 0.0)};
    std::lock_guard<std::mutex> lock(mutex_);
    if (last_ && !Alike(last_->bytes, seen.bytes)) other_ = last_;
    last_ = seen;
    size_ = std::clamp(Next(), smallest_, largest_);
}

void CopyPiece::FinishBy(std::chrono::steady_clock::time_point by) {
    finishBy_.store(by.time_since_epoch().count());
}

std::optional<CopyPiece::Pace> CopyPiece::Learnt() const {
    if (!last_ || !other_) return std::nullopt;
    const Seen& small = last_->bytes < other_->bytes ? *last_ : *other_;
    const Seen& large = last_->bytes < other_->bytes ? *other_ : *last_;
    const double extra = large.seconds - small.seconds;
    // Where the larger piece took no longer, the time is the call's alone.
    double call = extra <= 0 ? small.seconds : small.seconds - small.bytes * extra / (large.bytes - small.bytes);
    call = std::clamp(call, 0.0, std::min({small.seconds, large.seconds, last_->seconds}));
    // The rate as the last piece went: the share may have slowed since the other piece.
    const double bytesSeconds = last_->seconds - call;
    return Pace{call, bytesSeconds > 0 ? last_->bytes / bytesSeconds : std::numeric_limits<double>::infinity()};
}

// The bytes a piece holds at the share's pace (CopyPiece's rule).
double CopyPiece::Aimed(const Pace& pace) const {
    const double rate = pace.bytesPerSecond;
    const double call = pace.callSeconds;
    // What the call asks for, 8 KiB at least. A rate without end (the time is the call's alone)
    // asks for the largest.
    const double asked = call > 0 ? rate * CallShare * call : 0;
    const double callFree = double(std::min(CallFree, largest_));
    const double enough = std::clamp(asked, callFree, double(largest_));
    const bool longCall = CallShare * call > PieceSeconds - call;
    const double aimed = longCall ? enough : std::min(rate * (PieceSeconds - call), enough);
    return std::min(aimed, rate * PieceBytesSeconds);
}

off_t CopyPiece::Next() const {
    const Seen& last = *last_;
    const std::optional<Pace> pace = Learnt();
    // A piece that took longer than PieceTime, one size seen: the next, twice as large, shows
    // whether the time is the bytes' or the call's.
    const bool probing = !pace && last.seconds > PieceSeconds;
    const double grown = last.bytes * (probing ? 2 : 4);
    double aimed = grown;
    if (pace) {
        aimed = Aimed(*pace);
    } else {
        if (!probing && last.seconds > 0) aimed = last.bytes * PieceSeconds / last.seconds;
        aimed = std::min(aimed, double(CallFree));
    }
    return off_t(std::min({aimed, grown, double(largest_)}));
}
