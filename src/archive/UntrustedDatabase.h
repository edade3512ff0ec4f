#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>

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
// about fifteen million; three hundred million take a few seconds.
constexpr qint64 StepBudget = 300'000'000;
// The longest value, row or schema statement taken: a record holds a few numbers.
constexpr int LongestValue = 64 * 1024;

// What the work on one connection is watched by.
struct Watch {
    WorkProgress* progress = nullptr;         // told as the work moves
    const std::atomic<bool>* stop = nullptr;  // set once nobody waits for the work any more
    qint64 stepBudget = StepBudget;
};

// Counts a connection's steps against its budget, tells the watch's progress, and ends the
// statement under way once the budget is spent or the work is given up. Lives as long as the
// connection it is set on.
class StepCounter {
public:
    explicit StepCounter(const Watch& watch) : watch_(watch) {}
    // Sets itself on the connection; every statement from then on is counted.
    void SetOn(sqlite3* engine);
    bool Exceeded() const { return exceeded_; }

private:
    static int Tick(void* self);
    Watch watch_;
    qint64 steps_ = 0;
    bool exceeded_ = false;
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
bool OnlyTheStationsEntries(sqlite3* engine, QString* why);

// The record table of the file, once its schema is known to hold only what a station writes
// (OnlyTheStationsEntries, asked first): "S_zaznam" as a table whose columns are plain stored
// columns, among them every one a query reads, and none the station does not write. Its columns
// in the file's order under the station's spelling, or empty and the reason.
QStringList RecordTableColumns(sqlite3* engine, QString* why);

}  // namespace untrusteddb
