#include "comm/OtherStationFiles.h"
#include "comm/Wait.h"
#include "common/LineFile.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <system_error>
#include <thread>

namespace comm {

namespace {

// On the read's own thread: every step here may block on a mount that stopped answering.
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

ServedFile NotBack(const QString& folder, const QString& name) {
    return ServedFile{ServedRead::NotBack, folder + u'/' + name, {}};
}

// One file whatever letter case its name is asked in; the folder as given, as the file
// system tells folders apart by case.
QString FileKey(const QString& folder, const QString& name) {
    return QDir::cleanPath(folder) + u'/' + name.toUpper();
}

}  // namespace

class OtherStationFiles::Pending {
public:
    bool Done() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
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
    void Finish(ServedFile file) {
        std::lock_guard<std::mutex> lock(mutex_);
        file_ = std::move(file);
        done_ = true;
        if (waiter_) waiter_->wakeUp();
    }

private:
    mutable std::mutex mutex_;
    bool done_ = false;
    ServedFile file_;
    QAbstractEventDispatcher* waiter_ = nullptr;
};

OtherStationFiles::OtherStationFiles() : outstanding_(std::make_shared<std::atomic<int>>(0)) {}

// Reads still hanging keep their own Pending alive and are left to the end of the process.
OtherStationFiles::~OtherStationFiles() = default;

std::shared_ptr<OtherStationFiles::Pending> OtherStationFiles::Start(const QString& folder, const QString& name,
                                                                      qint64 largest) {
    const QString key = FileKey(folder, name);
    if (const auto it = underWay_.find(key); it != underWay_.end() && !it->second->Done()) return nullptr;
    std::erase_if(underWay_, [](const auto& entry) { return entry.second->Done(); });
    auto pending = std::make_shared<Pending>();
    ++*outstanding_;
    try {
        std::thread([pending, outstanding = outstanding_, folder, name, largest] {
            ServedFile file = ReadNow(folder, name, largest);
            --*outstanding;  // before Finish, so that a caller that sees the read done counts it back
            pending->Finish(std::move(file));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the file is not read this time.
        --*outstanding_;
        pending->Finish(NotBack(folder, name));
        return pending;
    }
    underWay_[key] = pending;
    return pending;
}

int OtherStationFiles::Outstanding() const { return *outstanding_; }

ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name, qint64 largest,
                                double timeoutMs) {
    const std::shared_ptr<OtherStationFiles::Pending> read =
        station.comm.OtherStations().Start(folder, name, largest);
    if (!read) return NotBack(folder, name);
    read->WakeWhenDone(QAbstractEventDispatcher::instance());
    const bool back = WaitUntil(station, timeoutMs < 0 ? double(station.comm.AnswerTimeout) : timeoutMs, [&read] { return read->Done(); });
    read->WakeWhenDone(nullptr);
    return back ? read->Outcome() : NotBack(folder, name);
}

}  // namespace comm
