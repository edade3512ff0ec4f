#pragma once
#include "archive/CopyPiece.h"
#include "archive/ShareCopyPending.h"
#include "archive/ShareFileLocks.h"
#include "common/WorkProgress.h"
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One thread doing the work handed to it for one share, in the order it was first handed over
// (the catch-up's behind the rest), one copy per destination however often it is handed over
// before its turn. It counts what it moves, so that whoever waits judges whether the share
// answers, not how long it takes, and keeps what it learnt of the share's pace (CopyPiece) from
// one copy to the next.
class ShareLane {
public:
    struct Job {
        QString source;
        bool makeFolder = false;  // the destination's folders below the share made where missing
        bool onlyWhenBehind = false;  // a catch-up: skipped when the share holds the file as it is
        std::optional<qint64> handedAtMs;  // a batch's record, first handed over, on the caller's clock
        std::shared_ptr<ShareCopyPending> pending;  // the callers who wait for it
        std::function<ShareCopyResult()> work;      // instead of a copy
    };

    ShareLane(std::shared_ptr<ShareFileLocks> files, QString share, bool keepResults)
        : files_(std::move(files)), share_(std::move(share)), keepResults_(keepResults) {}

    static std::shared_ptr<ShareLane> Started(const std::shared_ptr<ShareFileLocks>& files, const QString& share,
                                              bool keepResults);

    const WorkProgress& Progress() const { return *progress_; }

    // A job still waiting for the destination takes the newer one in, in its place. With
    // `answered` the caller gets the copy to wait for.
    std::shared_ptr<ShareCopyPending> Hand(const QString& destination, Job job, bool answered);

    std::vector<ShareCopyResult> TakeResults();

    std::vector<QString> NotAnswering(qint64 nowMs, qint64 stallLimitMs);

    // For a caller that stopped waiting for its copy of the destination: false when the latest
    // copy of it that finished failed, or the lane holds work and moved nothing for the limit.
    bool Answers(const QString& destination, qint64 nowMs, qint64 stallLimitMs);

    bool WaitIdle(std::chrono::steady_clock::time_point deadline);

    // Asks the thread to end once its jobs are done.
    void End();

    bool WaitEnded(std::chrono::milliseconds time);

    // Joined when it has ended, else left to the process's end (a lane taken back after its
    // share was left was let go then).
    void Release(bool ended);

    // Takes the lane back for its share when its thread has not ended (a job still hangs
    // there): its share is the share again, and no second thread joins the one that hangs.
    // false when the thread has ended, and a new lane must serve the share.
    bool Rejoin();

    // Whether the thread has ended: a left lane then holds nothing.
    bool Ended();

    // The station ends: the pieces its copies write from now on end by `by` (CopyPiece::FinishBy).
    void FinishPiecesBy(std::chrono::steady_clock::time_point by) { piece_.FinishBy(by); }

    // Leave()s the lane; the destination of the copy it cut, if one was under way.
    std::optional<QString> Cut();

    // Drops the jobs not yet begun, answering their callers; the one under way is cut.
    void Leave();

private:
    struct Waiting {
        QString destination;
        Job job;
        std::size_t passedOver = 0;  // of a catch-up: jobs served before it since it came first
    };

    bool StalledWhileHolding(bool holding, std::optional<StallWatch>& watch, qint64 nowMs, qint64 stallLimitMs);
    static std::shared_ptr<ShareCopyPending> TakeIn(Job& waiting, Job newer);
    std::deque<Waiting>::iterator Next();
    std::optional<ShareCopyResult> Serve(const Waiting& next);
    void Run();

    const std::shared_ptr<ShareFileLocks> files_;
    const QString share_;  // the folder it serves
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
    std::vector<ShareCopyResult> results_;
    std::optional<StallWatch> owedWatch_;  // NotAnswering's, while the lane owes records
    std::optional<StallWatch> busyWatch_;  // Answers', while the lane holds work
    std::map<QString, bool> lastCopied_;   // whether the latest answered copy of each destination was made
    bool ending_ = false;
    bool ended_ = false;
    std::thread thread_;
};
