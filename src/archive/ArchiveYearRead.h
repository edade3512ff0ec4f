#pragma once
#include "archive/ArchiveQuery.h"
#include "archive/ArchiveRowValues.h"
#include <QString>
#include <vector>

namespace untrusteddb {
struct Watch;
struct Work;
}

// One year file of one probe as the archive query reads it, away from the window's thread.
enum class YearRead { Rows, None, TooMany };

struct YearJob {
    QString path;  // the file; empty when `error` says why it cannot be named
    QString within;  // the station folder of one of its own files: no link on the way from it
    ArchiveYearRange range;
    QString error;  // the query's failure message: set before the read, the file is not read
    YearRead read = YearRead::None;
    std::vector<StoredRow> rows;
};

// A year holding more records within the range than this is not listed.
constexpr int MaxRowsPerYear = 100000;

// Reads the rows of the job's year within its bounds, after counting them, into the job; what
// went wrong into its error, naming the file. The file is closed again before the rows go into
// the grid, so an append of the cycle in between never waits for this reader. `served`, for
// another station's file: opened as outside input and watched by it (ArchiveDatabase::OpenServed),
// its work bounded by WorkOfAYear of the job's range unless the watch sets a bound of its own, and
// its rows dropped should its writer have begun meanwhile.
void ReadYear(YearJob& job, const untrusteddb::Watch* served = nullptr);

// The most work another station's file may cost for the year's query of `range`: what a station's
// file of the most records a station writes within it costs, never more for a longer file.
untrusteddb::Work WorkOfAYear(const ArchiveYearRange& range);
