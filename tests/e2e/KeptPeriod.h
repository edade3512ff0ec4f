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

// The stamps of the cycles DIDU.AKT shows until `count` more were seen; false once the test's
// processes rested a minute without them (PatientWait).
inline bool SeeCycles(const QString& file, int count, QList<QDateTime>& seen) {
    const qsizetype wanted = seen.size() + count;
    return WaitPatiently(
        [&] {
            if (const auto published = ParsePublished(ReadAll(file)))
                if (seen.isEmpty() || seen.last() != published->stamp) seen << published->stamp;
            return seen.size() >= wanted;
        },
        60000, {}, 100);
}

// One cycle every `period` seconds (the start-up's cycle, stamped when it runs, is off the
// grid of due ticks), and in the database one record for every cycle, each measuring one
// period.
inline void ExpectPeriodKeptAndEveryCycleRecorded(const QList<QDateTime>& cycles, const QString& database,
                                                  int period) {
    for (qsizetype i = 2; i < cycles.size(); ++i)
        EXPECT_EQ(cycles[i - 1].secsTo(cycles[i]), period) << "after " << cycles[i - 1].toString().toStdString();
    const std::vector<archivetest::Row> stored = archivetest::ReadRows(database);
    ASSERT_GE(stored.size(), std::size_t(cycles.size()));
    for (std::size_t i = 1; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 1) EXPECT_EQ(StoredAt(stored[i - 1]).secsTo(StoredAt(stored[i])), period);
        EXPECT_EQ(stored[i].measuringTime.value_or(-1), period);
    }
    QStringList storedAt;  // said with a cycle not recorded, to tell a late record from a lost one
    for (const archivetest::Row& r : stored) storedAt << StoredAt(r).toString(QStringLiteral("HH:mm:ss"));
    for (const QDateTime& cycle : cycles) {
        const bool recorded = std::any_of(stored.begin(), stored.end(),
                                          [&](const archivetest::Row& r) { return StoredAt(r) == cycle; });
        EXPECT_TRUE(recorded) << cycle.toString().toStdString() << "; records at " << storedAt.join(u' ').toStdString();
    }
}

}  // namespace e2e
