#include "archive/ShareCopier.h"
#include "archive/FileCopy.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace {
// One lock per file whatever spelling of its name a caller uses: its folder as the file system
// resolves it (links followed), its name in the letter case the copy finds it in.
QString FileLockKey(const QString& path) {
    const QFileInfo given(path);
    const QFileInfo found(StationFolder::FindCaseInsensitive(given.absolutePath(), given.fileName()));
    const QString folder = QFileInfo(found.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(found.absolutePath()) : folder) + u'/' + found.fileName();
}
}  // namespace

ShareCopier::ShareCopier() : thread_([this] { Run(); }) {}

ShareCopier::~ShareCopier() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [destination, source] : noted_) pending_[destination] = source;
        noted_.clear();
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ShareCopier::Queue(const QString& source, const QString& destination) {
    std::lock_guard<std::mutex> lock(mutex_);
    noted_[destination] = source;
}

void ShareCopier::StartBatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (noted_.empty()) return;
        for (auto& [destination, source] : noted_) pending_[destination] = source;
        noted_.clear();
    }
    wake_.notify_all();
}

std::vector<ShareCopier::Result> ShareCopier::TakeResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Result> taken;
    taken.swap(results_);
    return taken;
}

bool ShareCopier::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return pending_.empty() && !busy_; });
}

std::shared_ptr<std::mutex> ShareCopier::FileLock(const QString& path) {
    const QString key = FileLockKey(path);
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<std::mutex>& fileLock = fileLocks_[key];
    if (!fileLock) fileLock = std::make_shared<std::mutex>();
    return fileLock;
}

std::unique_lock<std::mutex> ShareCopier::LockForWriting(const QString& path) {
    // The lock object outlives the returned guard: the map keeps every file's mutex.
    return std::unique_lock<std::mutex>(*FileLock(path));
}

bool ShareCopier::Copy(const QString& source, const QString& destination, QString* error) {
    const std::shared_ptr<std::mutex> reading = FileLock(source);
    const std::shared_ptr<std::mutex> writing = FileLock(destination);
    // A copy onto itself holds the one lock once (and is refused by the copy).
    if (reading == writing) {
        std::lock_guard<std::mutex> only(*reading);
        return filecopy::CopyReplacing(source, destination, error);
    }
    // Both at once, in an order that cannot deadlock against another copy.
    std::scoped_lock both(*reading, *writing);
    return filecopy::CopyReplacing(source, destination, error);
}

void ShareCopier::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
        if (pending_.empty()) {
            if (ending_) return;
            continue;
        }
        const auto next = pending_.begin();
        const QString destination = next->first;
        const QString source = next->second;
        pending_.erase(next);
        busy_ = true;
        lock.unlock();

        Result result;
        result.destination = destination;
        result.copied = Copy(source, destination, &result.error);

        lock.lock();
        busy_ = false;
        results_.push_back(std::move(result));
        if (pending_.empty()) idle_.notify_all();
    }
}
