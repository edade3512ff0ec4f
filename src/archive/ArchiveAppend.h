#pragma once
#include <QString>
#include <cstdint>

class Station;

// Appends the current archive record (station.archive.RecordTime .. RecordH) to the
// database of the probe slot and the record's year, creating folder and database when
// missing, and, when sharing is on, notes the database for the shared folder: the copies
// are made after the cycle by PublishArchiveCopies. Many records at once take
// ArchiveAppendBatch, which this is a batch of one of.
// probeNumber: slot 1..65; an inactive slot gets nothing. checkDuplicate nonzero: skip a
// record whose minute the database already holds (a row stamped hh:nn:00).
// Failures end up in status-bar panel 1 with "NET OFF" shown; the caller goes on. A
// record is written whole or not at all, and nothing stored before is touched.
// The result says whether the row is now in the local database: a caller that keeps sums
// must not drop them when it is not. A failed shared copy is reported but leaves the row
// stored.
enum class AppendResult {
    Stored,     // the row was written
    Duplicate,  // the database already held it; nothing written
    NotStored,  // failed, or the slot is switched off
};
inline bool InDatabase(AppendResult result) { return result != AppendResult::NotStored; }

AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, std::int16_t checkDuplicate);

// Hands the databases changed since the last call to the copying threads, and shows what
// the copies finished meanwhile did: a failed one in panel 1 with "NET OFF"; so too records
// the share took and moved nothing of for the stall limit (ShareCopier::NotAnswering); when
// all went well
// "NET ON", unless mayShowNetOn is false (another copy of the cycle failed). Once sharing is
// off, copies still in flight change no panel.
void PublishArchiveCopies(Station& station, bool mayShowNetOn);
// The same after appends of the cycle or of an operation that runs while it is paused (a
// download, an import): "NET ON" only when the last current-data copy went well too.
void PublishArchiveCopies(Station& station);
// The same, waiting until every copy is made (shut-down, tools, tests); false on time-out.
bool PublishArchiveCopiesNow(Station& station, int timeoutMs);

// Which row already in the database makes the record a duplicate.
enum class DuplicateCheck {
    None,
    SameMinute,  // a row stamped at the record's minute (hh:nn:00)
    SameRecord,  // a row with the same time to the second, count and measuring time: the
                 // same device record read again
};
AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, DuplicateCheck check);

// Shows a failed archive write (or shared copy) in panel 1 and switches "NET OFF" on.
void ShowArchiveWriteError(Station& station, const QString& text);

// When sharing is on, notes the database just written for the next PublishArchiveCopies:
// it goes to the same name under the shared "DATABASE/<year>" folder. Only that year level
// is made: a missing shared "DATABASE" means the share is not there (an unmounted one),
// which shows as a failed copy.
void NoteSharedCopy(Station& station, const QString& dbPath, int year);

// Start-up, sharing on: hands the copier each database of slots 1 to 64 of every year the
// station keeps (the latest year first), to be copied, behind the cycle's own copies, when the
// share lacks it or holds other content (ShareCopier::CatchUp): what an end or a crash kept
// from the share. Returns at once; a cycle's copy of the same database takes the waiting one's
// place. Ahead of them, the names copies cut off by the last run's end left in the share are
// removed, whatever file they were for.
void CatchUpSharedCopies(Station& station);
