#include "comm/OtherStationFiles.h"
#include "comm/Wait.h"
#include "common/LineFile.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace comm {

namespace {

// On the folder's reader: every step here may block on a mount that stopped answering.
ServedFile ReadNow(const QString& folder, const QString& name, qint64 largest) {
    ServedFile file;
    file.path = StationFolder::FindCaseInsensitive(folder, name);
    if (!QFileInfo::exists(file.path)) {
        file.result = ServedRead::Missing;
        return file;
    }
    switch (linefile::ReadAtMost(file.path, largest, file.bytes)) {
    case linefile::BoundedRead::Read: file.result = ServedRead::Read; return file;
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
    return ServedFile{ServedRead::NotBack, folder + u'/' + name, {}};
}

}  // namespace

// One read asked for, shared by the station's thread that waits for it and the folder's reader.
class OtherStationFiles::Pending {
public:
    Pending(QString folder, QString name, qint64 largest)
        : folder_(std::move(folder)), name_(std::move(name)), largest_(largest) {}

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Waits without the station's events, so only as long as no event could notice. A read
    // of a folder that answers is back within microseconds: looked for without sleeping
    // first, as waking a sleeping thread costs more than the read.
    bool DoneWithin(std::chrono::microseconds time) const {
        if (SpinUntil([this] { return Done(); })) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        return finished_.wait_for(lock, time, [this] { return Done(); });
    }
    ServedFile Outcome() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return file_;
    }
    // The waiting thread's event dispatcher, woken when the read is done; null once nobody
    // waits, so that a read coming back late touches nothing that may be gone.
    void WakeWhenDone(QAbstractEventDispatcher* dispatcher) {
        std::lock_guard<std::mutex> lock(mutex_);
        waiter_ = dispatcher;
    }
    // Its waiter stopped waiting: not read when it has not been started yet.
    void GiveUp() {
        std::lock_guard<std::mutex> lock(mutex_);
        givenUp_ = true;
    }
    bool GivenUp() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return givenUp_;
    }

    // On the reader.
    ServedFile Read() const { return ReadNow(folder_, name_, largest_); }
    ServedFile Skipped() const { return NotBack(folder_, name_); }
    void Finish(ServedFile file) {
        std::lock_guard<std::mutex> lock(mutex_);
        file_ = std::move(file);
        done_.store(true, std::memory_order_release);
        if (waiter_) waiter_->wakeUp();
        finished_.notify_all();
    }

private:
    const QString folder_, name_;
    const qint64 largest_;
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    std::atomic<bool> done_{false};  // set under mutex_ once file_ holds the outcome
    bool givenUp_ = false;
    ServedFile file_;
    QAbstractEventDispatcher* waiter_ = nullptr;
};

// The one thread that reads a served folder's files, in the order asked. Its thread holds it
// too, so that a reader left hanging in a dead mount touches nothing that is gone.
class OtherStationFiles::FolderReader {
public:
    // More reads of one folder at once come only from waits nested in waits.
    static constexpr std::size_t QueueLimit = 8;

    explicit FolderReader(std::shared_ptr<std::atomic<int>> outstanding) : outstanding_(std::move(outstanding)) {}

    // Throws std::system_error when no thread can be had.
    static std::shared_ptr<FolderReader> Started(const std::shared_ptr<std::atomic<int>>& outstanding) {
        auto reader = std::make_shared<FolderReader>(outstanding);
        reader->thread_ = std::thread([reader] { reader->Run(); });
        return reader;
    }

    // Queues a read; false when the reader takes none now: it is stuck in a read whose waiter
    // gave up (a folder that stopped answering), or its queue is full.
    bool Take(const std::shared_ptr<Pending>& read) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ending_ || (reading_ && reading_->GivenUp()) || queue_.size() >= QueueLimit) return false;
            queue_.push_back(read);
            queued_.store(queue_.size(), std::memory_order_release);
            ++*outstanding_;
        }
        asked_.notify_one();
        return true;
    }

    // An idle reader is ended and joined; one inside a read is left to finish it, or to the
    // end of the process when its folder hangs.
    void End() {
        bool reading = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
            reading = reading_ != nullptr;
        }
        asked_.notify_one();
        if (reading)
            thread_.detach();
        else
            thread_.join();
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
            asked_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (ending_) break;
            const std::shared_ptr<Pending> read = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
            if (read->GivenUp()) {
                Answer(*read, read->Skipped());
                continue;
            }
            reading_ = read;
            lock.unlock();
            ServedFile file = read->Read();
            lock.lock();
            reading_.reset();
            Answer(*read, std::move(file));
        }
        for (const std::shared_ptr<Pending>& read : queue_) Answer(*read, read->Skipped());
        queue_.clear();
    }

    void Answer(Pending& read, ServedFile file) {
        --*outstanding_;  // before Finish, so that a caller that sees the read done counts it back
        read.Finish(std::move(file));
    }

    const std::shared_ptr<std::atomic<int>> outstanding_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::shared_ptr<Pending>> queue_;
    std::atomic<std::size_t> queued_{0};  // queue_'s size, read without the lock
    std::shared_ptr<Pending> reading_;
    bool ending_ = false;
    std::thread thread_;
};

OtherStationFiles::OtherStationFiles() : outstanding_(std::make_shared<std::atomic<int>>(0)) {}

OtherStationFiles::~OtherStationFiles() {
    for (auto& [folder, reader] : readers_) reader->End();
}

// One reader per folder as the file system tells folders apart: the path as given, cleaned.
std::shared_ptr<OtherStationFiles::FolderReader> OtherStationFiles::ReaderOf(const QString& folder) {
    std::shared_ptr<FolderReader>& reader = readers_[folder];
    if (!reader) {
        try {
            reader = FolderReader::Started(outstanding_);
        } catch (const std::system_error&) {
            // No thread to be had: the folder is not read this time.
            readers_.erase(folder);
            return nullptr;
        }
    }
    return reader;
}

std::shared_ptr<OtherStationFiles::Pending> OtherStationFiles::Start(const QString& folder, const QString& name,
                                                                      qint64 largest) {
    const QString folderKey = QDir::cleanPath(folder);
    // One file whatever letter case its name is asked in.
    const QString fileKey = folderKey + u'/' + name.toUpper();
    if (const auto it = underWay_.find(fileKey); it != underWay_.end() && !it->second->Done()) return nullptr;
    std::erase_if(underWay_, [](const auto& entry) { return entry.second->Done(); });
    const std::shared_ptr<FolderReader> reader = ReaderOf(folderKey);
    auto read = std::make_shared<Pending>(folder, name, largest);
    if (!reader || !reader->Take(read)) return nullptr;
    underWay_[fileKey] = read;
    return read;
}

int OtherStationFiles::Outstanding() const { return *outstanding_; }

ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name, qint64 largest,
                                double timeoutMs) {
    const std::shared_ptr<OtherStationFiles::Pending> read =
        station.comm.OtherStations().Start(folder, name, largest);
    if (!read) return NotBack(folder, name);
    // A folder that answers gives a file back within a fraction of a millisecond: taken at
    // once, the cycle over many served probes costs no round through the event loop each.
    constexpr std::chrono::microseconds Moment(1500);
    if (read->DoneWithin(Moment)) return read->Outcome();
    read->WakeWhenDone(QAbstractEventDispatcher::instance());
    const bool back = WaitUntil(station, timeoutMs < 0 ? double(station.comm.AnswerTimeout) : timeoutMs,
                                [&read] { return read->Done(); });
    read->WakeWhenDone(nullptr);
    if (back) return read->Outcome();
    read->GiveUp();
    return NotBack(folder, name);
}

}  // namespace comm
