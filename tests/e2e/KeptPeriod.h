#pragma once
// Whether a running station keeps its period whatever holds up a part of it: the cycles its
// DIDU.AKT shows, and the records one of its probes stored meanwhile.
#include "../archive/ArchiveTestSupport.h"
#include "archive/DayCount.h"
#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>

namespace e2e {

// A record's time to the second, as DIDU.AKT shows a cycle's.
inline QDateTime StoredAt(const archivetest::Row& row) {
    const QDateTime t = daycount::ToDateTime(row.time);
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// Whether `t` is a due second of `period`: the seconds of the day a multiple of it.
inline bool DueSecond(const QDateTime& t, int period) {
    return t.time().msecsSinceStartOfDay() / 1000 % period == 0;
}

// How much of the test's processes' own time (rest and processor time, PatientWait) may pass
// between two cycles: a period, the longest the cycle waits for its copies into the share
// (a quarter period, 2 s at most), and the test's own look at DIDU.AKT. A cycle held past that,
// asleep on what hangs or spinning, is overdue; a busy machine, which keeps the station from a
// processor and so makes it miss a due second, counts nothing meanwhile.
constexpr int SeenEveryMs = 100;
inline int CycleDueWithinMs(int period) {
    constexpr int LookedMs = 4 * SeenEveryMs;
    return period * 1000 + std::min(period * 1000 / 4, 2000) + LookedMs;
}

// The stamps of the cycles DIDU.AKT shows until `count` more were seen; false once a cycle is
// overdue (CycleDueWithinMs since the one before, or since the call).
inline bool SeeCycles(const QString& file, int count, QList<QDateTime>& seen, int period) {
    const qsizetype wanted = seen.size() + count;
    while (seen.size() < wanted) {
        const qsizetype before = seen.size();
        const bool next = WaitPatiently(
            [&] {
                if (const auto published = ParsePublished(ReadAll(file)))
                    if (seen.isEmpty() || seen.last() != published->stamp) seen << published->stamp;
                return seen.size() > before;
            },
            CycleDueWithinMs(period), {}, SeenEveryMs);
        if (!next) {
            ADD_FAILURE() << "a cycle overdue after " << (seen.isEmpty() ? QString() : seen.last().toString()).toStdString();
            return false;
        }
    }
    return true;
}

// The station kept its period: its cycles came at due seconds of it (a busy machine may make
// it miss some, which SeeCycles tells from a station held up), and its probe, which records
// every cycle, stored a record for each cycle seen. A cycle is stamped anew by each due second
// that comes while it runs, so its record may carry an earlier due second than DIDU.AKT does,
// never one before the cycle seen before it. Each record measures whole periods, no more than
// the time since the record before (the start-up's cycle and record, stamped when they run,
// are off the grid).
inline void ExpectPeriodKeptAndEveryCycleRecorded(const QList<QDateTime>& cycles, const QString& database,
                                                  int period) {
    for (qsizetype i = 1; i < cycles.size(); ++i) {
        EXPECT_TRUE(DueSecond(cycles[i], period)) << cycles[i].toString().toStdString();
        EXPECT_LT(cycles[i - 1], cycles[i]) << cycles[i].toString().toStdString();
    }
    const std::vector<archivetest::Row> stored = archivetest::ReadRows(database);
    EXPECT_GE(stored.size(), std::size_t(cycles.size()));
    for (std::size_t i = 1; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        const QDateTime at = StoredAt(stored[i]);
        const qint64 measured = stored[i].measuringTime.value_or(-1);
        EXPECT_TRUE(DueSecond(at, period)) << at.toString().toStdString();
        EXPECT_TRUE(measured >= period && measured % period == 0) << measured;
        if (i > 1) EXPECT_LE(measured, StoredAt(stored[i - 1]).secsTo(at));
    }
    QStringList said;  // with a cycle not recorded, to tell a late record from a lost one
    for (const archivetest::Row& r : stored)
        said << StoredAt(r).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" (%1 s)").arg(r.measuringTime.value_or(-1));
    said << QStringLiteral("; cycles seen at");
    for (const QDateTime& c : cycles) said << c.toString(QStringLiteral("HH:mm:ss"));
    for (qsizetype i = 1; i < cycles.size(); ++i) {
        const bool recorded = std::any_of(stored.begin(), stored.end(), [&](const archivetest::Row& r) {
            return StoredAt(r) > cycles[i - 1] && StoredAt(r) <= cycles[i];
        });
        EXPECT_TRUE(recorded) << cycles[i].toString().toStdString() << "; records at " << said.join(u' ').toStdString();
    }
}

}  // namespace e2e
