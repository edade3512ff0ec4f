#include "comm/OtherStationFiles.h"
#include "comm/Wait.h"
#include "common/LineFile.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <deque>
#include <system_error>
#include <thread>

namespace comm {

namespace {

// On the folder's reader: every step here may block on a mount that stopped answering.
ServedFile ReadNow(const QString& folder, const QString& name, qint64 largest, WorkProgress& progress) {
    ServedFile file;
    file.path = StationFolder::FindWhateverStands(folder, name);
    progress.Moved();
    if (!QFileInfo::exists(file.path)) {
        // A folder that cannot be looked into hides its files: it is said as such, not as one
        // without the file.
        const QFileInfo there(folder);
        const bool lookedInto = !there.exists() || (there.isDir() && there.isReadable() && there.isExecutable());
        file.result = lookedInto ? ServedRead::Missing : ServedRead::FolderUnreadable;
        return file;
    }
    progress.Moved();
    // Only a regular file is opened, and without waiting: a pipe put at the name would hold
    // this reader, and with it every later read of the folder, for good.
    qint64 modifiedMs = 0;
    switch (linefile::ReadAtMost(file.path, largest, file.bytes, &progress, &modifiedMs)) {
    case linefile::BoundedRead::Read:
        file.result = ServedRead::Read;
        file.modifiedMs = modifiedMs;
        return file;
    case linefile::BoundedRead::Unreadable: file.result = ServedRead::Unreadable; break;
    case linefile::BoundedRead::TooLarge: file.result = ServedRead::TooLarge; break;
    }
    file.bytes.clear();
    return file;
}

// Looks for a condition without sleeping, for a moment at most; true once it holds.
template <typename Condition>
bool SpinUntil(Condition holds) {
    constexpr std::chrono::microseconds Moment(200);
    const auto until = std::chrono::steady_clock::now() + Moment;
    do {
        if (holds()) return true;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return holds();
}

ServedFile NotBack(const QString& folder, const QString& name) {
    return ServedFile{ServedRead::NotBack, StationFolder::Join(folder, name), {}, std::nullopt};
}

// Waits for a read by `wait` (given the condition it ends on); the read's file when it is back,
// else the read is given up.
ServedFile AwaitRead(const std::shared_ptr<FolderWork>& work, const std::shared_ptr<ServedFile>& file,
                     const QString& folder, const QString& name,
                     const std::function<bool(const std::function<bool()>& done)>& wait) {
    if (!work) return NotBack(folder, name);
    // A folder that answers gives a file back within a fraction of a millisecond: taken at
    // once, the cycle over many served probes costs no round through the event loop each.
    constexpr std::chrono::microseconds Moment(1500);
    bool back = work->DoneWithin(Moment);
    if (!back) {
        work->WakeWhenDone(QAbstractEventDispatcher::instance());
        back = wait([&work] { return work->Done(); });
        work->WakeWhenDone(nullptr);
    }
    if (back && work->Ran()) return *file;
    work->GiveUp();
    return NotBack(folder, name);
}

}  // namespace

bool FolderWork::DoneWithin(std::chrono::microseconds time) const {
    if (SpinUntil([this] { return Done(); })) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    return finished_.wait_for(lock, time, [this] { return Done(); });
}

void FolderWork::WakeWhenDone(QAbstractEventDispatcher* dispatcher) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiter_ = dispatcher;
}

void FolderWork::Run() {
    try {
        task_(*progress_, givenUp_);
    } catch (...) {
        // A task reports its failures in what it fills; nothing may end the reader.
    }
}

void FolderWork::Finish(bool ran) {
    std::lock_guard<std::mutex> lock(mutex_);
    ran_ = ran;
    done_.store(true, std::memory_order_release);
    if (waiter_) waiter_->wakeUp();
    finished_.notify_all();
}

// The one thread that does a served folder's work of one lane, in the order asked. Its thread
// holds it too, so that a reader left hanging in a dead mount touches nothing that is gone.
class OtherStationFiles::FolderReader {
public:
    // More work for one folder's lane at once comes only from waits nested in waits.
    static constexpr std::size_t QueueLimit = 8;
    enum class Taken { Yes, Refused, Ended };

    FolderReader(std::shared_ptr<std::atomic<int>> outstanding, int idleEndMs)
        : outstanding_(std::move(outstanding)), idleEnd_(idleEndMs) {}

    // Throws std::system_error when no thread can be had.
    static std::shared_ptr<FolderReader> Started(const std::shared_ptr<std::atomic<int>>& outstanding,
                                                 int idleEndMs) {
        auto reader = std::make_shared<FolderReader>(outstanding, idleEndMs);
        // Nobody joins it: it ends by itself once idle or told to, and one hanging in a dead
        // mount must hold nobody.
        std::thread([reader] { reader->Run(); }).detach();
        return reader;
    }

    // Queues work. Refused when the reader takes none now: it is stuck in work whose waiter
    // gave up (a folder that stopped answering), or its queue is full. Ended when its thread
    // has ended: a new reader takes the folder.
    Taken Take(const std::shared_ptr<FolderWork>& work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ended_ || ending_) return Taken::Ended;
            if ((running_ && running_->GivenUp()) || queue_.size() >= QueueLimit) return Taken::Refused;
            work->CountInto(progress_);
            queue_.push_back(work);
            queued_.store(queue_.size(), std::memory_order_release);
            ++*outstanding_;
        }
        asked_.notify_one();
        return Taken::Yes;
    }

    bool Ended() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

    // An idle reader ends at once; one inside work ends once that is done (or with the process
    // when its folder hangs).
    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        asked_.notify_one();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // A cycle asks for its served probes one after another: the next ask is looked for
            // a moment before the thread sleeps.
            if (queue_.empty() && !ending_) {
                lock.unlock();
                SpinUntil([this] { return queued_.load(std::memory_order_acquire) > 0; });
                lock.lock();
            }
            const bool asked = asked_.wait_for(lock, idleEnd_, [this] { return ending_ || !queue_.empty(); });
            if (!asked || ending_) break;
            const std::shared_ptr<FolderWork> work = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
            if (work->GivenUp()) {
                Answer(*work, false);
                continue;
            }
            running_ = work;
            lock.unlock();
            work->Run();
            lock.lock();
            running_.reset();
            Answer(*work, true);
        }
        // Under the lock: from here on Take sends work to a new reader.
        ended_ = true;
        for (const std::shared_ptr<FolderWork>& work : queue_) Answer(*work, false);
        queue_.clear();
    }

    void Answer(FolderWork& work, bool ran) {
        --*outstanding_;  // before Finish, so that a caller that sees the work done counts it back
        work.Finish(ran);
    }

    const std::shared_ptr<std::atomic<int>> outstanding_;
    const std::shared_ptr<WorkProgress> progress_ = std::make_shared<WorkProgress>();  // of all its work
    const std::chrono::milliseconds idleEnd_;
    mutable std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::shared_ptr<FolderWork>> queue_;
    std::atomic<std::size_t> queued_{0};  // queue_'s size, read without the lock
    std::shared_ptr<FolderWork> running_;
    bool ending_ = false;
    bool ended_ = false;
};

OtherStationFiles::OtherStationFiles(int idleEndMs)
    : idleEndMs_(idleEndMs), outstanding_(std::make_shared<std::atomic<int>>(0)) {}

OtherStationFiles::~OtherStationFiles() {
    for (auto& [key, reader] : readers_) reader->End();
}

QString ServedFolderKey(const QString& folder) { return QDir::cleanPath(folder); }

std::shared_ptr<OtherStationFiles::FolderReader> OtherStationFiles::NewReader(const QString& folderKey,
                                                                             ServedLane lane) {
    // The readers that ended by themselves go with them.
    std::erase_if(readers_, [](const auto& entry) { return entry.second->Ended(); });
    try {
        auto reader = FolderReader::Started(outstanding_, idleEndMs_);
        readers_[{folderKey, lane}] = reader;
        return reader;
    } catch (const std::system_error&) {
        // No thread to be had: the folder is not read this time.
        readers_.erase({folderKey, lane});
        return nullptr;
    }
}

std::shared_ptr<FolderWork> OtherStationFiles::Put(const QString& folderKey, ServedLane lane,
                                                   std::shared_ptr<FolderWork> work) {
    const auto found = readers_.find({folderKey, lane});
    std::shared_ptr<FolderReader> reader = found == readers_.end() ? nullptr : found->second;
    // A reader that just ended for idleness hands the folder to a new one.
    for (int tries = 0; tries < 2; ++tries) {
        if (!reader || reader->Ended()) reader = NewReader(folderKey, lane);
        if (!reader) return nullptr;
        switch (reader->Take(work)) {
        case FolderReader::Taken::Yes: return work;
        case FolderReader::Taken::Refused: return nullptr;
        case FolderReader::Taken::Ended: reader.reset(); break;
        }
    }
    return nullptr;
}

std::shared_ptr<FolderWork> OtherStationFiles::Start(const QString& folder, ServedLane lane, FolderWork::Task task) {
    return Put(ServedFolderKey(folder), lane, std::make_shared<FolderWork>(std::move(task)));
}

std::shared_ptr<FolderWork> OtherStationFiles::StartRead(const QString& folder, const QString& name, qint64 largest,
                                                         ServedLane lane, std::shared_ptr<ServedFile> file) {
    const QString folderKey = ServedFolderKey(folder);
    // One file whatever letter case its name is asked in.
    const QString fileKey = folderKey + u'/' + name.toUpper();
    if (const auto it = underWay_.find(fileKey); it != underWay_.end() && !it->second->Done()) return nullptr;
    std::erase_if(underWay_, [](const auto& entry) { return entry.second->Done(); });
    auto work = std::make_shared<FolderWork>(
        [folder, name, largest, file = std::move(file)](WorkProgress& progress, const std::atomic<bool>&) {
            *file = ReadNow(folder, name, largest, progress);
        });
    if (!Put(folderKey, lane, work)) return nullptr;
    underWay_[fileKey] = work;
    return work;
}

int OtherStationFiles::Outstanding() const { return *outstanding_; }

ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name, qint64 largest,
                                double timeoutMs) {
    auto file = std::make_shared<ServedFile>();
    const auto work = station.comm.OtherStations().StartRead(folder, name, largest, ServedLane::CurrentData, file);
    const double limit = timeoutMs < 0 ? double(station.comm.AnswerTimeout) : timeoutMs;
    return AwaitRead(work, file, folder, name,
                     [&](const std::function<bool()>& done) { return WaitUntil(station, limit, done); });
}

ServedFile ReadOtherStationFileInBulk(Station& station, const QString& folder, const QString& name, qint64 largest) {
    auto file = std::make_shared<ServedFile>();
    const auto work = station.comm.OtherStations().StartRead(folder, name, largest, ServedLane::Bulk, file);
    return AwaitRead(work, file, folder, name, [&](const std::function<bool()>& done) {
        return WaitWhileMoving(station, work->Progress(), done);
    });
}

}  // namespace comm
