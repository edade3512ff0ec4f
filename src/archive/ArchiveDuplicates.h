#pragma once
#include <QtGlobal>
#include <optional>

class ArchiveDatabase;

// Whether a database already holds a row that makes a new record a duplicate; nullopt when
// the database could not be asked (its LastError says why).
namespace archiveduplicates {
// A row stamped at the record's minute (hh:nn:00); minute is that moment's day count.
std::optional<bool> HoldsSameMinute(ArchiveDatabase& db, double minute);
// A row with the same time to the second, count and measuring time: the same device
// record read or imported again.
std::optional<bool> HoldsSameRecord(ArchiveDatabase& db, double time, qint64 count, qint32 measuringTime);
}  // namespace archiveduplicates
