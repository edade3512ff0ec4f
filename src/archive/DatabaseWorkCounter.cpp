#include "archive/DatabaseWorkCounter.h"
#include "common/SystemErrorText.h"
#include "common/WorkProgress.h"
#include <algorithm>
#include <sqlite3.h>

namespace untrusteddb {

namespace {

// Steps between two looks at the bound and the watch.
constexpr int StepsPerTick = 1000;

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

Work BoundFor(qint64 bytes, qint64 mostSteps) {
    const qint64 size = std::max<qint64>(bytes, 0);
    return {std::min(mostSteps, StepsBesidesTheRecords + StepsPerByte * size),
            PageVisitsBesidesTheRecords + size / BytesPerPageVisit};
}

void WorkCounter::SetOn(sqlite3* engine) {
    engine_ = engine;
    sqlite3_progress_handler(engine, StepsPerTick, Tick, this);
}

std::optional<QString> WorkCounter::Ended() const {
    switch (end_) {
    case End::Bound: return QStringLiteral("dotaz překročil mez práce");
    case End::GivenUp: return systemerror::Sqlite(SQLITE_INTERRUPT);
    case End::No: break;
    }
    return std::nullopt;
}

QString WorkCounter::FailureOf(sqlite3* engine) const {
    if (const std::optional<QString> why = Ended()) return *why;
    return EngineError(engine);
}

int WorkCounter::Tick(void* self) {
    auto* counter = static_cast<WorkCounter*>(self);
    const Watch& watch = counter->watch_;
    Work& done = counter->done_;
    done.steps += StepsPerTick;
    done.pageVisits = PageVisits(counter->engine_);
    if (watch.done) *watch.done = done;
    if (watch.progress) watch.progress->Moved();
    if (watch.stop && watch.stop->load(std::memory_order_acquire)) {
        counter->end_ = End::GivenUp;
        return 1;
    }
    if (done.steps <= counter->bound_.steps && done.pageVisits <= counter->bound_.pageVisits) return 0;
    counter->end_ = End::Bound;
    return 1;
}

}  // namespace untrusteddb
