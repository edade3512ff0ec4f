#include "archive/ShareCopier.h"
#include "archive/FileCopy.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <thread>

namespace {
// One lock per file whatever spelling of its name a caller uses: its folder as the file system
// resolves it (links followed), its name in the letter case the copy finds it in.
QString FileLockKey(const QString& path) {
    const QFileInfo given(path);
    const QFileInfo found(StationFolder::FindCaseInsensitive(given.absolutePath(), given.fileName()));
    const QString folder = QFileInfo(found.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(found.absolutePath()) : folder) + u'/' + found.fileName();
}

bool MakeOwnFolder(const QString& destination, QString* error) {
    const QString folder = QFileInfo(destination).path();
    if (QFileInfo(folder).isDir() || QDir().mkdir(folder)) return true;
    if (error) *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(folder);
    return false;
}
}  // namespace

// What the lanes' threads use: kept alive by them, so that a thread left hanging in a share
// at the end touches nothing that is gone.
struct ShareCopier::Files {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<std::mutex>> locks;
    Writer writer = filecopy::WriteReplacing;

    std::shared_ptr<std::mutex> Lock(const QString& path) {
        const QString key = FileLockKey(path);
        std::lock_guard<std::mutex> guard(mutex);
        std::shared_ptr<std::mutex>& lock = locks[key];
        if (!lock) lock = std::make_shared<std::mutex>();
        return lock;
    }

    Writer CurrentWriter() {
        std::lock_guard<std::mutex> guard(mutex);
        return writer;
    }

    bool Copy(const QString& source, const QString& destination, bool makeFolder, QString* error) {
        if (filecopy::SameFile(source, destination)) {
            if (error) *error = QStringLiteral("Soubor %1 nelze kopírovat sám na sebe.").arg(source);
            return false;
        }
        QTemporaryFile snapshot;
        {
            const std::shared_ptr<std::mutex> reading = Lock(source);
            std::lock_guard<std::mutex> held(*reading);
            if (!filecopy::Snapshot(source, snapshot, error)) return false;
        }
        if (makeFolder && !MakeOwnFolder(destination, error)) return false;
        const std::shared_ptr<std::mutex> writing = Lock(destination);
        std::lock_guard<std::mutex> held(*writing);
        return CurrentWriter()(snapshot.fileName(), destination, error);
    }
};

// One thread copying the files handed to it, one copy per destination however often it is
// handed over before its turn.
class ShareCopier::Lane {
public:
    struct Job {
        QString source;
        bool makeFolder = false;
        std::shared_ptr<Pending> pending;  // the single-file lane's callers
    };

    Lane(std::shared_ptr<Files> files, bool keepResults) : files_(std::move(files)), keepResults_(keepResults) {}

    static std::shared_ptr<Lane> Started(const std::shared_ptr<Files>& files, bool keepResults) {
        auto lane = std::make_shared<Lane>(files, keepResults);
        lane->thread_ = std::thread([lane] { lane->Run(); });
        return lane;
    }

    // The job waiting for the destination, if any, takes the new source.
    std::shared_ptr<Pending> Hand(const QString& destination, Job job) {
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Job& waiting = pending_[destination];
            if (!waiting.pending) waiting.pending = std::move(job.pending);
            waiting.source = std::move(job.source);
            waiting.makeFolder = job.makeFolder;
            pending = waiting.pending;
        }
        wake_.notify_all();
        return pending;
    }

    std::vector<Result> TakeResults() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Result> taken;
        taken.swap(results_);
        return taken;
    }

    bool WaitIdle(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, time, [this] { return pending_.empty() && !busy_; });
    }

    // Asks the thread to end once its jobs are done; joins it when it has ended by the
    // deadline, else leaves it to the process's end.
    void End(std::chrono::steady_clock::time_point deadline) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        const bool ended = idle_.wait_until(lock, deadline, [this] { return ended_; });
        lock.unlock();
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
            if (pending_.empty()) break;
            const auto next = pending_.begin();
            const QString destination = next->first;
            const Job job = std::move(next->second);
            pending_.erase(next);
            busy_ = true;
            lock.unlock();

            Result result;
            result.destination = destination;
            result.copied = files_->Copy(job.source, destination, job.makeFolder, &result.error);
            if (job.pending) job.pending->Finish(result);

            lock.lock();
            busy_ = false;
            if (keepResults_) results_.push_back(std::move(result));
            if (pending_.empty()) idle_.notify_all();
        }
        ended_ = true;
        idle_.notify_all();
    }

    const std::shared_ptr<Files> files_;
    const bool keepResults_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<QString, Job> pending_;  // by destination
    std::vector<Result> results_;
    bool busy_ = false;
    bool ending_ = false;
    bool ended_ = false;
    std::thread thread_;
};

bool ShareCopier::Pending::WaitFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finished_.wait_for(lock, time, [this] { return done_; });
}

ShareCopier::Result ShareCopier::Pending::Outcome() {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

void ShareCopier::Pending::Finish(Result result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(result);
        done_ = true;
    }
    finished_.notify_all();
}

ShareCopier::ShareCopier(int endWaitMs)
    : files_(std::make_shared<Files>()),
      archive_(Lane::Started(files_, true)),
      single_(Lane::Started(files_, false)),
      endWaitMs_(endWaitMs) {}

ShareCopier::~ShareCopier() {
    StartBatch();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(endWaitMs_);
    archive_->End(deadline);
    single_->End(deadline);
}

void ShareCopier::Queue(const QString& source, const QString& destination) {
    std::lock_guard<std::mutex> lock(notedMutex_);
    noted_[destination] = source;
}

void ShareCopier::StartBatch() {
    std::map<QString, QString> batch;
    {
        std::lock_guard<std::mutex> lock(notedMutex_);
        batch.swap(noted_);
    }
    for (auto& [destination, source] : batch) archive_->Hand(destination, Lane::Job{source, true, nullptr});
}

std::vector<ShareCopier::Result> ShareCopier::TakeResults() { return archive_->TakeResults(); }

bool ShareCopier::WaitIdle(int timeoutMs) { return archive_->WaitIdle(std::chrono::milliseconds(timeoutMs)); }

std::unique_lock<std::mutex> ShareCopier::LockForWriting(const QString& path) {
    // The lock object outlives the returned guard: the map keeps every file's mutex.
    return std::unique_lock<std::mutex>(*files_->Lock(path));
}

bool ShareCopier::Copy(const QString& source, const QString& destination, QString* error) {
    return files_->Copy(source, destination, false, error);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::Send(const QString& source, const QString& destination) {
    return single_->Hand(destination, Lane::Job{source, false, std::make_shared<Pending>()});
}

void ShareCopier::UseWriter(Writer writer) {
    std::lock_guard<std::mutex> guard(files_->mutex);
    files_->writer = std::move(writer);
}
