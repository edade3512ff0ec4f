#pragma once
#include <QString>
#include <functional>

class Station;

// Fills this year's test archives C02 and C01 ("DATABASE/<yyyy>/C02_<yyyy>.MDB") from the
// archive "S02.MDB" in the station folder: one pass per source row, the rows stamped
// backwards from the start by each pass's measuring time, C02 with the source's value and
// C01 with 11 x value - 10 x measuring time / 3. Rows with a rate of 20 or more, or a
// measuring time of 60 s or less, leave a hole; the run stops before 1 January 2021.
//
// Both archives go to the shared folder's copier when the run ends.
// The run keeps its own connections and working values: the station's DataPeriod and
// current record stay as they are (temperature and humidity are read once at the start).
struct TestArchiveHooks {
    std::function<bool()> KeepGoing;  // false ends the run after the row in hand
    int YieldEveryMs = 50;
};

struct TestArchiveOutcome {
    int Passes = 0;       // passes run
    int RowsWritten = 0;  // rows appended to each archive
    QString Error;        // empty: the run reached its date bound or its last pass
};

QString TestArchiveFile(const QString& root, int number, int year);  // number 1 or 2

// Refuses (with an error) a second run while one is going on. An error is shown in
// status-bar panel 1 with "NET OFF"; a running run shows its pass there.
TestArchiveOutcome GenerateTestArchives(Station& station, const TestArchiveHooks& hooks = {});
