#include "archive/DatabaseWorkCounter.h"
#include "archive/RecordColumns.h"
#include "common/SystemErrorText.h"
#include "common/WorkProgress.h"
#include <algorithm>
#include <sqlite3.h>

namespace untrusteddb {

namespace {

// Steps between two looks at the bound and the watch. A step walks a few pages at the most (a
// page's cells are refused when longer than a record, so no step follows a chain of them), and
// every read of the file looks at the watch too.
constexpr int StepsPerTick = 1000;

// What a station's file costs for each record of the query, with room over what it takes at the
// page size that costs it most: a record counted through the index on its time takes three steps,
// a twenty-sixth of an index page of 512 bytes and some 20 bytes read; one read takes ten steps,
// the way down the table's tree to it (a fraction of a page while the records lie in their time's
// order, the tree's depth where they do not), and some 60 bytes read.
constexpr qint64 StepsPerCountedRecord = 4;
constexpr qint64 StepsPerReadRecord = 20;
constexpr qint64 CountedRecordsPerPageVisit = 16;
constexpr qint64 PageVisitsPerReadRecord = 4;
constexpr qint64 BytesPerCountedRecord = 32;
constexpr qint64 BytesPerReadRecord = 2 * (recordcolumns::MostRecordBytes + 24);
// Beside the records: the checks of the schema, the ways down the trees, and a scan of a few
// hundred thousand records a query passes over.
constexpr qint64 StepsBesidesTheRecords = 3'000'000;
constexpr qint64 PageVisitsBesidesTheRecords = 50'000;
constexpr qint64 BytesBesidesTheRecords = qint64(64) << 20;

// The fewest bytes a record takes in a file with its index entries: its cell, a few numbers.
constexpr qint64 SmallestRecordBytes = 16;

// The pages the connection's b-trees went to since it was opened, from the page cache or the file.
qint64 PageVisits(sqlite3* engine) {
    qint64 visits = 0;
    for (const int counted : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
        int current = 0, highest = 0;
        if (sqlite3_db_status(engine, counted, &current, &highest, 0) == SQLITE_OK) visits += current;
    }
    return visits;
}

}  // namespace

QString EngineError(sqlite3* engine) {
    return systemerror::Sqlite(sqlite3_extended_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine)));
}

Work BoundFor(qint64 counted, qint64 read) {
    counted = std::max<qint64>(counted, 0);
    read = std::clamp<qint64>(read, 0, counted);
    return {StepsBesidesTheRecords + StepsPerCountedRecord * counted + StepsPerReadRecord * read,
            PageVisitsBesidesTheRecords + counted / CountedRecordsPerPageVisit + PageVisitsPerReadRecord * read,
            BytesBesidesTheRecords + BytesPerCountedRecord * counted + BytesPerReadRecord * read};
}

WorkCounter::WorkCounter(const Watch& watch, qint64 fileBytes) : watch_(watch), bound_(watch.bound.value_or(BoundFor(0, 0))) {
    // Nor more than the records a file of its length holds at the most, should that be less: a
    // file that grows while it is read gets no more than it held when it was opened.
    const qint64 held = std::max<qint64>(fileBytes, 0) / SmallestRecordBytes;
    const Work ofItsLength = BoundFor(held, held);
    bound_ = {std::min(bound_.steps, ofItsLength.steps), std::min(bound_.pageVisits, ofItsLength.pageVisits),
              std::min(bound_.bytesRead, ofItsLength.bytesRead)};
}

void WorkCounter::SetOn(sqlite3* engine) {
    engine_ = engine;
    sqlite3_progress_handler(engine, StepsPerTick, Tick, this);
}

std::optional<QString> WorkCounter::Ended() const {
    switch (end_) {
    case End::Bound: return QStringLiteral("dotaz překročil mez práce");
    case End::LongCell: return QStringLiteral("soubor obsahuje záznam delší, než dovolují sloupce stanice");
    case End::GivenUp: return systemerror::Sqlite(SQLITE_INTERRUPT);
    case End::No: break;
    }
    return std::nullopt;
}

QString WorkCounter::FailureOf(sqlite3* engine) const {
    if (const std::optional<QString> why = Ended()) return *why;
    return EngineError(engine);
}

void WorkCounter::Tell() {
    if (watch_.done) *watch_.done = done_;
    if (watch_.progress) watch_.progress->Moved();
}

bool WorkCounter::GoesOn() {
    if (end_ != End::No) return false;
    if (watch_.stop && watch_.stop->load(std::memory_order_acquire)) {
        end_ = End::GivenUp;
        return false;
    }
    if (done_.steps <= bound_.steps && done_.pageVisits <= bound_.pageVisits && done_.bytesRead <= bound_.bytesRead)
        return true;
    end_ = End::Bound;
    return false;
}

bool WorkCounter::Take(qint64 bytes, qint64 longestCell) {
    done_.bytesRead += bytes;
    if (longestCell > recordcolumns::MostRecordBytes && end_ == End::No) end_ = End::LongCell;
    const bool goesOn = GoesOn();
    // The end is told as the work's last move; the bytes themselves count where they are read.
    if (!goesOn)
        Tell();
    else if (watch_.done)
        *watch_.done = done_;
    return goesOn;
}

int WorkCounter::Tick(void* self) {
    auto* counter = static_cast<WorkCounter*>(self);
    counter->done_.steps += StepsPerTick;
    if (counter->engine_) counter->done_.pageVisits = PageVisits(counter->engine_);
    counter->Tell();
    return counter->GoesOn() ? 0 : 1;
}

}  // namespace untrusteddb
