/*
 * Lets a caller wait, for as long as it chooses, until a lane answers a copy: Finish stores the
 * first result and wakes both the condition-variable waiters and any event dispatcher registered
 * through WakeWhileWaiting.
 */
#include "archive/ShareCopyPending.h"
#include <QAbstractEventDispatcher>

bool ShareCopyPending::WaitFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finished_.wait_for(lock, time, [this] { return done_; });
}

ShareCopyResult ShareCopyPending::Outcome() {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

void ShareCopyPending::Finish(ShareCopyResult result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later Finish is ignored, so the first result stands.
        if (done_) return;
        result_ = std::move(result);
        done_ = true;
        // Called under the mutex, so WakeWhileWaiting's destructor cannot clear the dispatcher
        // between the check and the wake.
        if (wake_) wake_->wakeUp();
    }
    finished_.notify_all();
}

ShareCopyPending::WakeWhileWaiting::WakeWhileWaiting(ShareCopyPending& pending, QAbstractEventDispatcher* dispatcher)
    : pending_(pending) {
    std::lock_guard<std::mutex> lock(pending_.mutex_);
    pending_.wake_ = dispatcher;
}

ShareCopyPending::WakeWhileWaiting::~WakeWhileWaiting() {
    std::lock_guard<std::mutex> lock(pending_.mutex_);
    pending_.wake_ = nullptr;
}
