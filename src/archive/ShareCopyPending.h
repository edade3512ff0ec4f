#pragma once
#include "common/WorkProgress.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QAbstractEventDispatcher;

// What became of a copy into a shared folder, or of other work there.
struct ShareCopyResult {
    QString destination;
    bool copied = false;
    QString error;  // why not, when not copied
};

// A copy (or other work on a share) that a caller waits for as long as it chooses. The lane
// serving the share answers it once the copy is done, made or not.
class ShareCopyPending {
public:
    ShareCopyPending(std::shared_ptr<const WorkProgress> progress, std::shared_ptr<const std::atomic<bool>> left)
        : progress_(std::move(progress)), left_(std::move(left)) {}
    // Waits at most the time given; true once the copy is done, made or not.
    bool WaitFor(std::chrono::milliseconds time);
    // The outcome; meaningful once WaitFor said it is done.
    ShareCopyResult Outcome();
    // What the lane serving the copy has moved, its other copies included: the share
    // answers while this moves.
    const WorkProgress& Progress() const { return *progress_; }
    // The share the copy was for is no longer the share ("NET" moved it or switched sharing
    // off): what became of the copy says nothing of the share the station publishes to.
    bool ShareLeft() const { return *left_; }

    // While it lives, the copy's end wakes the event wait of the dispatcher given (the
    // waiting thread's), which otherwise sleeps until an event comes.
    class WakeWhileWaiting {
    public:
        WakeWhileWaiting(ShareCopyPending& pending, QAbstractEventDispatcher* dispatcher);
        ~WakeWhileWaiting();
        WakeWhileWaiting(const WakeWhileWaiting&) = delete;
        WakeWhileWaiting& operator=(const WakeWhileWaiting&) = delete;

    private:
        ShareCopyPending& pending_;
    };

private:
    friend class ShareLane;
    void Finish(ShareCopyResult result);
    const std::shared_ptr<const WorkProgress> progress_;
    const std::shared_ptr<const std::atomic<bool>> left_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    ShareCopyResult result_;
    QAbstractEventDispatcher* wake_ = nullptr;
};
