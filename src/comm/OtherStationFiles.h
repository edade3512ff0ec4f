#pragma once
#include "common/WorkProgress.h"
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QAbstractEventDispatcher;
class Station;

// Work on another station's folder, usually a network mount. When that mount's server goes
// away, looking a file up, opening or reading it blocks for as long as the mount hangs; the
// station has one thread for its cycle, displays and alarms, so this work runs on threads of
// its own and is waited for while events run.
namespace comm {

// How a read of another station's file ended.
enum class ServedRead {
    Read,        // the bytes are there
    Missing,     // no such file in the folder (the name in any letter case), or no folder
    FolderUnreadable,  // the folder is there but cannot be looked into (no right, not a folder)
    Unreadable,  // there, but it cannot be opened or read
    TooLarge,    // larger than its kind is ever written: left unread
    NotBack,     // the folder did not answer in time, or an earlier read there still hangs
};

struct ServedFile {
    ServedRead result = ServedRead::NotBack;
    QString path;      // the file as the folder spells it; as asked for when not looked up
    QByteArray bytes;  // when Read
    // When Read: when it was last written, in milliseconds since the epoch, as the file system
    // dates it (by the system's clock, or its server's).
    std::optional<qint64> modifiedMs;
};

// Each served folder has two readers: one for the current data the cycle reads (didu.akt, and
// didu.cfg for the server's period), one for bulk reads (an archive query, a row import), so
// that a query of a large database never holds the cycle's read of the same folder.
enum class ServedLane { CurrentData, Bulk };

// One piece of work on a served folder, shared by the station's thread that waits for it and
// the folder's reader. A task left hanging in a dead mount keeps only what it holds alive.
class FolderWork {
public:
    // Runs on the reader: tells `progress` what it moved, and may stop early once `givenUp`
    // holds (nobody waits for its outcome any more).
    using Task = std::function<void(WorkProgress& progress, const std::atomic<bool>& givenUp)>;

    explicit FolderWork(Task task) : task_(std::move(task)) {}

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Done and run; false when it was left out (given up before its turn, or its reader ended).
    bool Ran() const { return Done() && ran_; }
    // Waits without the station's events, so only as long as no event could notice. Work on a
    // folder that answers is back within microseconds: looked for without sleeping first, as
    // waking a sleeping thread costs more than the read.
    bool DoneWithin(std::chrono::microseconds time) const;
    // What the reader it was given to moved, this and the work before it alike: work queued
    // behind a long read of a folder that answers is seen to move too.
    const WorkProgress& Progress() const { return *progress_; }
    // The waiting thread's event dispatcher, woken when the work is done; null once nobody
    // waits, so that work coming back late touches nothing that may be gone.
    void WakeWhenDone(QAbstractEventDispatcher* dispatcher);
    // Its waiter stopped waiting: not run when it has not been started yet.
    void GiveUp() { givenUp_.store(true, std::memory_order_release); }
    bool GivenUp() const { return givenUp_.load(std::memory_order_acquire); }

    // On the reader: counts into the reader's progress from now on (before the work is queued);
    // runs the task; then tells the waiter it is done, run or left out.
    void CountInto(std::shared_ptr<WorkProgress> progress) { progress_ = std::move(progress); }
    void Run();
    void Finish(bool ran);

private:

    Task task_;
    std::shared_ptr<WorkProgress> progress_ = std::make_shared<WorkProgress>();
    std::atomic<bool> givenUp_{false};
    std::atomic<bool> done_{false};  // set once ran_ holds the outcome
    bool ran_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    QAbstractEventDispatcher* waiter_ = nullptr;
};

// The readers of served folders: per folder and lane one thread, taking that lane's work in
// turn from a short queue, so a cycle over many served probes starts no thread, and a folder
// that hangs holds its own readers only. A read that hangs is never started again for the same
// file while it hangs, and while a reader is stuck in work nobody waits for any more, its lane
// of that folder takes no new work, so a dead mount holds two threads at most, not one per
// file or per cycle. A reader that had nothing to do for a while ends, so folders typed or read
// once leave no thread behind; one left hanging keeps only its own state alive: neither the
// station's end nor this object's waits for it.
class OtherStationFiles {
public:
    static constexpr int IdleEndMs = 60000;

    explicit OtherStationFiles(int idleEndMs = IdleEndMs);
    // Ends the idle readers; a reader inside a read is left to the end of the process.
    ~OtherStationFiles();
    OtherStationFiles(const OtherStationFiles&) = delete;
    OtherStationFiles& operator=(const OtherStationFiles&) = delete;

    // Puts the task on the folder's reader of the lane. Null when not started: that reader is
    // stuck in work given up on, its queue is full, or no thread could be had. Called from the
    // station's thread.
    std::shared_ptr<FolderWork> Start(const QString& folder, ServedLane lane, FolderWork::Task task);
    // Starts reading `name` (any letter case) in `folder`, at most `largest` bytes, into `file`.
    // Null as Start, and when an earlier read of that file is still under way on either lane.
    std::shared_ptr<FolderWork> StartRead(const QString& folder, const QString& name, qint64 largest,
                                          ServedLane lane, std::shared_ptr<ServedFile> file);
    // Work started and not back yet.
    int Outstanding() const;
    // How long a reader made from now on waits for work before it ends.
    void SetIdleEndMs(int ms) { idleEndMs_ = ms; }

private:
    class FolderReader;
    std::shared_ptr<FolderWork> Put(const QString& folderKey, ServedLane lane, std::shared_ptr<FolderWork> work);
    std::shared_ptr<FolderReader> NewReader(const QString& folderKey, ServedLane lane);

    int idleEndMs_;
    std::map<QString, std::shared_ptr<FolderWork>> underWay_;                          // reads by file
    std::map<std::pair<QString, ServedLane>, std::shared_ptr<FolderReader>> readers_;  // by folder and lane
    std::shared_ptr<std::atomic<int>> outstanding_;                                    // shared with the readers
};

// Reads the file on its folder's current-data reader and waits for it while the station's
// events run, for at most timeoutMs (the answer time-out when not given), as a device's answer
// is waited for; NotBack when it is not back by then, at once when the read cannot be started,
// and when the program is ending. A read waited out is given up: that reader takes no new work
// until it is back.
ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name, qint64 largest,
                                double timeoutMs = -1);

// The same on the folder's bulk reader, waited for while it moves: NotBack only when nothing
// moved for the stall limit (ForeignFolderStallLimitMs), however long the read takes.
ServedFile ReadOtherStationFileInBulk(Station& station, const QString& folder, const QString& name, qint64 largest);

// The folder as the readers tell folders apart: the path as given, cleaned.
QString ServedFolderKey(const QString& folder);

}  // namespace comm
