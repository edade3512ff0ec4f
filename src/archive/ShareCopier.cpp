#include "archive/ShareCopier.h"
#include "archive/HotJournal.h"
#include "archive/MemorySnapshot.h"
#include "common/StationFolder.h"
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
// One lock per file whatever spelling of its name a caller uses: its folder as the file system
// resolves it (links followed), its name in the letter case the copy finds it in.
QString FileLockKey(const QString& path) {
    const QFileInfo given(path);
    const QFileInfo found(StationFolder::FindCaseInsensitive(given.absolutePath(), given.fileName()));
    const QString folder = QFileInfo(found.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(found.absolutePath()) : folder) + u'/' + found.fileName();
}

// A share as its name is spelled, never looked up: the folder may not answer.
QString ShareKey(const QString& share) { return QDir::cleanPath(share); }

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

const QString NoLongerTheShare = QStringLiteral("Adresář již není sdíleným adresářem.");
}  // namespace

// What the lanes' threads use: kept alive by them, so that a thread left hanging in a share
// at the end touches nothing that is gone.
struct ShareCopier::Files {
    // One file's lock, and what its copies learn of the records written into it.
    struct Gate {
        std::mutex lock;
        std::atomic<std::uint64_t> writes{0};  // writers that took the lock; raised under it
        // A copy straight from the file was overtaken by a record: its copies go through a
        // snapshot from then on, or a share slower than the records would never get one.
        std::atomic<bool> overtaken{false};
    };

    // What a copy tells as it goes, whether it is still wanted, and the piece size of the
    // share it goes into.
    struct Going {
        WorkProgress& progress;
        const std::atomic<bool>& cut;  // the share was left
        CopyPiece& piece;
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

    bool Copy(const QString& source, const QString& destination, bool makeFolder, const Going& going,
              QString* error) {
        if (filecopy::SameFile(source, destination)) {
            if (error) *error = QStringLiteral("Soubor %1 nelze kopírovat sám na sebe.").arg(source);
            return false;
        }
        if (makeFolder && !MakeOwnFolder(destination, error)) return false;
        const std::shared_ptr<Gate> from = GateOf(source);
        if (!from->overtaken) {
            bool overtaken = false;
            const bool copied = CopyStraight(*from, source, destination, going, overtaken, error);
            if (!overtaken) return copied;
            from->overtaken = true;
        }
        return CopySnapshot(*from, source, destination, going, error);
    }

    // Straight from the file, its lock held by no one meanwhile: kept only when no record was
    // written into it while it was read, so the share never gets one caught mid-record. Each
    // byte is read and written once; a record that comes stops the copy at the next piece.
    bool CopyStraight(Gate& from, const QString& source, const QString& destination, const Going& going,
                      bool& overtaken, QString* error) {
        std::uint64_t writesBefore = 0;
        std::unique_ptr<QFile> in;
        {
            std::lock_guard<std::mutex> held(from.lock);
            writesBefore = from.writes;
            if (hotjournal::Settle(source, error)) in = filecopy::OpenSource(source, error);
        }
        if (!in) return false;
        const auto written = [&] {
            going.progress.Moved();
            overtaken = from.writes != writesBefore;
            return !overtaken && !going.cut;
        };
        return WriteHeld(in->handle(), destination, filecopy::ChunkWritten(written, &going.piece), error);
    }

    // From a snapshot in memory, taken between two records.
    bool CopySnapshot(Gate& from, const QString& source, const QString& destination, const Going& going,
                      QString* error) {
        MemorySnapshot snapshot;
        {
            std::lock_guard<std::mutex> held(from.lock);
            if (hotjournal::Settle(source, error)) snapshot = filecopy::Snapshot(source, error);
        }
        if (!snapshot.Taken()) return false;
        const auto written = [&] {
            going.progress.Moved();
            return !going.cut;
        };
        return WriteHeld(snapshot.Fd(), destination, filecopy::ChunkWritten(written, &going.piece), error);
    }

    // One writer at a time for a shared file, whichever road its copy took.
    bool WriteHeld(int bytes, const QString& destination, const filecopy::ChunkWritten& written, QString* error) {
        const std::shared_ptr<Gate> to = GateOf(destination);
        std::lock_guard<std::mutex> held(to->lock);
        return CurrentWriter()(bytes, destination, written, error);
    }

    // Removes the names that copies cut off by an end left in a folder (and, with `below`, in
    // every folder under it), each under its shared file's lock: no copy is writing it then.
    void RemoveLeftScratchNames(const QString& folder, bool below) {
        QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const std::optional<QString> owner = filecopy::ScratchOwner(entries.fileName());
            if (!owner) continue;
            const std::shared_ptr<Gate> to = GateOf(entries.fileInfo().path() + u'/' + *owner);
            std::lock_guard<std::mutex> held(to->lock);
            ::unlink(QFile::encodeName(path).constData());
        }
    }

    // The share holds the file as it is: the source's mark is taken between two records, the
    // shared file's outside the source's lock (the share may not answer). Then the names its
    // copies cut off left are removed, under the shared file's lock.
    bool HoldsAsItIs(const QString& source, const QString& destination) {
        std::optional<filecopy::ContentMark> own;
        {
            const std::shared_ptr<Gate> from = GateOf(source);
            std::lock_guard<std::mutex> held(from->lock);
            if (hotjournal::Settle(source, nullptr)) own = filecopy::MarkOf(source);
        }
        if (!own || filecopy::MarkOf(destination) != own) return false;
        const std::shared_ptr<Gate> to = GateOf(destination);
        std::lock_guard<std::mutex> held(to->lock);
        filecopy::RemoveScratchNamesOf(destination);
        return true;
    }
};

// One thread doing the work handed to it for one share, in the order it was first handed over
// (the catch-up's behind the rest), one copy per destination however often it is handed over
// before its turn.
class ShareCopier::Lane {
public:
    struct Job {
        QString source;
        bool makeFolder = false;
        bool onlyWhenBehind = false;  // a catch-up: skipped when the share holds the file as it is
        std::optional<qint64> handedAtMs;  // a batch's record, first handed over, on the caller's clock
        std::shared_ptr<Pending> pending;  // the callers who wait for it
        std::function<Result()> work;      // instead of a copy
    };

    Lane(std::shared_ptr<Files> files, bool keepResults) : files_(std::move(files)), keepResults_(keepResults) {}

    static std::shared_ptr<Lane> Started(const std::shared_ptr<Files>& files, bool keepResults) {
        auto lane = std::make_shared<Lane>(files, keepResults);
        lane->thread_ = std::thread([lane] { lane->Run(); });
        return lane;
    }

    const WorkProgress& Progress() const { return *progress_; }

    // A job still waiting for the destination takes the newer one in, in its place. With
    // `answered` the caller gets the copy to wait for.
    std::shared_ptr<Pending> Hand(const QString& destination, Job job, bool answered) {
        if (answered) job.pending = std::make_shared<Pending>(progress_, left_);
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

    std::vector<QString> NotAnswering(qint64 nowMs, qint64 stallLimitMs) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<QString> owed;
        if (copying_ && copying_->job.handedAtMs) owed.push_back(copying_->destination);
        for (const Waiting& waiting : waiting_)
            if (waiting.job.handedAtMs) owed.push_back(waiting.destination);
        return StalledWhileHolding(!owed.empty(), owedWatch_, nowMs, stallLimitMs) ? owed : std::vector<QString>{};
    }

    // For a caller that stopped waiting for its copy of the destination: false when the latest
    // copy of it that finished failed, or the lane holds work and moved nothing for the limit.
    bool Answers(const QString& destination, qint64 nowMs, qint64 stallLimitMs) {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool holding = copying_ || !waiting_.empty();
        if (StalledWhileHolding(holding, busyWatch_, nowMs, stallLimitMs)) return false;
        const auto last = lastCopied_.find(destination);
        return last == lastCopied_.end() || last->second;
    }

    bool WaitIdle(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_until(lock, deadline, [this] { return waiting_.empty() && !copying_; });
    }

    // Asks the thread to end once its jobs are done.
    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
    }

    bool WaitEnded(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, time, [this] { return ended_; });
    }

    // Joined when it has ended, else left to the process's end (a lane taken back after its
    // share was left was let go then).
    void Release(bool ended) {
        if (!thread_.joinable()) return;
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }

    // Takes the lane back for its share when its thread has not ended (a job still hangs
    // there): its share is the share again, and no second thread joins the one that hangs.
    // false when the thread has ended, and a new lane must serve the share.
    bool Rejoin() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) return false;
        *left_ = false;
        ending_ = false;
        return true;
    }

    // Whether the thread has ended: a left lane then holds nothing.
    bool Ended() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

    // Leave()s the lane; the destination of the copy it cut, if one was under way.
    std::optional<QString> Cut() {
        std::optional<QString> underWay;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (copying_ && !copying_->job.work && !ended_) underWay = copying_->destination;
        }
        Leave();
        return underWay;
    }

    // Drops the jobs not yet begun, answering their callers; the one under way is cut.
    void Leave() {
        std::deque<Waiting> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            *left_ = true;
            ending_ = true;
            dropped.swap(waiting_);
            results_.clear();
        }
        wake_.notify_all();
        idle_.notify_all();
        for (const Waiting& waiting : dropped)
            if (waiting.job.pending) waiting.job.pending->Finish(Result{waiting.destination, false, NoLongerTheShare});
        if (thread_.joinable()) thread_.detach();
    }

private:
    struct Waiting {
        QString destination;
        Job job;
        std::size_t passedOver = 0;  // of a catch-up: jobs served before it since it came first
    };

    // Whether the lane, holding work, moved nothing for the limit since `watch` first saw it
    // hold work: a lane is watched only while it holds work, as one idle for a while owes
    // nothing. Called under the lane's lock.
    bool StalledWhileHolding(bool holding, std::optional<StallWatch>& watch, qint64 nowMs, qint64 stallLimitMs) {
        if (!holding) {
            watch.reset();
            return false;
        }
        if (!watch) watch.emplace(*progress_, nowMs);
        return watch->Stalled(nowMs, stallLimitMs);
    }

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

    // The job waiting longest, a catch-up after the others: but the catch-up longest waiting
    // lets each of the others pass it once at most, so that on a share slower than the
    // records come (the others are never all done) a database the share lacks still gets
    // there, one a round.
    std::deque<Waiting>::iterator Next() {
        const auto first = std::find_if(waiting_.begin(), waiting_.end(),
                                        [](const Waiting& w) { return !w.job.onlyWhenBehind; });
        if (first == waiting_.end() || first == waiting_.begin()) return waiting_.begin();
        Waiting& catchUp = waiting_.front();
        const auto others = std::count_if(first, waiting_.end(), [](const Waiting& w) { return !w.job.onlyWhenBehind; });
        if (catchUp.passedOver >= std::size_t(others)) return waiting_.begin();
        ++catchUp.passedOver;
        return first;
    }

    // The result, or none when a catch-up found the share holding the file as it is, or the
    // source is a database's journal, which is published in the database it belongs to.
    std::optional<Result> Serve(const Waiting& next) {
        const Job& job = next.job;
        if (job.work) return job.work();
        if (hotjournal::IsJournalName(job.source)) return std::nullopt;
        if (job.onlyWhenBehind && files_->HoldsAsItIs(job.source, next.destination)) return std::nullopt;
        Result result;
        result.destination = next.destination;
        result.copied =
            files_->Copy(job.source, next.destination, job.makeFolder, Files::Going{*progress_, *left_, piece_}, &result.error);
        if (*left_ && !result.copied) result.error = NoLongerTheShare;
        return result;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            if (waiting_.empty()) break;
            const auto next = Next();
            copying_ = std::move(*next);
            waiting_.erase(next);
            lock.unlock();

            const std::optional<Result> result = Serve(*copying_);
            progress_->Moved();
            const std::shared_ptr<Pending> pending = copying_->job.pending;
            // Known before the caller is answered: a caller that stopped waiting asks after it.
            if (pending && !copying_->job.work) {
                lock.lock();
                lastCopied_[copying_->destination] = !result || result->copied;
                lock.unlock();
            }
            if (pending) pending->Finish(result ? *result : Result{copying_->destination, true, {}});

            lock.lock();
            copying_.reset();
            if (keepResults_ && !pending && result && !*left_) results_.push_back(*result);
            if (waiting_.empty()) idle_.notify_all();
        }
        ended_ = true;
        idle_.notify_all();
    }

    const std::shared_ptr<Files> files_;
    const bool keepResults_;
    const std::shared_ptr<WorkProgress> progress_ = std::make_shared<WorkProgress>();
    const std::shared_ptr<std::atomic<bool>> left_ = std::make_shared<std::atomic<bool>>(false);
    // What the lane learnt of its share's pace, carried over from one copy to the next.
    CopyPiece piece_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Waiting> waiting_;       // in the order first handed over
    std::optional<Waiting> copying_;    // taken off the queue, being copied
    std::vector<Result> results_;
    std::optional<StallWatch> owedWatch_;  // NotAnswering's, while the lane owes records
    std::optional<StallWatch> busyWatch_;  // Answers', while the lane holds work
    std::map<QString, bool> lastCopied_;   // whether the latest answered copy of each destination was made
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
        if (done_) return;
        result_ = std::move(result);
        done_ = true;
        if (wake_) wake_->wakeUp();
    }
    finished_.notify_all();
}

ShareCopier::Pending::WakeWhileWaiting::WakeWhileWaiting(Pending& pending, QAbstractEventDispatcher* dispatcher)
    : pending_(pending) {
    std::lock_guard<std::mutex> lock(pending_.mutex_);
    pending_.wake_ = dispatcher;
}

ShareCopier::Pending::WakeWhileWaiting::~WakeWhileWaiting() {
    std::lock_guard<std::mutex> lock(pending_.mutex_);
    pending_.wake_ = nullptr;
}

ShareCopier::ShareCopier(int endStallMs) : files_(std::make_shared<Files>()), endStallMs_(endStallMs) {}

ShareCopier::~ShareCopier() {
    StartBatch();
    const std::vector<std::shared_ptr<Lane>> lanes = AllLanes();
    for (const auto& lane : lanes) lane->End();
    // While any lane moves, the end waits; once none moved for endStallMs, what hangs is left.
    const auto moved = [&] {
        quint64 sum = 0;
        for (const auto& lane : lanes) sum += lane->Progress().Count();
        return sum;
    };
    std::vector<bool> ended(lanes.size(), false);
    quint64 seen = moved();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        bool all = true;
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            if (!ended[i]) ended[i] = lanes[i]->WaitEnded(std::chrono::milliseconds(10));
            all = all && ended[i];
        }
        if (all) break;
        const auto now = std::chrono::steady_clock::now();
        if (const quint64 count = moved(); count != seen) {
            seen = count;
            since = now;
        } else if (now - since >= std::chrono::milliseconds(endStallMs_)) {
            break;
        }
    }
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i]->Release(ended[i]);
}

void ShareCopier::FinishForEnd(std::chrono::steady_clock::time_point finishBy, std::chrono::milliseconds cutWait) {
    StartBatch();
    std::vector<std::shared_ptr<Lane>> lanes;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        for (auto& [share, served] : shares_)
            for (const auto& lane : {served.current, served.databases})
                if (lane) lanes.push_back(lane);
        shares_.clear();
    }
    for (const auto& lane : lanes) lane->WaitIdle(finishBy);
    std::vector<std::shared_ptr<Lane>> cut;
    QStringList underWay;
    for (const auto& lane : lanes) {
        if (std::optional<QString> destination = lane->Cut()) {
            cut.push_back(lane);
            underWay << *destination;
        }
    }
    const auto cutBy = std::chrono::steady_clock::now() + cutWait;
    QStringList hanging;
    for (std::size_t i = 0; i < cut.size(); ++i)
        if (!cut[i]->WaitEnded(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::max(cutBy - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()))))
            hanging << underWay[qsizetype(i)];
    if (!hanging.isEmpty()) RemoveScratchNamesAside(hanging, cutWait);
}

// On a thread of its own, left to the process's end when the share does not answer in time.
void ShareCopier::RemoveScratchNamesAside(const QStringList& destinations, std::chrono::milliseconds wait) {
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
    sweep->done.wait_for(lock, wait, [&] { return sweep->finished; });
}

std::shared_ptr<ShareCopier::Lane> ShareCopier::CurrentLane(const QString& share) {
    return LaneOf(share, &Lanes::current, false);
}

std::shared_ptr<ShareCopier::Lane> ShareCopier::DatabaseLane(const QString& share) {
    return LaneOf(share, &Lanes::databases, true);
}

// A share taken again while a lane it was left with still hangs in it gets that lane back:
// however often "NET" returns to a share that hangs, it holds no more threads than its lanes.
std::shared_ptr<ShareCopier::Lane> ShareCopier::LaneOf(const QString& share, std::shared_ptr<Lane> Lanes::*which,
                                                       bool keepResults) {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    const QString key = ShareKey(share);
    std::shared_ptr<Lane>& lane = shares_[key].*which;
    if (lane) return lane;
    if (const auto left = leftShares_.find(key); left != leftShares_.end()) {
        std::shared_ptr<Lane> former = std::exchange(left->second.*which, nullptr);
        if (!left->second.current && !left->second.databases) leftShares_.erase(left);
        if (former && former->Rejoin()) return lane = std::move(former);
    }
    return lane = Lane::Started(files_, keepResults);
}

std::shared_ptr<ShareCopier::Lane> ShareCopier::ServingLane(const QString& share, std::shared_ptr<Lane> Lanes::*which) {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    const auto found = shares_.find(ShareKey(share));
    return found == shares_.end() ? nullptr : found->second.*which;
}

std::vector<std::shared_ptr<ShareCopier::Lane>> ShareCopier::AllLanes() {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    std::vector<std::shared_ptr<Lane>> all;
    for (const auto& [share, lanes] : shares_)
        for (const auto& lane : {lanes.current, lanes.databases})
            if (lane) all.push_back(lane);
    return all;
}

std::vector<std::shared_ptr<ShareCopier::Lane>> ShareCopier::DatabaseLanes() {
    std::lock_guard<std::mutex> lock(sharesMutex_);
    std::vector<std::shared_ptr<Lane>> all;
    for (const auto& [share, lanes] : shares_)
        if (lanes.databases) all.push_back(lanes.databases);
    return all;
}

void ShareCopier::Queue(const QString& share, const QString& source, const QString& destination) {
    std::lock_guard<std::mutex> lock(notedMutex_);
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
        batch.swap(noted_);
    }
    for (Noted& noted : batch)
        DatabaseLane(noted.share)->Hand(noted.destination, Lane::Job{std::move(noted.source), true, false, handedAtMs, nullptr, nullptr}, false);
}

void ShareCopier::CatchUp(const QString& share, const QString& source, const QString& destination) {
    DatabaseLane(share)->Hand(destination, Lane::Job{source, true, true, std::nullopt, nullptr, nullptr}, false);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::SendDatabase(const QString& share, const QString& source,
                                                                const QString& destination) {
    return DatabaseLane(share)->Hand(destination, Lane::Job{source, false, false, std::nullopt, nullptr, nullptr}, true);
}

void ShareCopier::RemoveLeftScratchNames(const QString& share, const QString& archiveFolder) {
    const QString key = QChar(0) + QString::number(++works_);
    const std::shared_ptr<Files> files = files_;
    auto sweep = [files, share, archiveFolder] {
        files->RemoveLeftScratchNames(share, false);
        files->RemoveLeftScratchNames(archiveFolder, true);
        return Result{share, true, {}};
    };
    // Answered, so that the sweep is no batch's result; nobody waits for it.
    DatabaseLane(share)->Hand(key, Lane::Job{{}, false, false, std::nullopt, nullptr, std::move(sweep)}, true);
}

std::vector<ShareCopier::Result> ShareCopier::TakeResults() {
    std::vector<Result> all;
    for (const auto& lane : DatabaseLanes())
        for (Result& result : lane->TakeResults()) all.push_back(std::move(result));
    return all;
}

bool ShareCopier::CurrentFilesAnswer(const QString& share, const QString& destination, qint64 nowMs,
                                     qint64 stallLimitMs) {
    // Only asked, never handed work: a share left meanwhile keeps its lanes left, and what
    // they still hold stays cut.
    const std::shared_ptr<Lane> lane = ServingLane(share, &Lanes::current);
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
    for (const auto& lane : DatabaseLanes())
        if (!lane->WaitIdle(deadline)) return false;
    return true;
}

std::unique_lock<std::mutex> ShareCopier::LockForWriting(const QString& path) {
    // The lock object outlives the returned guard: the map keeps every file's mutex.
    const std::shared_ptr<Files::Gate> gate = files_->GateOf(path);
    std::unique_lock<std::mutex> held(gate->lock);
    ++gate->writes;
    return held;
}

bool ShareCopier::Copy(const QString& source, const QString& destination, QString* error) {
    WorkProgress progress;
    const std::atomic<bool> cut{false};
    CopyPiece piece;
    return files_->Copy(source, destination, false, Files::Going{progress, cut, piece}, error);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::Send(const QString& share, const QString& source,
                                                        const QString& destination) {
    return CurrentLane(share)->Hand(destination, Lane::Job{source, false, false, std::nullopt, nullptr, nullptr}, true);
}

std::shared_ptr<ShareCopier::Pending> ShareCopier::RunOnShare(const QString& share, std::function<Result()> work) {
    // Under a name no copy's destination has, so that it never merges with one.
    const QString key = QChar(0) + QString::number(++works_);
    return CurrentLane(share)->Hand(key, Lane::Job{{}, false, false, std::nullopt, nullptr, std::move(work)}, true);
}

void ShareCopier::Leave(const QString& share) {
    Lanes left;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        const auto found = shares_.find(ShareKey(share));
        if (found == shares_.end()) return;
        left = found->second;
        shares_.erase(found);
    }
    {
        std::lock_guard<std::mutex> lock(notedMutex_);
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
    for (std::shared_ptr<Lane> Lanes::*which : {&Lanes::current, &Lanes::databases})
        if (left.*which) kept.*which = left.*which;
}

void ShareCopier::UseWriter(Writer writer) {
    std::lock_guard<std::mutex> guard(files_->mutex);
    files_->writer = std::move(writer);
}
