#pragma once
#include "archive/ArchiveAppend.h"
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class Station;
class ArchiveDatabase;

// Many records appended to the probes' databases at once: each database (probe and year)
// is opened once and takes all its records in one transaction, so a download of thousands
// of device records costs one synced commit per database instead of one per record.
//
// Add takes the current archive record (station.archive.RecordTime .. RecordH) and the
// data period as they are now; nothing is written before Commit. Each database's records
// go in whole or not at all: a failure rolls that database back, is shown in panel 1 with
// "NET OFF", and every record meant for it is answered NotStored. Records are checked for
// duplicates against the rows already stored and the ones written before them in the
// batch, as single appends would be. A database that changed is noted once for the shared
// copy.
class ArchiveAppendBatch {
public:
    ArchiveAppendBatch(Station& station, DuplicateCheck check);
    ArchiveAppendBatch(const ArchiveAppendBatch&) = delete;
    ArchiveAppendBatch& operator=(const ArchiveAppendBatch&) = delete;

    // Takes the current record for the slot. A slot outside the table, a record without a
    // valid time or a value that does not fit its column is refused here (shown in panel 1);
    // an inactive slot is refused quietly. Either way its answer is NotStored, and Add
    // returns false: no later Commit can store that record.
    bool Add(std::int16_t probeNumber);
    // Writes what was added since the last Commit; one answer per Add, in the order added.
    std::vector<AppendResult> Commit();

    // Nothing added since the last Commit.
    bool Empty() const { return answers_.empty(); }

private:
    // The row as the integer columns take it: rounded halves to even and range-checked
    // before anything is written, since SQLite would store whatever it is given.
    struct Row {
        double time = 0;
        double minute = 0;  // the record's minute (hh:nn:00), for the duplicate check
        std::int32_t count = 0;
        std::int32_t measuringTime = 0;
        std::int16_t period = 0;
        double temperature = 0;
        std::int16_t humidity = 0;
    };
    struct Pending {
        std::size_t answer;  // its place among the answers
        Row row;
    };
    struct Database {
        std::int16_t probeNumber = 0;
        int year = 0;
        std::vector<Pending> records;
    };

    bool HoldsDuplicate(ArchiveDatabase& db, const Row& row) const;
    void WriteDatabase(const QString& path, const Database& database, std::vector<AppendResult>& answers);

    Station& station_;
    DuplicateCheck check_;
    std::vector<AppendResult> answers_;
    std::map<QString, Database> pending_;  // by database file
};
