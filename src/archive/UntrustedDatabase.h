#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <optional>

class WorkProgress;
struct sqlite3;

// Another station's archive database is outside input: a program this station does not
// control wrote it, and anything may stand under its name. Before it is queried, the
// connection is bounded (no value longer than a record ever holds, no work beyond what the
// largest year needs many times over, nothing attached, no schema code of its own run), its
// schema is checked to hold only what a station writes and its table to be the plain record
// table; whatever else it holds ends in a failure that names the file, never in a query that
// runs for good or fills the memory.
namespace untrusteddb {

// Far more virtual-machine steps than a query of a year of one-minute records needs, counted
// over everything asked of one connection: a whole year counted and read without an index takes
// about fifteen million; three hundred million take a few seconds. The most any file may cost,
// however large.
constexpr qint64 StepBudget = 300'000'000;
// The longest value, row or schema statement taken: a record holds a few numbers.
constexpr int LongestValue = 64 * 1024;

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

// Bounds a connection, before its schema is first read. False and the reason when a bound
// cannot be set.
bool Bound(sqlite3* engine, QString* why);

// Whether the file's schema holds only what a station writes: the record table "S_zaznam" as a
// table stored in the file and that table's indexes, SQLite's own tables aside. A view, a trigger
// or any other table is refused, and judged from the schema's own rows before any statement
// names anything else: SQLite expands every view a statement reaches while it prepares the
// statement, where no step is counted (thirteen views each naming the one below three times
// take seconds and hundreds of MiB). False and the reason, in words after the file's name.
bool OnlyTheStationsEntries(sqlite3* engine, const WorkCounter& work, QString* why);

// The record table of the file, once its schema is known to hold only what a station writes
// (OnlyTheStationsEntries, asked first): "S_zaznam" as a table whose columns are plain stored
// columns, among them every one a query reads, and none the station does not write. Its columns
// in the file's order under the station's spelling, or empty and the reason.
QStringList RecordTableColumns(sqlite3* engine, const WorkCounter& work, QString* why);

}  // namespace untrusteddb
