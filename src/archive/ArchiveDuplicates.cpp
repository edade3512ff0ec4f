/*
 * Asks S_zaznam whether a row already matches a new record; both checks run a LIMIT 1 select
 * through AnyRow and report only whether a row came back.
 */
#include "archive/ArchiveDuplicates.h"
#include "archive/ArchiveDatabase.h"
#include "archive/DayCount.h"

namespace archiveduplicates {
namespace {
std::optional<bool> AnyRow(ArchiveDatabase& db, const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery found = db.NewQuery();
    // A failed select gives nullopt rather than false.
    if (!db.Select(found, sql, values)) return std::nullopt;
    const bool any = found.next();
    found.finish();
    return any;
}
}  // namespace

std::optional<bool> HoldsSameMinute(ArchiveDatabase& db, double minute) {
    return AnyRow(db, QStringLiteral("SELECT 1 FROM S_zaznam WHERE Cas_Zaznam >= ? AND Cas_Zaznam <= ? LIMIT 1"),
                  {minute - daycount::Tolerance, minute + daycount::Tolerance});
}

std::optional<bool> HoldsSameRecord(ArchiveDatabase& db, double time, qint64 count, qint32 measuringTime) {
    // One second as a day count; the open window of half a second each side matches stamps in the
    // same rounded second.
    const double second = 1.0 / 86400.0;
    return AnyRow(db,
                  QStringLiteral("SELECT 1 FROM S_zaznam WHERE Cas_Zaznam > ? AND Cas_Zaznam < ? "
                                 "AND Pocet_Imp = ? AND Cas_mereni = ? LIMIT 1"),
                  {time - second / 2, time + second / 2, QVariant(count), measuringTime});
}
}  // namespace archiveduplicates
