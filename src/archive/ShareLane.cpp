#include "archive/ShareLane.h"
#include "archive/HotJournal.h"
#include <algorithm>
#include <utility>

namespace {
std::optional<qint64> Earlier(std::optional<qint64> a, std::optional<qint64> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

const QString NoLongerTheShare = QStringLiteral("Adresář již není sdíleným adresářem.");
}  // namespace

std::shared_ptr<ShareLane> ShareLane::Started(const std::shared_ptr<ShareFileLocks>& files, const QString& share,
                                             bool keepResults) {
    auto lane = std::make_shared<ShareLane>(files, share, keepResults);
    lane->thread_ = std::thread([lane] { lane->Run(); });
    return lane;
}

std::shared_ptr<ShareCopyPending> ShareLane::Hand(const QString& destination, Job job, bool answered) {
    if (answered) job.pending = std::make_shared<ShareCopyPending>(progress_, left_);
    std::shared_ptr<ShareCopyPending> pending;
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

std::vector<ShareCopyResult> ShareLane::TakeResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ShareCopyResult> taken;
    taken.swap(results_);
    return taken;
}

std::vector<QString> ShareLane::NotAnswering(qint64 nowMs, qint64 stallLimitMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<QString> owed;
    if (copying_ && copying_->job.handedAtMs) owed.push_back(copying_->destination);
    for (const Waiting& waiting : waiting_)
        if (waiting.job.handedAtMs) owed.push_back(waiting.destination);
    return StalledWhileHolding(!owed.empty(), owedWatch_, nowMs, stallLimitMs) ? owed : std::vector<QString>{};
}

bool ShareLane::Answers(const QString& destination, qint64 nowMs, qint64 stallLimitMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool holding = copying_ || !waiting_.empty();
    if (StalledWhileHolding(holding, busyWatch_, nowMs, stallLimitMs)) return false;
    const auto last = lastCopied_.find(destination);
    return last == lastCopied_.end() || last->second;
}

bool ShareLane::WaitIdle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_until(lock, deadline, [this] { return waiting_.empty() && !copying_; });
}

void ShareLane::End() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
}

bool ShareLane::WaitEnded(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, time, [this] { return ended_; });
}

void ShareLane::Release(bool ended) {
    if (!thread_.joinable()) return;
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

bool ShareLane::Rejoin() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return false;
    *left_ = false;
    ending_ = false;
    return true;
}

bool ShareLane::Ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

std::optional<QString> ShareLane::Cut() {
    std::optional<QString> underWay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (copying_ && !copying_->job.work && !ended_) underWay = copying_->destination;
    }
    Leave();
    return underWay;
}

void ShareLane::Leave() {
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
        if (waiting.job.pending) waiting.job.pending->Finish(ShareCopyResult{waiting.destination, false, NoLongerTheShare});
    if (thread_.joinable()) thread_.detach();
}

// Whether the lane, holding work, moved nothing for the limit since `watch` first saw it
// hold work: a lane is watched only while it holds work, as one idle for a while owes
// nothing. Called under the lane's lock.
bool ShareLane::StalledWhileHolding(bool holding, std::optional<StallWatch>& watch, qint64 nowMs,
                                    qint64 stallLimitMs) {
    if (!holding) {
        watch.reset();
        return false;
    }
    if (!watch) watch.emplace(*progress_, nowMs);
    return watch->Stalled(nowMs, stallLimitMs);
}

// The newer source is copied; the callers of both are answered by the one copy, which
// counts as handed over when the first of them was.
std::shared_ptr<ShareCopyPending> ShareLane::TakeIn(Job& waiting, Job newer) {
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
std::deque<ShareLane::Waiting>::iterator ShareLane::Next() {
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
std::optional<ShareCopyResult> ShareLane::Serve(const Waiting& next) {
    const Job& job = next.job;
    if (job.work) return job.work();
    if (hotjournal::IsJournalName(job.source)) return std::nullopt;
    if (job.onlyWhenBehind && files_->HoldsAsItIs(job.source, next.destination)) return std::nullopt;
    ShareCopyResult result;
    result.destination = next.destination;
    result.copied = files_->Copy(job.source, next.destination, job.makeFolder ? share_ : QString(),
                                 ShareFileLocks::Going{*progress_, *left_, piece_}, &result.error);
    if (*left_ && !result.copied) result.error = NoLongerTheShare;
    return result;
}

void ShareLane::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) break;
        const auto next = Next();
        copying_ = std::move(*next);
        waiting_.erase(next);
        lock.unlock();

        const std::optional<ShareCopyResult> result = Serve(*copying_);
        progress_->Moved();
        const std::shared_ptr<ShareCopyPending> pending = copying_->job.pending;
        // Known before the caller is answered: a caller that stopped waiting asks after it.
        if (pending && !copying_->job.work) {
            lock.lock();
            lastCopied_[copying_->destination] = !result || result->copied;
            lock.unlock();
        }
        if (pending) pending->Finish(result ? *result : ShareCopyResult{copying_->destination, true, {}});

        lock.lock();
        copying_.reset();
        if (keepResults_ && !pending && result && !*left_) results_.push_back(*result);
        if (waiting_.empty()) idle_.notify_all();
    }
    ended_ = true;
    idle_.notify_all();
}
