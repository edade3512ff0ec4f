#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include "archive/FileCopy.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <optional>

namespace {
// The error that ended an append, for the status bar.
struct AppendError {
    QString text;
};

bool MakeFolder(const QString& path) {
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

QString NumberForMessage(double value) { return numbers::NumberText(value, true); }

std::int32_t FitInt32(double value, const char* column) {
    const std::optional<std::int32_t> whole = numbers::ToInt32(value);
    if (!whole)
        throw AppendError{QStringLiteral("Hodnota %1 se nevejde do sloupce %2.")
                              .arg(NumberForMessage(value), QLatin1String(column))};
    return *whole;
}

std::int16_t FitInt16(double value, const char* column) {
    const std::optional<std::int16_t> whole = numbers::ToInt16(value);
    if (!whole)
        throw AppendError{QStringLiteral("Hodnota %1 se nevejde do sloupce %2.")
                              .arg(NumberForMessage(value), QLatin1String(column))};
    return *whole;
}

// The row as the integer columns take it: rounded halves to even and range-checked here,
// since SQLite would store whatever it is given.
struct RowValues {
    double time;
    std::int32_t count;
    std::int32_t measuringTime;
    std::int16_t period;
    double temperature;
    std::int16_t humidity;
};

RowValues ConvertRecord(const ArchiveState& archive, double dataPeriod) {
    RowValues row{};
    row.time = daycount::FromDateTime(archive.RecordTime);
    row.count = FitInt32(double(archive.RecordValue), "Pocet_Imp");
    row.measuringTime = archive.RecordMeasuringTime;
    row.period = FitInt16(double(float(dataPeriod)), "Tint");
    row.temperature = double(archive.RecordT);
    row.humidity = FitInt16(double(archive.RecordH), "H");
    return row;
}

// What the engine said, with the file it said it of: a full disk or a folder that cannot
// be written must be recognisable in the status bar.
AppendError FileError(const ArchiveDatabase& db) {
    return AppendError{QStringLiteral("Soubor %1: %2").arg(db.Path(), db.LastError())};
}

// Whether the database holds a row that makes the record a duplicate.
bool HoldsDuplicate(ArchiveDatabase& db, const ArchiveState& archive, DuplicateCheck check) {
    QSqlQuery found = db.NewQuery();
    bool asked = false;
    if (check == DuplicateCheck::SameMinute) {
        const double minute = daycount::FromDateTime(daycount::TruncateToMinute(archive.RecordTime));
        asked = db.Select(found,
                          QStringLiteral("SELECT 1 FROM S_zaznam WHERE Cas_Zaznam >= ? AND Cas_Zaznam <= ? LIMIT 1"),
                          {minute - daycount::Tolerance, minute + daycount::Tolerance});
    } else {
        const double time = daycount::FromDateTime(archive.RecordTime);
        const double second = 1.0 / 86400.0;
        const std::optional<std::int32_t> count = numbers::ToInt32(double(archive.RecordValue));
        asked = db.Select(found,
                          QStringLiteral("SELECT 1 FROM S_zaznam WHERE Cas_Zaznam > ? AND Cas_Zaznam < ? "
                                         "AND Pocet_Imp = ? AND Cas_mereni = ? LIMIT 1"),
                          {time - second / 2, time + second / 2, QVariant(qint64(count.value_or(0))),
                           archive.RecordMeasuringTime});
    }
    if (!asked) throw FileError(db);
    const bool duplicate = found.next();
    found.finish();
    return duplicate;
}

// Returns false when the record is a duplicate and nothing was written.
bool WriteRow(Station& station, ArchiveDatabase& db, DuplicateCheck check, double dataPeriod) {
    ArchiveState& archive = station.archive;
    if (!db.Begin()) throw FileError(db);
    try {
        if (check != DuplicateCheck::None && HoldsDuplicate(db, archive, check)) {
            db.Rollback();
            return false;
        }
        qint64 last = 0;
        {
            QSqlQuery max = db.NewQuery();
            if (!db.Select(max, QStringLiteral("SELECT MAX(ID_Z) FROM S_zaznam")))
                throw FileError(db);
            if (max.next() && !max.value(0).isNull()) last = max.value(0).toLongLong();
        }
        if (last >= std::numeric_limits<std::int32_t>::max())
            throw AppendError{QStringLiteral("Číslo záznamu ID_Z přeteklo v souboru %1.").arg(db.Path())};

        if (archive.RecordValue == 0.0f) archive.RecordValue = 1e-6f;
        const RowValues row = ConvertRecord(archive, dataPeriod);
        if (!db.Exec(QStringLiteral("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {QVariant(qint64(last + 1)), row.time, row.count, row.measuringTime,
                      row.temperature, int(row.humidity), int(row.period)}))
            throw FileError(db);
        if (!db.Commit()) throw FileError(db);
    } catch (const AppendError&) {
        db.Rollback();
        throw;
    }
    return true;
}

void ShowAppendError(Station& station, const QString& text) {
    station.status.SetPanelText(1, text);
    station.status.SetPanelText(5, QStringLiteral("NET ON"));
    station.status.SetPanelText(6, QStringLiteral("NET OFF"));
    station.status.SetPanelVisible(5, false);
    station.status.SetPanelVisible(6, true);
}
// The shared copy is the clients' view of the archive; its failure shows as "NET OFF" but
// the row is stored all the same.
void ShareDatabase(Station& station, std::int16_t probeNumber, int year) {
    ArchiveState& archive = station.archive;
    if (!archive.ShareOn()) return;
    const QString shareYear = archive.SharePath + QStringLiteral("/DATABASE/") +
                              QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // Only the year level is made: a missing "DATABASE" means the shared folder is not
    // there (an unmounted share), which must show as a failed copy.
    if (!MakeFolder(shareYear)) {
        ShowAppendError(station, QStringLiteral("Složku %1 nelze vytvořit.").arg(shareYear));
        return;
    }
    // Copied once after the cycle, off its thread: a cycle of many records into large
    // databases would otherwise outlast its period.
    station.shareCopier.Queue(archive.ArchiveDbPath,
                              shareYear + u'/' + archivefiles::DbFileName(probeNumber, year));
}
}  // namespace

AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, std::int16_t checkDuplicate) {
    return AppendArchiveRecord(station, probeNumber,
                               checkDuplicate != 0 ? DuplicateCheck::SameMinute : DuplicateCheck::None);
}

AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, DuplicateCheck check) {
    ArchiveState& archive = station.archive;
    try {
        if (probeNumber < 1 || probeNumber > ProbeTable::SlotCapacity)
            throw AppendError{QStringLiteral("Číslo sondy %1 je mimo rozsah 1 až %2.")
                                  .arg(probeNumber)
                                  .arg(ProbeTable::SlotCapacity)};
        if (!station.probes[probeNumber].Active) return AppendResult::NotStored;
        if (!archive.RecordTime.isValid())
            throw AppendError{QStringLiteral("Záznam sondy %1 nemá platný čas.").arg(probeNumber)};

        const int year = archive.RecordTime.date().year();
        const QString root = station.folder.Root();
        archive.ArchiveDbPath = archivefiles::DbFile(root, probeNumber, year);
        const QString yearFolder = archivefiles::YearFolder(root, year);
        if (!MakeFolder(yearFolder))
            throw AppendError{QStringLiteral("Složku %1 nelze vytvořit.").arg(yearFolder)};
        {
            // No shared copy reads the database while this record goes in.
            const auto writing = station.shareCopier.LockForWriting(archive.ArchiveDbPath);
            if (!QFileInfo::exists(archive.ArchiveDbPath)) CreateArchiveDb(station, 0, archive.ArchiveDbPath);
            ArchiveDatabase db;
            if (!db.Open(archive.ArchiveDbPath, ArchiveDatabase::Access::ReadWrite))
                throw AppendError{db.LastError()};
            if (!WriteRow(station, db, check, station.cycle.DataPeriod))
                return AppendResult::Duplicate;
        }
        ShareDatabase(station, probeNumber, year);
        return AppendResult::Stored;
    } catch (const AppendError& error) {
        ShowAppendError(station, error.text);
        return AppendResult::NotStored;
    }
}

void PublishArchiveCopies(Station& station, bool mayShowNetOn) {
    station.shareCopier.StartBatch();
    const std::vector<ShareCopier::Result> results = station.shareCopier.TakeResults();
    if (results.empty()) return;
    for (const ShareCopier::Result& result : results)
        if (!result.copied) {
            ShowAppendError(station, QStringLiteral("Soubor %1: %2").arg(result.destination, result.error));
            return;
        }
    if (!mayShowNetOn) return;
    station.status.SetPanelText(5, QStringLiteral("NET ON"));
    station.status.SetPanelText(6, QStringLiteral("NET OFF"));
    station.status.SetPanelVisible(5, true);
    station.status.SetPanelVisible(6, false);
}

bool PublishArchiveCopiesNow(Station& station, int timeoutMs) {
    station.shareCopier.StartBatch();
    const bool done = station.shareCopier.WaitIdle(timeoutMs);
    PublishArchiveCopies(station, true);
    return done;
}
