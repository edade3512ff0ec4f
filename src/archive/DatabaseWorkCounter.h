#pragma once
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <optional>

class WorkProgress;
struct sqlite3;

// The work a connection to another station's database may do: counted as it goes, and ended
// once the file's bound is reached or nobody waits for it any more.
namespace untrusteddb {

// Far more virtual-machine steps than a query of a year of one-minute records needs, counted
// over everything asked of one connection: a whole year counted and read without an index takes
// about fifteen million; three hundred million take a few seconds. The most any file may cost,
// however large.
constexpr qint64 StepBudget = 300'000'000;
// Below that, a file may cost what a station's file of its size costs at the most, many times
// over, and no more: a file of a few pages can be built so that a scan of its table walks its
// pages hundreds of millions of times (interior cells that all point at one page below), or walks
// one chain of long values over and over. A station's file counted and read whole takes about a
// step per byte (its smallest records, without its index) and a page visit per twenty bytes (with
// its index, where the records lie out of their time's order); the bound is several times both,
// with room for the checks of the schema.
constexpr qint64 StepsPerByte = 8;
constexpr qint64 StepsBesidesTheRecords = 1'000'000;
constexpr qint64 BytesPerPageVisit = 2;
constexpr qint64 PageVisitsBesidesTheRecords = 10'000;

// Work done on a connection: the virtual machine's steps, and the pages its b-trees went to
// (found in the page cache or read), which a step may take many of (a long value's chain).
struct Work {
    qint64 steps = 0;
    qint64 pageVisits = 0;
};

// The engine's words for the connection's last failure, in the station's form.
QString EngineError(sqlite3* engine);

// The most work a file of `bytes` may cost, steps at most `mostSteps`.
Work BoundFor(qint64 bytes, qint64 mostSteps = StepBudget);

// What the work on one connection is watched by.
struct Watch {
    WorkProgress* progress = nullptr;         // told as the work moves
    const std::atomic<bool>* stop = nullptr;  // set once nobody waits for the work any more
    qint64 stepBudget = StepBudget;           // the most steps, whatever the file's size
    Work* done = nullptr;                     // told the work done so far as it goes
};

// Counts a connection's work against the bound of its file's size, tells the watch's progress,
// and ends the statement under way once the bound is reached or the work is given up. Lives as
// long as the connection it is set on.
class WorkCounter {
public:
    WorkCounter(const Watch& watch, qint64 fileBytes) : watch_(watch), bound_(BoundFor(fileBytes, watch.stepBudget)) {}
    // Sets itself on the connection; every statement from then on is counted.
    void SetOn(sqlite3* engine);
    // Why the statement under way failed, in the station's words: the station's own reason when it
    // ended the work (the engine's words then add nothing and are not logged), else the engine's.
    QString FailureOf(sqlite3* engine) const;
    // The station's own reason, when it ended the work.
    std::optional<QString> Ended() const;
    const Work& Done() const { return done_; }

private:
    enum class End { No, Bound, GivenUp };
    static int Tick(void* self);
    Watch watch_;
    Work bound_;
    Work done_;
    sqlite3* engine_ = nullptr;
    End end_ = End::No;
};

}  // namespace untrusteddb
