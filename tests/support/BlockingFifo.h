#pragma once
// A named pipe standing where a station reads another station's file. Opening it for reading
// blocks until somebody opens it for writing, as a read in a network mount whose server went
// away blocks: a real blocking file-system object under the station's own file name.
//
// The test decides when the pipe answers (Serve). So that a test of a fault still ends, a
// watchdog makes it answer with nothing once it has given up waiting, which the test sees as
// Expired(): once the test's processes spent the watchdog's own time since the pipe was made
// (WaitPatientlyOn), which a busy machine never reaches first. Every reader left then, or at the
// end, is let go the same way.
#include "support/PatientWait.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

class BlockingFifo {
public:
    static constexpr std::chrono::seconds Watchdog{10};  // of rest

    explicit BlockingFifo(const QString& path)
        : path_(QFile::encodeName(path)), made_(::mkfifo(path_.constData(), 0600) == 0) {
        if (made_) thread_ = std::thread([this] { Run(); });
    }
    ~BlockingFifo() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        Answer({});
    }
    BlockingFifo(const BlockingFifo&) = delete;
    BlockingFifo& operator=(const BlockingFifo&) = delete;

    bool Made() const { return made_; }
    // From now on every reader of the pipe reads these bytes and then its end.
    void Serve(const QByteArray& bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            served_ = bytes;
            serving_ = true;
        }
        changed_.notify_all();
    }
    // The watchdog gave up before the test let the pipe answer.
    bool Expired() const { return expired_; }

private:
    // Writes the bytes to whoever has the pipe open for reading now; nothing when nobody has.
    bool Answer(const QByteArray& bytes) {
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        if (!bytes.isEmpty()) std::ignore = ::write(fd, bytes.constData(), size_t(bytes.size()));
        ::close(fd);
        return true;
    }

    void Run() {
        // A reader gone between the open and the write must not end the test with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // This thread's looks never count itself: it stands for the server that went away.
        const int watchdogMs = int(std::chrono::milliseconds(Watchdog).count());
        std::unique_lock<std::mutex> lock(mutex_);
        if (!WaitPatientlyOn(changed_, lock, [this] { return ending_ || serving_; }, watchdogMs, LookMs))
            expired_ = true;
        while (!ending_) {
            const QByteArray bytes = served_;
            lock.unlock();
            // A reader answered gets a moment to read to the end before the next one.
            const bool answered = Answer(bytes);
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(answered ? 50 : 5), [this] { return ending_; });
        }
    }

    const QByteArray path_;
    static constexpr int LookMs = 20;
    const bool made_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QByteArray served_;
    bool serving_ = false;
    bool ending_ = false;
    std::atomic<bool> expired_{false};
    std::thread thread_;
};
