#pragma once
#include <QtGlobal>
#include <atomic>

// Work on another machine's folder (a network mount) is judged by whether it moves, never by
// how long it takes: a slow folder that answers is waited for, one that moved nothing for the
// limit is called dead. The thread doing the work counts what it moved; whoever waits watches
// the count.

// How long work on another machine's folder may move nothing before that folder is named as
// not answering. One limit for every copy into the shared folder and every read of a served
// station's folder.
inline constexpr int ForeignFolderStallLimitMs = 20000;

// What one piece of work (or one folder's worker) has moved so far; told from any thread.
class WorkProgress {
public:
    // Some bytes went in or out, or a step ended.
    void Moved(quint64 amount = 1) noexcept { moved_.fetch_add(amount == 0 ? 1 : amount, std::memory_order_relaxed); }
    quint64 Count() const noexcept { return moved_.load(std::memory_order_relaxed); }

private:
    std::atomic<quint64> moved_{0};
};

// The waiter's side: when the count last changed, on the waiter's own monotonic clock.
class StallWatch {
public:
    StallWatch(const WorkProgress& progress, qint64 nowMs)
        : progress_(progress), seen_(progress.Count()), since_(nowMs) {}

    // What is left of limitMs, counted from the last move seen up to nowMs; 0 or less once
    // nothing moved for the limit.
    qint64 LeftMs(qint64 nowMs, qint64 limitMs) {
        const quint64 count = progress_.Count();
        if (count != seen_) {
            seen_ = count;
            since_ = nowMs;
        }
        return limitMs - (nowMs - since_);
    }
    bool Stalled(qint64 nowMs, qint64 limitMs) { return LeftMs(nowMs, limitMs) <= 0; }

private:
    const WorkProgress& progress_;
    quint64 seen_;
    qint64 since_;
};
