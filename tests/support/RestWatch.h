#pragma once
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The rest of the test's processes (RestTimer) while the caller's thread is held elsewhere: in
// a call that blocks (a read the station waits for, the station's end) or in a wait of its own.
// A thread of its own looks every `lookMs`; the caller's thread counts as any other, so a call
// asleep on a peer that never answers rests, and one kept from a processor by a busy machine,
// or working, does not.
class RestWatch {
public:
    explicit RestWatch(int lookMs = 10);  // counts from now on
    ~RestWatch();
    RestWatch(const RestWatch&) = delete;
    RestWatch& operator=(const RestWatch&) = delete;
    // The rest counted so far, up to the last look.
    qint64 Rested() const { return rested_.load(); }
    // No more looks: the rest counted.
    qint64 Stop();

private:
    void Look(int lookMs);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool stopping_ = false;
    std::atomic<qint64> rested_{0};
    std::thread looking_;
};

// The rest counted while `call` runs in this thread.
qint64 RestWhile(const std::function<void()>& call, int lookMs = 10);
