#pragma once
// A shared folder whose writes hang, as they do on a network mount whose server went away:
// each write it takes waits until the test releases the share. So that a test of a fault
// still ends, a write also goes on once a watchdog gives up waiting, which the test sees as
// Expired(): once the test's processes rested the watchdog's time (PatientWait), so that a
// busy machine, which slows what the test waits for, never reaches it first. The writes then
// go into the folder as the station's own do.
#include "archive/FileCopy.h"
#include "archive/ShareCopier.h"
#include "support/PatientWait.h"
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A share that works, slowly, as over a slow link: every file takes delayMs to arrive.
inline ShareCopier::Writer SlowShareWriter(int delayMs) {
    return [delayMs](int snapshot, const QString& destination, const filecopy::ChunkWritten& current, QString* error) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return filecopy::WriteReplacing(snapshot, destination, current, error);
    };
}

class HangingShare {
public:
    static constexpr std::chrono::seconds Watchdog{20};  // of rest
    static constexpr int WatchdogMs = int(std::chrono::milliseconds(Watchdog).count());

    // hangs: which destinations hang; every one when not given.
    explicit HangingShare(std::function<bool(const QString&)> hangs = nullptr)
        : state_(std::make_shared<State>()) {
        state_->hangs = std::move(hangs);
    }
    ~HangingShare() { Release(); }
    HangingShare(const HangingShare&) = delete;
    HangingShare& operator=(const HangingShare&) = delete;

    // The writer for ShareCopier::UseWriter. It holds the share's state itself: a copier's
    // thread may outlive the test's share object.
    ShareCopier::Writer Writer() const {
        return [state = state_](int snapshot, const QString& destination, const filecopy::ChunkWritten& current, QString* error) {
            state->Hang(destination);
            const bool written = filecopy::WriteReplacing(snapshot, destination, current, error);
            state->Count([&] { ++state->finished; });
            return written;
        };
    }

    // Waits until `count` writes hang at once; false when the test's processes rested the
    // watchdog's time first.
    bool WaitHanging(int count = 1) const {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return WaitPatientlyOn(state_->changed, lock, [&] { return state_->hanging >= count; }, WatchdogMs);
    }
    // Waits until `count` writes have ended, hung ones included.
    bool WaitFinished(int count) const {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return WaitPatientlyOn(state_->changed, lock, [&] { return state_->finished >= count; }, WatchdogMs);
    }
    int Finished() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->finished;
    }
    // Writes hanging now, without waiting.
    int Hanging() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->hanging;
    }
    // One hanging write goes on (the next to hang, when none does now); the share stays hung.
    void ReleaseOne() { state_->Count([&] { ++state_->passes; }); }
    // The share answers again: hung writes go on, later ones do not hang.
    void Release() { state_->Count([&] { state_->released = true; }); }
    // A write went on because the watchdog gave up, not because the test released it.
    bool Expired() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->expired;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::function<bool(const QString&)> hangs;
        bool released = false;
        bool expired = false;
        int hanging = 0;
        int finished = 0;
        int passes = 0;  // writes let through one by one

        void Count(const std::function<void()>& change) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                change();
            }
            changed.notify_all();
        }
        void Hang(const QString& destination) {
            if (hangs && !hangs(destination)) return;
            std::unique_lock<std::mutex> lock(mutex);
            ++hanging;
            changed.notify_all();
            // The hung write stands for a peer that does not answer: its own looks never count
            // it as work.
            if (!WaitPatientlyOn(changed, lock, [this] { return released || passes > 0; }, WatchdogMs, 100))
                expired = released = true;
            else if (!released)
                --passes;
            --hanging;
            changed.notify_all();
        }
    };
    std::shared_ptr<State> state_;
};
