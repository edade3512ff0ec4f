#pragma once
#include "archive/ShareCopyPending.h"
#include "archive/ShareFileLocks.h"
#include "common/WorkProgress.h"
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ShareLane;

// Publishes files into shared folders on threads of its own, so that neither a cycle that
// appends to many large databases nor a share that stops answering (a network mount whose
// server went away) holds up the station, and no folder's work waits behind another's.
//
// Work is queued per share (the destination folder, as its name is spelled): a share that
// hangs holds only its own queues and threads, and "NET" into another folder goes on at once.
// Each share has two lanes, each one thread: its small current files (didu.akt, didu.cfg, the
// end's "OFF", and other work on the share: looking at it, making its folders), which never
// wait behind a database; and its databases (the cycle's, "NET"'s archive copy, and, behind
// those, the start-up's catch-up). Each lane serves its copies in the order they were first
// asked for, so that a share slower than the records still gets every file in turn, and counts
// what it moves, so that whoever waits judges whether the share answers, not how long it takes.
//
// A database is copied straight from its file while no record is written into it, the copy
// stopping at the first piece a record overtakes; from then on that database goes through a
// snapshot in memory taken between two records. The source's lock, which the appends take
// too, is held only while its file is opened or read into a snapshot, never while the share is
// written: a write that hangs in the share never keeps a database from the next record, the
// share never gets a database caught mid-append, each byte is written once and nothing is left
// in any folder when the process ends. A shared file has one writer at a time, whichever road
// its copy took. Whatever road a database takes (the cycle's, "NET"'s, the catch-up's), a
// journal a writer killed mid-transaction left beside it is rolled back under its lock before
// the database is marked or read, and journals themselves are never copied: the share only
// ever gets whole databases holding their committed records.
class ShareCopier {
public:
    using Result = ShareCopyResult;
    // A copy (or other work on a share) that a caller waits for as long as it chooses.
    using Pending = ShareCopyPending;

    // Puts the bytes (a descriptor read from its start) into the shared folder under a name,
    // telling `written` after each piece written and before they replace it (filecopy::WriteReplacing);
    // false and the reason when it did not. Tests stand a share that hangs in for a network one
    // with it.
    using Writer = ShareFileLocks::Writer;

    // endStallMs: how long the destructor waits for the copies handed over once none moved.
    explicit ShareCopier(int endStallMs = ForeignFolderStallLimitMs);
    // Finishes the copies handed over while they move, endStallMs at most once none moved; a
    // copy still hanging in a share that stopped answering is then left to its thread. Only an
    // owner that is destroyed gets here (a test's station): the station program ends through
    // its exit road, which waits for its own "OFF" copy and FinishForEnd, and then _exit.
    ~ShareCopier();
    ShareCopier(const ShareCopier&) = delete;
    ShareCopier& operator=(const ShareCopier&) = delete;

    // The station begins to end, and gives up its copies at endBy: from now on each piece a copy
    // writes is small enough that a share that drops to the slowest rate it serves, with the
    // slowest calls, writes it and removes the copy's scratch name by then (CopyPiece::FinishBy).
    void EndComing(std::chrono::steady_clock::time_point endBy);

    // The station ends (its exit road, after which the process ends and its threads with it).
    // The copies handed over get until finishBy to reach their shares, so that a share that
    // answers holds every record the station stored. Whatever is still under way then is cut at
    // the end of the piece it writes, which removes its scratch name, and waited for until
    // endBy (cutWait at least). A copy that does not get there, in a share that hangs or is
    // slower than the slowest it serves, has its scratch name removed from another thread,
    // given cutWait; a name whose write is still under way may stay, and the next start removes
    // it. The share keeps its former whole file, and the next start copies what it lacks. No
    // work is taken after this.
    void FinishForEnd(std::chrono::steady_clock::time_point finishBy, std::chrono::steady_clock::time_point endBy,
                      std::chrono::milliseconds cutWait);

    // Notes a database to copy into `share` with the next batch (one copy however often it
    // changes). The destination's folders below the share (its database folder and the year's)
    // are made where missing; the share folder never is: a share folder that is not there means
    // the share is not there (an unmounted one), a failed copy.
    void Queue(const QString& share, const QString& source, const QString& destination);
    // Hands the noted databases to their shares' database lanes, in the order they were first
    // noted. handedAtMs, on the caller's monotonic clock, marks them as records the share owes.
    void StartBatch(std::optional<qint64> handedAtMs = std::nullopt);
    // Hands a database to the share's database lane behind every copy of the cycle or "NET",
    // to be copied only when the shared file is missing or holds other content (its
    // filecopy::ContentMark differs): what an end or a crash kept from the share. When it holds
    // the database as it is, the names that copies of it cut off left beside it are removed.
    // The share is looked at on the lane's thread. Such a copy is the station's own background
    // work, not a record the share owes, until a batch's copy of the same database merges with
    // it (it then goes ahead as the batch's).
    void CatchUp(const QString& share, const QString& source, const QString& destination);
    // Removes every name that copies cut off by an end left in the share: in its own folder and
    // anywhere in its archive folder, whatever file each was for. On the share's database lane
    // ahead of the catch-up, each name under its file's lock (no copy of ours is writing it).
    void RemoveLeftScratchNames(const QString& share, const QString& archiveFolder);
    // Hands a database to the share's database lane ahead of the catch-up, for a caller that
    // waits for it ("NET"'s archive copy); its folder must be there.
    std::shared_ptr<Pending> SendDatabase(const QString& share, const QString& source, const QString& destination);
    // Batch and catch-up copies finished since the last call, in the order they finished.
    std::vector<Result> TakeResults();
    // The destinations of batch copies handed over and not yet done in database lanes that
    // moved nothing for stallLimitMs while they held such copies, as seen by the calls at nowMs
    // on the caller's monotonic clock: the records a share took and gives no sign of writing.
    std::vector<QString> NotAnswering(qint64 nowMs, qint64 stallLimitMs = ForeignFolderStallLimitMs);
    // Waits until every database copy handed over is done; false when it took longer than
    // timeoutMs.
    bool WaitIdle(int timeoutMs);

    // Held while a database is written, so that no copy reads it half-written. A copy holds
    // it only while it opens or reads the file, never while it writes into the share.
    std::unique_lock<std::mutex> LockForWriting(const QString& path);

    // Copies source over destination on the caller's thread, as the lanes copy. false, and
    // the reason in error, when not copied.
    bool Copy(const QString& source, const QString& destination, QString* error);

    // Hands a small current file to the share's lane for them. A copy to the same destination
    // still waiting there takes this source instead, keeps its place and answers both callers.
    std::shared_ptr<Pending> Send(const QString& share, const QString& source, const QString& destination);

    // Whether the share still answers a caller that stopped waiting for its copy of
    // `destination` on the lane for small current files (the cycle's didu.akt, which waits a
    // bounded time): false when the latest copy of it that finished failed, or when that lane
    // held work and moved nothing for stallLimitMs, as seen by the calls at nowMs on the
    // caller's monotonic clock. A slow share that keeps writing answers however long each copy
    // takes. A share left ("NET" moved it or switched sharing off) does not answer: it is no
    // longer asked, and asking never takes its lane back.
    bool CurrentFilesAnswer(const QString& share, const QString& destination, qint64 nowMs,
                            qint64 stallLimitMs = ForeignFolderStallLimitMs);

    // Runs other work that touches the share (making its folders) on the share's lane for
    // small files, in its turn among them: whoever waits for it waits as for a copy, and a
    // share that stopped answering holds only its own lanes.
    std::shared_ptr<Pending> RunOnShare(const QString& share, std::function<Result()> work);

    // The share is no longer the share ("NET" moved it or switched sharing off): its copies not
    // yet begun are dropped (their callers answered as not copied), a copy under way there is
    // cut at its next piece, and its lanes end once they are free; nothing more is written into
    // it unless it is handed work again.
    void Leave(const QString& share);

    // Replaces how the bytes go into the shared folder; before the first copy.
    void UseWriter(Writer writer);

private:
    struct Lanes {
        std::shared_ptr<ShareLane> current;    // small current files and work on the share
        std::shared_ptr<ShareLane> databases;
    };
    struct Noted {
        QString share, destination, source;
    };
    std::shared_ptr<ShareLane> LaneOf(const QString& share, std::shared_ptr<ShareLane> Lanes::*which, bool keepResults);
    std::shared_ptr<ShareLane> CurrentLane(const QString& share);
    std::shared_ptr<ShareLane> DatabaseLane(const QString& share);
    // The lane serving the share now; null when it has none (never served, or left).
    std::shared_ptr<ShareLane> ServingLane(const QString& share, std::shared_ptr<ShareLane> Lanes::*which);
    std::vector<std::shared_ptr<ShareLane>> AllLanes();
    // Removes the scratch names beside each destination, waiting for that at most `wait`.
    static void RemoveScratchNamesAside(const QStringList& destinations, std::chrono::milliseconds wait);
    std::vector<std::shared_ptr<ShareLane>> DatabaseLanes();

    std::shared_ptr<ShareFileLocks> files_;
    std::mutex sharesMutex_;
    std::map<QString, Lanes> shares_;  // by the share's folder, cleaned
    std::map<QString, Lanes> leftShares_;  // lanes of shares left, while their threads may still run
    std::mutex notedMutex_;
    std::vector<Noted> noted_;  // the cycle's batch
    std::atomic<quint64> works_{0};
    int endStallMs_;
    std::optional<std::chrono::steady_clock::time_point> endBy_;  // once the end began; under sharesMutex_
};
