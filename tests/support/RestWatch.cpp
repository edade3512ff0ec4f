#include "support/RestWatch.h"
#include "support/RestTimer.h"
#include <chrono>

RestWatch::RestWatch(int lookMs) : looking_([this, lookMs] { Look(lookMs); }) {
    // Counted from its first look, before the caller goes on.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
}

RestWatch::~RestWatch() { Stop(); }

qint64 RestWatch::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (looking_.joinable()) looking_.join();
    return rested_.load();
}

void RestWatch::Look(int lookMs) {
    RestTimer rest(lookMs);
    rest.start();
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = true;
    changed_.notify_all();
    // No look once stopping: the caller then waits for this thread, asleep, which is no rest of
    // what it measured.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(lookMs), [this] { return stopping_; })) {
        lock.unlock();
        rested_ = rest.elapsed();
        lock.lock();
    }
}

qint64 RestWhile(const std::function<void()>& call, int lookMs) {
    RestWatch watch(lookMs);
    call();
    return watch.Stop();
}
