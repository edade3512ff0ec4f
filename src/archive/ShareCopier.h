#pragma once
#include <QString>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Publishes changed archive databases into the shared folder on a thread of its own, so a
// cycle that appends to many large databases does not wait for their copies. Each database
// changed in a cycle is copied once, after the cycle, replacing the shared copy in one step;
// a copy never reads a database while a record is being written into it.
class ShareCopier {
public:
    struct Result {
        QString destination;
        bool copied = false;
        QString error;  // why not, when not copied
    };

    ShareCopier();
    ~ShareCopier();  // finishes the copies handed over, then ends the thread
    ShareCopier(const ShareCopier&) = delete;
    ShareCopier& operator=(const ShareCopier&) = delete;

    // Notes a database to copy with the next batch (one copy however often it changes).
    void Queue(const QString& source, const QString& destination);
    // Hands the noted databases to the copying thread.
    void StartBatch();
    // Copies finished since the last call, in the order they finished.
    std::vector<Result> TakeResults();
    // Waits until every copy handed over is done; false when it took longer than timeoutMs.
    bool WaitIdle(int timeoutMs);

    // Held while a database is written, so that no copy reads it half-written.
    std::unique_lock<std::mutex> LockForWriting(const QString& path);

    // Copies source over destination on the caller's thread, as the copying thread copies:
    // not while the source is written, and never while another copy writes the same
    // destination. Every copy into the shared folder goes through here (or the thread), so a
    // shared file has one writer at a time. false, and the reason in error, when not copied.
    bool Copy(const QString& source, const QString& destination, QString* error);

private:
    std::shared_ptr<std::mutex> FileLock(const QString& path);
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<QString, QString> noted_;    // destination -> source, main thread's batch
    std::map<QString, QString> pending_;  // handed to the thread
    std::vector<Result> results_;
    std::map<QString, std::shared_ptr<std::mutex>> fileLocks_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};
