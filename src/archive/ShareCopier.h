#pragma once
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Publishes files into the shared folder on threads of its own, so that neither a cycle that
// appends to many large databases nor a share that stops answering (a network mount whose
// server went away) holds up the station.
//
// Every copy snapshots its source into memory while holding the source's lock, which the
// appends take too, and only then writes the snapshot into the shared folder, holding the
// destination's lock alone: a write that hangs in the share never keeps a database from the
// next record, the share never gets a database caught mid-append, each byte is written once
// and nothing is left in any folder when the process ends. A shared file has one writer at a
// time, whichever road its copy took.
//
// Two lanes, each one thread: the archive's databases, noted during a cycle and copied once
// after it; and single files (the current data, the configuration) that a caller waits for
// as long as it chooses. A copy that hangs holds up only its own lane. Each lane serves its
// copies in the order they were first asked for, so that a share slower than the records
// still gets every file in turn.
class ShareCopier {
public:
    struct Result {
        QString destination;
        bool copied = false;
        QString error;  // why not, when not copied
    };

    // A copy handed to the single-file lane; the caller waits for it as long as it chooses.
    class Pending {
    public:
        // Waits at most the time given; true once the copy is done, made or not.
        bool WaitFor(std::chrono::milliseconds time);
        // The outcome; meaningful once WaitFor said it is done.
        Result Outcome();

    private:
        friend class ShareCopier;
        void Finish(Result result);
        std::mutex mutex_;
        std::condition_variable finished_;
        bool done_ = false;
        Result result_;
    };

    // Asked once a copy's bytes are all written, before they replace the shared file: false
    // when the source changed while they were read from it, and they are then dropped.
    using StillCurrent = std::function<bool()>;
    // Puts the bytes (a descriptor read from its start) into the shared folder under a name,
    // asking `current` before they replace it (filecopy::WriteReplacing); false and the reason
    // when it did not. Tests stand a share that hangs in for a network one with it.
    using Writer = std::function<bool(int from, const QString& destination, const StillCurrent& current,
                                      QString* error)>;

    // endWaitMs: how long the destructor waits for the copies handed over.
    explicit ShareCopier(int endWaitMs = 20000);
    // Finishes the copies handed over, endWaitMs at most; a copy still hanging in a share that
    // stopped answering is then left to its thread. Only an owner that is destroyed gets here
    // (a test's station): the station program ends through its exit road, which waits for its
    // own "OFF" copy, and _exit, which cuts off whatever copies are still going.
    ~ShareCopier();
    ShareCopier(const ShareCopier&) = delete;
    ShareCopier& operator=(const ShareCopier&) = delete;

    // Notes a database to copy with the next batch (one copy however often it changes). The
    // destination's own folder is made when it is missing, and only that level: a missing
    // level above it means the share is not there (an unmounted one), a failed copy.
    void Queue(const QString& source, const QString& destination);
    // Hands the noted databases to the archive lane, in the order they were first noted.
    // handedAtMs, on the caller's monotonic clock, lets NotBackSince tell the copies that
    // take too long.
    void StartBatch(std::optional<qint64> handedAtMs = std::nullopt);
    // Hands a database to the archive lane at once, to be copied only when the shared file
    // is missing or behind it (another size, older): what an end or a crash kept from the
    // share. The share is looked at on the lane's thread. Such a copy is the station's own
    // background work, not a record waiting for the share: NotBackSince counts it only once a
    // batch's copy of the same database has merged with it.
    void CatchUp(const QString& source, const QString& destination);
    // Archive copies finished since the last call, in the order they finished.
    std::vector<Result> TakeResults();
    // The destinations of archive copies handed over at or before handedAtMs and not yet
    // done, in the order they were first handed over.
    std::vector<QString> NotBackSince(qint64 handedAtMs);
    // Waits until every archive copy handed over is done; false when it took longer than
    // timeoutMs.
    bool WaitIdle(int timeoutMs);

    // Held while a database is written, so that no copy reads it half-written. A copy holds
    // it only while it reads the file, never while it writes into the share.
    std::unique_lock<std::mutex> LockForWriting(const QString& path);

    // Copies source over destination on the caller's thread, as the lanes copy. false, and
    // the reason in error, when not copied.
    bool Copy(const QString& source, const QString& destination, QString* error);

    // Hands one file to the single-file lane. A copy to the same destination still waiting
    // there takes this source instead, keeps its place and answers both callers.
    std::shared_ptr<Pending> Send(const QString& source, const QString& destination);

    // Runs other work that touches the shared folder (looking at it, making its folders) on
    // the single-file lane, in its turn among the copies: whoever waits for it waits as for a
    // copy, with a bound, and a share that stopped answering holds only the lane.
    std::shared_ptr<Pending> RunOnShare(std::function<Result()> work);

    // Replaces how the bytes go into the shared folder; before the first copy.
    void UseWriter(Writer writer);

private:
    struct Files;
    class Lane;
    std::shared_ptr<Files> files_;
    std::shared_ptr<Lane> archive_;
    std::shared_ptr<Lane> single_;
    std::mutex notedMutex_;
    std::vector<std::pair<QString, QString>> noted_;  // destination, source: the cycle's batch
    std::atomic<quint64> works_{0};
    int endWaitMs_;
};
