#include "archive/ShareCopier.h"
#include "archive/FileCopy.h"
#include "archive/MemorySnapshot.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <map>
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

std::optional<qint64> Earlier(std::optional<qint64> a, std::optional<qint64> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}
}  // namespace

// What the lanes' threads use: kept alive by them, so that a thread left hanging in a share
// at the end touches nothing that is gone.
struct ShareCopier::Files {
    // One file's lock, and what its copies learn of the records written into it.
    struct Gate {
        std::mutex lock;
        std::uint64_t writes = 0;  // writers that took the lock; counted under it
        // A copy straight from the file was overtaken by a record: its copies go through a
        // snapshot from then on, or a share slower than the records would never get one.
        std::atomic<bool> overtaken{false};
    };

    std::mutex mutex;
    std::map<QString, std::shared_ptr<Gate>> gates;
    Writer writer = filecopy::WriteReplacing;

    std::shared_ptr<Gate> GateOf(const QString& path) {
        const QString key = FileLockKey(path);
        std::lock_guard<std::mutex> guard(mutex);
        std::shared_ptr<Gate>& gate = gates[key];
        if (!gate) gate = std::make_shared<Gate>();
        return gate;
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
        if (makeFolder && !MakeOwnFolder(destination, error)) return false;
        const std::shared_ptr<Gate> from = GateOf(source);
        if (!from->overtaken) {
            bool overtaken = false;
            const bool copied = CopyStraight(*from, source, destination, overtaken, error);
            if (!overtaken) return copied;
            from->overtaken = true;
        }
        return CopySnapshot(*from, source, destination, error);
    }

    // Straight from the file, its lock held by no one meanwhile: kept only when no record was
    // written into it while it was read, so the share never gets one caught mid-record. Each
    // byte is read and written once.
    bool CopyStraight(Gate& from, const QString& source, const QString& destination, bool& overtaken,
                      QString* error) {
        std::uint64_t writesBefore = 0;
        std::unique_ptr<QFile> in;
        {
            std::lock_guard<std::mutex> held(from.lock);
            writesBefore = from.writes;
            in = filecopy::OpenSource(source, error);
        }
        if (!in) return false;
        const auto current = [&] {
            std::lock_guard<std::mutex> held(from.lock);
            overtaken = from.writes != writesBefore;
            return !overtaken;
        };
        return WriteHeld(in->handle(), destination, current, error);
    }

    // From a snapshot in memory, taken between two records.
    bool CopySnapshot(Gate& from, const QString& source, const QString& destination, QString* error) {
        MemorySnapshot snapshot;
        {
            std::lock_guard<std::mutex> held(from.lock);
            snapshot = filecopy::Snapshot(source, error);
        }
        if (!snapshot.Taken()) return false;
        return WriteHeld(snapshot.Fd(), destination, nullptr, error);
    }

    // One writer at a time for a shared file, whichever road its copy took.
    bool WriteHeld(int bytes, const QString& destination, const StillCurrent& current, QString* error) {
        const std::shared_ptr<Gate> to = GateOf(destination);
        std::lock_guard<std::mutex> held(to->lock);
        return CurrentWriter()(bytes, destination, current, error);
    }
};

// One thread copying the files handed to it, in the order they were first handed over, one
// copy per destination however often it is handed over before its turn.
class ShareCopier::Lane {
public:
    struct Job {
        QString source;
        bool makeFolder = false;
        bool onlyWhenBehind = false;  // skipped when the share holds the file as it is
        std::optional<qint64> handedAtMs;  // first handed over, on the caller's clock
        std::shared_ptr<Pending> pending;  // the single-file lane's callers
        std::function<Result()> work;      // instead of a copy
    };

    Lane(std::shared_ptr<Files> files, bool keepResults) : files_(std::move(files)), keepResults_(keepResults) {}

    static std::shared_ptr<Lane> Started(const std::shared_ptr<Files>& files, bool keepResults) {
        auto lane = std::make_shared<Lane>(files, keepResults);
        lane->thread_ = std::thread([lane] { lane->Run(); });
        return lane;
    }

    // A job still waiting for the destination takes the newer one in, in its place.
    std::shared_ptr<Pending> Hand(const QString& destination, Job job) {
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                              [&](const Waiting& w) { return w.destination == destination; });
            if (waiting == waiting_.end()) {
                waiting_.push_back(Waiting{destination, std::move(job)});
                pending = waiting_.back().job.pending;
            } else {
                pending = TakeIn(waiting->job, std::move(job));
            }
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

    std::vector<QString> NotBackSince(qint64 handedAtMs) {
        const auto late = [&](const std::optional<qint64>& handed) { return handed && *handed <= handedAtMs; };
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<QString> notBack;
        if (copying_ && late(copying_->job.handedAtMs)) notBack.push_back(copying_->destination);
        for (const Waiting& waiting : waiting_)
            if (late(waiting.job.handedAtMs)) notBack.push_back(waiting.destination);
        return notBack;
    }

    bool WaitIdle(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, time, [this] { return waiting_.empty() && !copying_; });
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
    struct Waiting {
        QString destination;
        Job job;
    };

    // The newer source is copied; the callers of both are answered by the one copy, which
    // counts as handed over when the first of them was.
    static std::shared_ptr<Pending> TakeIn(Job& waiting, Job newer) {
        if (!waiting.pending) waiting.pending = std::move(newer.pending);
        waiting.source = std::move(newer.source);
        waiting.makeFolder = newer.makeFolder;
        waiting.onlyWhenBehind = waiting.onlyWhenBehind && newer.onlyWhenBehind;
        waiting.handedAtMs = Earlier(waiting.handedAtMs, newer.handedAtMs);
        return waiting.pending;
    }

    // The result, or none when a catch-up found the share holding the file as it is.
    std::optional<Result> Serve(const Waiting& next) {
        const Job& job = next.job;
        if (job.work) return job.work();
        if (job.onlyWhenBehind && filecopy::HoldsCopyOf(next.destination, job.source)) return std::nullopt;
        Result result;
        result.destination = next.destination;
        result.copied = files_->Copy(job.source, next.destination, job.makeFolder, &result.error);
        return result;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            if (waiting_.empty()) break;
            copying_ = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();

            const std::optional<Result> result = Serve(*copying_);
            if (const auto& pending = copying_->job.pending)
                pending->Finish(result ? *result : Result{copying_->destination, true, {}});

            lock.lock();
            copying_.reset();
            if (keepResults_ && result) results_.push_back(*result);
            if (waiting_.empty()) idle_.notify_all();
        }
        ended_ = true;
        idle_.notify_all();
    }

    const std::shared_ptr<Files> files_;
    const bool keepResults_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Waiting> waiting_;       // in the order first handed over
    std::optional<Waiting> copying_;    // taken off the queue, being copied
    std::vector<Result> results_;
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
    const auto noted = std::find_if(noted_.begin(), noted_.end(), [&](const auto& n) { return n.first == destination; });
    if (noted == noted_.end())
        noted_.emplace_back(destination, source);
    else
        noted->second = source;
}

void ShareCopier::StartBatch(std::optional<qint64> handedAtMs) {
    std::vector<std::pair<QString, QString>> batch;
    {
        std::lock_guard<std::mutex> lock(notedMutex_);
        batch.swap(noted_);
    }
    for (auto& [destination, source] : batch)
        archive_->Hand(destination, Lane::Job{source, true, false, handedAtMs, nullptr});
}

void ShareCopier::CatchUp(const QString& source, const QString& destination) {
    archive_->Hand(destination, Lane::Job{source, true, true, std::nullopt, nullptr});
}

std::vector<ShareCopier::Result> ShareCopier::TakeResults() { return archive_->TakeResults(); }

std::vector<QString> ShareCopier::NotBackSince(qint64 handedAtMs) { return archive_->NotBackSince(handedAtMs); }

bool ShareCopier::WaitIdle(int timeoutMs) { return archive_->WaitIdle(std::chrono::milliseconds(timeoutMs)); }

std::unique_lock<std::mutex> ShareCopier::LockForWriting(const QString& path) {
    // The lock object outlives the returned guard: the map keeps every file's mutex.
    const std::shared_ptr<Files::Gate> gate = files_->GateOf(path);
    std::unique_lock<std::mutex> held(gate->lock);
    ++gate->writes;
    return held;
}

bool ShareCopier::Copy(const QString& source, const QString& destination, QString* error) {
    return files_->Copy(source, destination, false, error);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::Send(const QString& source, const QString& destination) {
    return single_->Hand(destination, Lane::Job{source, false, false, std::nullopt, std::make_shared<Pending>()});
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::RunOnShare(std::function<Result()> work) {
    // Under a name no copy's destination has, so that it never merges with one.
    const QString key = QChar(0) + QString::number(++works_);
    Lane::Job job{{}, false, false, std::nullopt, std::make_shared<Pending>(), std::move(work)};
    return single_->Hand(key, std::move(job));
}

void ShareCopier::UseWriter(Writer writer) {
    std::lock_guard<std::mutex> guard(files_->mutex);
    files_->writer = std::move(writer);
}
