#pragma once
#include "archive/CountedReadVfs.h"
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <optional>

class WorkProgress;
struct sqlite3;

// The work a connection to another station's database may do: counted as it goes, and ended
// once the bound of what a station's file needs for the query is reached, a page read holds more
// than a station writes, or nobody waits for the work any more.
namespace untrusteddb {

// Work done on a connection: the virtual machine's steps, the pages its b-trees went to (found in
// the page cache or read), and the bytes read from the file.
struct Work {
    qint64 steps = 0;
    qint64 pageVisits = 0;
    qint64 bytesRead = 0;
};

// The most a station's file may cost for a year's query of records that a station writes at
// most (one a second, its shortest period) within its range: `counted` of them counted through
// the index on their time, then `read` of them (no more than a year's bound) read in their time's
// order. Never more for a longer file: a sparse, padded or growing file has any length, and a
// file of a few pages can be built so that its tree is walked over and over. The bound leaves
// room over what a station's file of such records costs at the page size that costs most (a third
// more steps for a count, twice for a read), and beside the records for the schema's checks and
// the ways down the trees.
Work BoundFor(qint64 counted, qint64 read);

// What the work on one connection is watched by.
struct Watch {
    WorkProgress* progress = nullptr;         // told as the work moves
    const std::atomic<bool>* stop = nullptr;  // set once nobody waits for the work any more
    std::optional<Work> bound;                // the most work; unset: that of the query it serves
    Work* done = nullptr;                     // told the work done so far as it goes
};

// The engine's words for the connection's last failure, in the station's form.
QString EngineError(sqlite3* engine);

// Counts a connection's work against its bound, tells the watch's progress, and ends the
// statement under way once the bound is reached, a page read holds a cell longer than a record of
// the station's columns, or the work is given up: the steps as the engine takes them, every read
// of the file before SQLite sees its bytes. Lives as long as the connection it is set on.
class WorkCounter : public countedreads::ReadGuard {
public:
    // `fileBytes`: the file's length as it was opened; the work is bounded by the records it can
    // hold too, where that is less than the watch's bound.
    WorkCounter(const Watch& watch, qint64 fileBytes);
    // Sets itself on the connection; every statement from then on is counted.
    void SetOn(sqlite3* engine);
    // Why the statement under way failed, in the station's words: the station's own reason when it
    // ended the work (the engine's words then add nothing and are not logged), else the engine's.
    QString FailureOf(sqlite3* engine) const;
    // The station's own reason, when it ended the work.
    std::optional<QString> Ended() const;
    const Work& Done() const { return done_; }
    bool Take(qint64 bytes, qint64 longestCell) override;

private:
    enum class End { No, Bound, LongCell, GivenUp };
    static int Tick(void* self);
    // Whether the work goes on; ends it and says why when not.
    bool GoesOn();
    void Tell();
    Watch watch_;
    Work bound_;
    Work done_;
    sqlite3* engine_ = nullptr;
    End end_ = End::No;
};

}  // namespace untrusteddb
