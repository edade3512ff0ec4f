#include "archive/ArchiveYearRead.h"
#include "archive/ArchiveDatabase.h"
#include "archive/DayCount.h"
#include "archive/UntrustedDatabase.h"
#include "archive/WriteUnderWay.h"
#include "archive/DatabaseWorkCounter.h"
#include <algorithm>
#include <optional>

namespace {

struct YearFailure {
    QString text;
};

YearFailure FailureNaming(const QString& path, const QString& why) { return {QStringLiteral("%1: %2").arg(path, why)}; }

YearRead ReadRows(ArchiveDatabase& db, const QString& path, const ArchiveYearRange& range, std::vector<StoredRow>& rows) {
    const QStringList columns = db.Columns();
    if (columns.isEmpty())
        throw FailureNaming(path, db.LastError().isEmpty() ? QStringLiteral("tabulka S_zaznam chybí") : db.LastError());
    const double lower = daycount::FromDateTime(range.Lower) - daycount::Tolerance;
    const double upper = daycount::FromDateTime(range.Upper) + daycount::Tolerance;
    const QString where = QStringLiteral(" FROM S_zaznam WHERE Cas_Zaznam >= ? AND Cas_Zaznam <= ?");
    qint64 count = 0;
    const bool counted = db.ForEachRow(QStringLiteral("SELECT COUNT(*)") + where, {lower, upper},
                                       [&](const ArchiveDatabase::NumberRow& v) { count = qint64(v[0].value_or(0)); });
    if (!counted) throw FailureNaming(path, db.LastError());
    if (count == 0) return YearRead::None;
    if (count > MaxRowsPerYear) return YearRead::TooMany;

    // Files of earlier years may lack the later columns; they read as empty.
    auto column = [&](const char* name) {
        return columns.contains(QLatin1String(name)) ? QLatin1String(name) : QLatin1String("NULL");
    };
    const QString sql = QStringLiteral("SELECT Cas_Zaznam, Pocet_Imp, Cas_mereni, %1, %2, %3")
                            .arg(column("T"), column("H"), column("Tint")) +
                        where + QStringLiteral(" ORDER BY Cas_Zaznam");
    rows.reserve(std::size_t(count));
    // The integer columns as a station's engine holds them (32 bits at most). A file copied
    // from another station may hold anything there; a value no such column can hold reads as
    // empty instead of being cast out of range.
    auto whole = [](const std::optional<double>& d) -> std::optional<qint64> {
        if (!d || !(*d >= -2147483648.0 && *d <= 2147483647.0)) return std::nullopt;
        return qint64(*d);
    };
    const bool read = db.ForEachRow(sql, {lower, upper}, [&](const ArchiveDatabase::NumberRow& v) {
        // More rows than were counted: not a file that stands still.
        if (rows.size() >= std::size_t(count)) return;
        StoredRow row;
        row.Time = v[0];
        row.Count = v[1];
        row.MeasuringTime = whole(v[2]);
        row.T = v[3];
        row.H = whole(v[4]);
        row.Tint = v[5];
        rows.push_back(row);
    });
    if (!read) throw FailureNaming(path, db.LastError());
    return YearRead::Rows;
}

// The most records a station writes into one probe's file within the range: one a second, at its
// shortest period, the seconds at both ends included.
qint64 MostRecordsWithin(const ArchiveYearRange& range) {
    if (!range.Lower.isValid() || !range.Upper.isValid()) return 0;
    return std::max<qint64>(range.Lower.secsTo(range.Upper) + 1, 0);
}

}  // namespace

untrusteddb::Work WorkOfAYear(const ArchiveYearRange& range) {
    const qint64 records = MostRecordsWithin(range);
    return untrusteddb::BoundFor(records, std::min<qint64>(records, MaxRowsPerYear));
}

void ReadYear(YearJob& job, const untrusteddb::Watch* served) {
    job.rows.clear();
    try {
        ArchiveDatabase db;
        // Another station's file may cost what a station's file of the most records it writes in
        // the range costs, whatever its length.
        std::optional<untrusteddb::Watch> watch;
        if (served) {
            watch = *served;
            if (!watch->bound) watch->bound = WorkOfAYear(job.range);
        }
        const bool opened = watch ? db.OpenServed(job.path, *watch) : db.Open(job.path, ArchiveDatabase::Access::ReadOnly, job.within);
        if (!opened) throw YearFailure{db.LastError()};
        job.read = ReadRows(db, job.path, job.range, job.rows);
        // Another station's writer that began while its file was read may have put pages of a
        // transaction it has not committed into what was read.
        if (QString why; served && untrusteddb::WriteUnderWay(job.path, &why)) throw FailureNaming(job.path, why);
    } catch (const YearFailure& failure) {
        job.rows.clear();
        job.error = failure.text;
    }
}
