#include "archive/ArchiveAppendBatch.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveDuplicates.h"
#include "archive/DatabaseWay.h"
#include "archive/DayCount.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <optional>

namespace {
// The error that ended an append, for the status bar; a database that could not be made
// also has its message box.
struct AppendError {
    QString text;
    QString boxText = {};
};

bool MakeFolder(const QString& path) {
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

// What keeps the records from their database's folder: something in the way, or a year's
// folder that cannot be made (no archive folder at all). Said without an exception: a station
// whose archive cannot be written meets this with every probe's record of every cycle.
QString WayRefusal(const QString& root, const QString& path, int year) {
    if (QString refused = databaseway::Refusal(root, path); !refused.isEmpty()) return refused;
    const QString yearFolder = archivefiles::YearFolder(root, year);
    if (!MakeFolder(yearFolder)) return QStringLiteral("Složku %1 nelze vytvořit.").arg(yearFolder);
    return {};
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

// What the engine said, with the file it said it of: a full disk or a folder that cannot
// be written must be recognisable in the status bar.
AppendError FileError(const ArchiveDatabase& db) {
    return AppendError{QStringLiteral("Soubor %1: %2").arg(db.Path(), db.LastError())};
}

// The highest record number stored; the next rows number on from it.
qint64 LastRecordNumber(ArchiveDatabase& db) {
    QSqlQuery max = db.NewQuery();
    if (!db.Select(max, QStringLiteral("SELECT MAX(ID_Z) FROM S_zaznam"))) throw FileError(db);
    return max.next() && !max.value(0).isNull() ? max.value(0).toLongLong() : 0;
}

}  // namespace

ArchiveAppendBatch::ArchiveAppendBatch(Station& station, DuplicateCheck check)
    : station_(station), check_(check) {}

bool ArchiveAppendBatch::Add(std::int16_t probeNumber) {
    ArchiveState& archive = station_.archive;
    const std::size_t answer = answers_.size();
    answers_.push_back(AppendResult::NotStored);
    try {
        if (probeNumber < 1 || probeNumber > ProbeTable::SlotCapacity)
            throw AppendError{QStringLiteral("Číslo sondy %1 je mimo rozsah 1 až %2.")
                                  .arg(probeNumber)
                                  .arg(ProbeTable::SlotCapacity)};
        if (!station_.probes[probeNumber].Active) return false;
        if (!archive.RecordTime.isValid())
            throw AppendError{QStringLiteral("Záznam sondy %1 nemá platný čas.").arg(probeNumber)};

        const int year = archive.RecordTime.date().year();
        archive.ArchiveDbPath = archivefiles::DbFile(station_.folder.Root(), probeNumber, year);
        if (archive.RecordValue == 0.0f) archive.RecordValue = 1e-6f;
        Row row;
        row.time = daycount::FromDateTime(archive.RecordTime);
        row.minute = daycount::FromDateTime(daycount::TruncateToMinute(archive.RecordTime));
        row.count = FitInt32(double(archive.RecordValue), "Pocet_Imp");
        row.measuringTime = archive.RecordMeasuringTime;
        row.period = FitInt16(double(float(station_.cycle.DataPeriod)), "Tint");
        row.temperature = double(archive.RecordT);
        row.humidity = FitInt16(double(archive.RecordH), "H");

        Database& database = pending_[archive.ArchiveDbPath];
        database.probeNumber = probeNumber;
        database.year = year;
        database.records.push_back(Pending{answer, row});
        return true;
    } catch (const AppendError& error) {
        ShowArchiveWriteError(station_, error.text);
        return false;
    }
}

std::vector<AppendResult> ArchiveAppendBatch::Commit() {
    std::vector<AppendResult> answers = std::move(answers_);
    std::map<QString, Database> pending = std::move(pending_);
    answers_.clear();
    pending_.clear();
    for (const auto& [path, database] : pending) WriteDatabase(path, database, answers);
    return answers;
}

// Whether the database holds a row, stored before or earlier in this transaction, that
// makes the record a duplicate.
bool ArchiveAppendBatch::HoldsDuplicate(ArchiveDatabase& db, const Row& row) const {
    const std::optional<bool> duplicate =
        check_ == DuplicateCheck::SameMinute
            ? archiveduplicates::HoldsSameMinute(db, row.minute)
            : archiveduplicates::HoldsSameRecord(db, row.time, row.count, row.measuringTime);
    if (!duplicate) throw FileError(db);
    return *duplicate;
}

void ArchiveAppendBatch::WriteDatabase(const QString& path, const Database& database,
                                       std::vector<AppendResult>& answers) {
    std::vector<AppendResult> written;
    written.reserve(database.records.size());
    // What stands in the way is told in the status bar with every record refused, never in a
    // box: the records of every cycle would each bring one. The way's folders are looked at
    // here, before the year's is made, and not again where the database is made or opened
    // (the cycle writes every probe's database).
    if (const QString refused = WayRefusal(station_.folder.Root(), path, database.year); !refused.isEmpty()) {
        ShowArchiveWriteError(station_, refused);
        return;
    }
    try {
        // No shared copy reads the database while its records go in.
        const auto writing = station_.shareCopier.LockForWriting(path);
        // The failure's message box waits for the lock to be released: its event loop may
        // run another append to this very file, which would wait for the lock for ever.
        QString notMade;
        if (!QFileInfo::exists(path) && !ArchiveDatabase::Create(path, &notMade))
            throw AppendError{notMade, notMade};
        ArchiveDatabase db;
        if (!db.Open(path, ArchiveDatabase::Access::ReadWrite)) throw AppendError{db.LastError()};
        if (!db.Begin()) throw FileError(db);
        try {
            qint64 last = LastRecordNumber(db);
            for (const Pending& record : database.records) {
                if (check_ != DuplicateCheck::None && HoldsDuplicate(db, record.row)) {
                    written.push_back(AppendResult::Duplicate);
                    continue;
                }
                if (last >= std::numeric_limits<std::int32_t>::max())
                    throw AppendError{QStringLiteral("Číslo záznamu ID_Z přeteklo v souboru %1.").arg(path)};
                const Row& row = record.row;
                if (!db.Exec(QStringLiteral("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {QVariant(++last), row.time, row.count, row.measuringTime, row.temperature,
                              int(row.humidity), int(row.period)}))
                    throw FileError(db);
                written.push_back(AppendResult::Stored);
            }
            if (!db.Commit()) throw FileError(db);
        } catch (const AppendError&) {
            db.Rollback();
            throw;
        }
    } catch (const AppendError& error) {
        // Rolled back: not one of the database's records is in it.
        if (!error.boxText.isEmpty()) ShowArchiveDbNotMade(station_, error.boxText);
        ShowArchiveWriteError(station_, error.text);
        return;
    }
    bool changed = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        answers[database.records[i].answer] = written[i];
        changed = changed || written[i] == AppendResult::Stored;
    }
    // The shared copy is the clients' view of the archive; its failure shows as "NET OFF"
    // but the rows are stored all the same.
    if (changed) NoteSharedCopy(station_, path, database.year);
}
