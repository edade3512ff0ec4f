/*
 * Copies files into shared folders through two ShareLane objects per share, keyed by the share's
 * cleaned path: a current lane for Send and RunOnShare, and a database lane that keeps results for
 * queued copies, catch-ups, database sends and scratch sweeps. Queue notes copies, and StartBatch
 * hands them to database lanes. Leave moves a share's lanes into leftShares_, so LaneOf can take a
 * lane back through Rejoin instead of starting another. EndComing, FinishForEnd and the destructor
 * bound how long ending waits on lanes that stop moving.
 */
#include "archive/ShareCopier.h"
#include "archive/ShareLane.h"
#include <QDir>
#include <algorithm>
#include <condition_variable>
#include <thread>
#include <utility>

namespace {
// A share as its name is spelled, never looked up: the folder may not answer.
QString ShareKey(const QString& share) { return QDir::cleanPath(share); }
}  // namespace

// files_ is shared, so lanes and sweep closures can keep the file locks alive beyond this object.
ShareCopier::ShareCopier(int endStallMs) : files_(std::make_shared<ShareFileLocks>()), endStallMs_(endStallMs) {}

ShareCopier::~ShareCopier() {
    // Copies still noted are handed out first, so ending does not drop them.
    StartBatch();
    const std::vector<std::shared_ptr<ShareLane>> lanes = AllLanes();
    // Every lane is asked to end before any is waited for, so they wind down side by side.
    for (const auto& lane : lanes) lane->End();
    // While any lane moves, the end waits; once none moved for endStallMs, what hangs is left.
    const auto moved = [&] {
        quint64 sum = 0;
        for (const auto& lane : lanes) sum += lane->Progress().Count();
        return sum;
    };
    // A lane seen ended is not waited for again on later passes.
    std::vector<bool> ended(lanes.size(), false);
    quint64 seen = moved();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        bool all = true;
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            // Each pass waits at most 10 ms per lane still running, then checks the summed
            // progress.
            if (!ended[i]) ended[i] = lanes[i]->WaitEnded(std::chrono::milliseconds(10));
            all = all && ended[i];
        }
        if (all) break;
        const auto now = std::chrono::steady_clock::now();
        // Any change in the summed count restarts the stall clock. With endStallMs 2000, a lane
        // that advances every second keeps the wait going, while 2000 ms without change ends it.
        if (const quint64 count = moved(); count != seen) {
            seen = count;
            since = now;
        } else if (now - since >= std::chrono::milliseconds(endStallMs_)) {
            break;
        }
    }
    // Each lane is released with whether its end was actually seen.
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i]->Release(ended[i]);
}

void ShareCopier::EndComing(std::chrono::steady_clock::time_point endBy) {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    // The deadline is kept so that lanes LaneOf starts later get it as well.
    endBy_ = endBy;
    for (const auto& [share, served] : shares_)
        for (const auto& lane : {served.current, served.databases})
            if (lane) lane->FinishPiecesBy(endBy);
}

void ShareCopier::FinishForEnd(std::chrono::steady_clock::time_point finishBy,
                               std::chrono::steady_clock::time_point endBy, std::chrono::milliseconds cutWait) {
    // The deadline is set before StartBatch, so the noted copies it hands out are bound by it too.
    EndComing(endBy);
    StartBatch();
    std::vector<std::shared_ptr<ShareLane>> lanes;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        for (auto& [share, served] : shares_)
            for (const auto& lane : {served.current, served.databases})
                if (lane) lanes.push_back(lane);
        // With shares_ emptied, the destructor's AllLanes finds none of these lanes, and a later
        // CurrentLane or DatabaseLane starts new ones.
        shares_.clear();
    }
    // All lanes share the single deadline finishBy, so the total wait is bounded by it rather than
    // by the number of lanes.
    for (const auto& lane : lanes) lane->WaitIdle(finishBy);
    std::vector<std::shared_ptr<ShareLane>> cut;
    QStringList underWay;
    for (const auto& lane : lanes) {
        // A lane that gives a destination was cut in the middle of that copy.
        if (std::optional<QString> destination = lane->Cut()) {
            cut.push_back(lane);
            underWay << *destination;
        }
    }
    // Cut lanes get at least cutWait from now even if endBy has already passed. For example, with
    // endBy past and cutWait 500 ms, all cut lanes share those 500 ms.
    const auto cutBy = std::max(endBy, std::chrono::steady_clock::now() + cutWait);
    QStringList hanging;
    // The remaining time to cutBy is clamped at zero, so a late lane is checked without waiting.
    for (std::size_t i = 0; i < cut.size(); ++i)
        if (!cut[i]->WaitEnded(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(cutBy - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()))))
            hanging << underWay[qsizetype(i)];
    // Only the destinations whose cut lanes did not end in time are swept.
    if (!hanging.isEmpty()) RemoveScratchNamesAside(hanging, cutWait);
}

// On a thread of its own, left to the process's end when the share does not answer in time.
void ShareCopier::RemoveScratchNamesAside(const QStringList& destinations, std::chrono::milliseconds wait) {
    // The state is shared with the thread, so the thread can still write to it after this call
    // returns on timeout.
    struct Sweep {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    const auto sweep = std::make_shared<Sweep>();
    std::thread([sweep, destinations] {
        for (const QString& destination : destinations) filecopy::RemoveScratchNamesOf(destination);
        std::lock_guard<std::mutex> lock(sweep->mutex);
        sweep->finished = true;
        sweep->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(sweep->mutex);
    // If the sweep takes longer than `wait`, this returns and the detached thread goes on alone.
    sweep->done.wait_for(lock, wait, [&] { return sweep->finished; });
}

std::shared_ptr<ShareLane> ShareCopier::CurrentLane(const QString& share) {
    // Current lanes are started without keeping results, so TakeResults never sees their work.
    return LaneOf(share, &Lanes::current, false);
}

std::shared_ptr<ShareLane> ShareCopier::DatabaseLane(const QString& share) {
    return LaneOf(share, &Lanes::databases, true);
}

// A share taken again while a lane it was left with still hangs in it gets that lane back:
// however often "NET" returns to a share that hangs, it holds no more threads than its lanes.
std::shared_ptr<ShareLane> ShareCopier::LaneOf(const QString& share, std::shared_ptr<ShareLane> Lanes::*which,
                                                       bool keepResults) {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    const QString key = ShareKey(share);
    // operator[] creates the share's entry if it is missing, so a lane is always stored under the
    // cleaned key.
    std::shared_ptr<ShareLane>& lane = shares_[key].*which;
    if (lane) return lane;
    if (const auto left = leftShares_.find(key); left != leftShares_.end()) {
        // The left lane is taken out whether or not it rejoins; one that refuses is dropped and a
        // new lane is started.
        std::shared_ptr<ShareLane> former = std::exchange(left->second.*which, nullptr);
        // The left entry is erased once both of its slots are empty.
        if (!left->second.current && !left->second.databases) leftShares_.erase(left);
        if (former && former->Rejoin()) lane = std::move(former);
    }
    if (!lane) lane = ShareLane::Started(files_, key, keepResults);
    // A lane made after EndComing still receives the end deadline.
    if (endBy_) lane->FinishPiecesBy(*endBy_);
    return lane;
}

std::shared_ptr<ShareLane> ShareCopier::ServingLane(const QString& share, std::shared_ptr<ShareLane> Lanes::*which) {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    // This only looks a share up and never creates a lane; the result is null for a share not
    // served.
    const auto found = shares_.find(ShareKey(share));
    return found == shares_.end() ? nullptr : found->second.*which;
}

std::vector<std::shared_ptr<ShareLane>> ShareCopier::AllLanes() {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    std::vector<std::shared_ptr<ShareLane>> all;
    for (const auto& [share, lanes] : shares_)
        for (const auto& lane : {lanes.current, lanes.databases})
            if (lane) all.push_back(lane);
    return all;
}

std::vector<std::shared_ptr<ShareLane>> ShareCopier::DatabaseLanes() {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    std::vector<std::shared_ptr<ShareLane>> all;
    for (const auto& [share, lanes] : shares_)
        if (lanes.databases) all.push_back(lanes.databases);
    return all;
}

void ShareCopier::Queue(const QString& share, const QString& source, const QString& destination) {
    std::lock_guard<std::mutex> lock(notedMutex_);
    // Entries match on destination and share exactly as spelled, without ShareKey. Queue(S, a, D)
    // followed by Queue(S, b, D) leaves one entry copying b to D, in the position of the first.
    const auto noted = std::find_if(noted_.begin(), noted_.end(), [&](const Noted& n) {
        return n.destination == destination && n.share == share;
    });
    if (noted == noted_.end())
        noted_.push_back(Noted{share, destination, source});
    else
        noted->source = source;
}

void ShareCopier::StartBatch(std::optional<qint64> handedAtMs) {
    std::vector<Noted> batch;
    {
        std::lock_guard<std::mutex> lock(notedMutex_);
        // The list is swapped out under the lock, so copies queued while handing wait for the next
        // batch, and lanes are handed work outside notedMutex_.
        batch.swap(noted_);
    }
    for (Noted& noted : batch)
        DatabaseLane(noted.share)->Hand(noted.destination, ShareLane::Job{std::move(noted.source), true, false, handedAtMs, nullptr, nullptr}, false);
}

void ShareCopier::CatchUp(const QString& share, const QString& source, const QString& destination) {
    DatabaseLane(share)->Hand(destination, ShareLane::Job{source, true, true, std::nullopt, nullptr, nullptr}, false);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::SendDatabase(const QString& share, const QString& source,
                                                                const QString& destination) {
    return DatabaseLane(share)->Hand(destination, ShareLane::Job{source, false, false, std::nullopt, nullptr, nullptr}, true);
}

void ShareCopier::RemoveLeftScratchNames(const QString& share, const QString& archiveFolder) {
    // The leading QChar(0) and the shared works_ counter give a key that no path has and that no
    // other work repeats.
    const QString key = QChar(0) + QString::number(++works_);
    const std::shared_ptr<ShareFileLocks> files = files_;
    // The closure holds its own copy of files_, so the sweep can run after this object's other
    // members are gone.
    auto sweep = [files, share, archiveFolder] {
        files->RemoveLeftScratchNames(share, false);
        files->RemoveLeftScratchNames(archiveFolder, true);
        return Result{share, true, {}};
    };
    // Answered, so that the sweep is no batch's result; nobody waits for it.
    DatabaseLane(share)->Hand(key, ShareLane::Job{{}, false, false, std::nullopt, nullptr, std::move(sweep)}, true);
}

std::vector<ShareCopier::Result> ShareCopier::TakeResults() {
    std::vector<Result> all;
    // Only database lanes are read, since only they were started to keep results.
    for (const auto& lane : DatabaseLanes())
        for (Result& result : lane->TakeResults()) all.push_back(std::move(result));
    return all;
}

bool ShareCopier::CurrentFilesAnswer(const QString& share, const QString& destination, qint64 nowMs,
                                     qint64 stallLimitMs) {
    // Only asked, never handed work: a share left meanwhile keeps its lanes left, and what
    // they still hold stays cut.
    const std::shared_ptr<ShareLane> lane = ServingLane(share, &Lanes::current);
    // The answer is false when the share has no current lane.
    return lane && lane->Answers(destination, nowMs, stallLimitMs);
}

std::vector<QString> ShareCopier::NotAnswering(qint64 nowMs, qint64 stallLimitMs) {
    std::vector<QString> all;
    for (const auto& lane : DatabaseLanes())
        for (QString& destination : lane->NotAnswering(nowMs, stallLimitMs)) all.push_back(std::move(destination));
    return all;
}

bool ShareCopier::WaitIdle(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // One deadline covers all lanes; at the first lane not idle by then, false is returned and
    // later lanes are not checked.
    for (const auto& lane : DatabaseLanes())
        if (!lane->WaitIdle(deadline)) return false;
    return true;
}

std::unique_lock<std::mutex> ShareCopier::LockForWriting(const QString& path) {
    // The lock object outlives the returned guard: the map keeps every file's mutex.
    const std::shared_ptr<ShareFileLocks::Gate> gate = files_->GateOf(path);
    std::unique_lock<std::mutex> held(gate->lock);
    // The write count rises while the gate's lock is held, and the caller keeps that lock through
    // the returned guard.
    ++gate->writes;
    return held;
}

bool ShareCopier::Copy(const QString& source, const QString& destination, QString* error) {
    WorkProgress progress;
    // The copy runs on the calling thread outside any lane, with fresh progress and a cut flag
    // that nothing can set.
    const std::atomic<bool> cut{false};
    CopyPiece piece;
    return files_->Copy(source, destination, QString(), ShareFileLocks::Going{progress, cut, piece}, error);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::Send(const QString& share, const QString& source,
                                                        const QString& destination) {
    return CurrentLane(share)->Hand(destination, ShareLane::Job{source, false, false, std::nullopt, nullptr, nullptr}, true);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::RunOnShare(const QString& share, std::function<Result()> work) {
    // Under a name no copy's destination has, so that it never merges with one.
    const QString key = QChar(0) + QString::number(++works_);
    return CurrentLane(share)->Hand(key, ShareLane::Job{{}, false, false, std::nullopt, nullptr, std::move(work)}, true);
}

void ShareCopier::Leave(const QString& share) {
    Lanes left;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        const auto found = shares_.find(ShareKey(share));
        // An unknown share returns before any noted copy is dropped.
        if (found == shares_.end()) return;
        left = found->second;
        shares_.erase(found);
    }
    {
        std::lock_guard<std::mutex> lock(notedMutex_);
        // Noted copies are matched through ShareKey here, so spellings that clean to the same path
        // are all dropped.
        std::erase_if(noted_, [&](const Noted& n) { return ShareKey(n.share) == ShareKey(share); });
    }
    for (const auto& lane : {left.current, left.databases})
        if (lane) lane->Leave();
    std::lock_guard<std::mutex> lock(sharesMutex_);
    // Lanes whose threads ended hold nothing: only those still in a share are kept.
    std::erase_if(leftShares_, [](const auto& entry) {
        const Lanes& lanes = entry.second;
        return (!lanes.current || lanes.current->Ended()) && (!lanes.databases || lanes.databases->Ended());
    });
    // A lane not taken back since the share was left before is kept beside the one left now.
    Lanes& kept = leftShares_[ShareKey(share)];
    // Only non-null slots overwrite, so an earlier left lane in the other slot stays.
    for (std::shared_ptr<ShareLane> Lanes::*which : {&Lanes::current, &Lanes::databases})
        if (left.*which) kept.*which = left.*which;
}

void ShareCopier::UseWriter(Writer writer) {
    // The writer goes to the file locks that every lane shares.
    files_->UseWriter(std::move(writer));
}
