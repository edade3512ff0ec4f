#include "archive/QN2000Import.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DatabaseWay.h"
#include "archive/ArchiveDuplicates.h"
#include "archive/DayCount.h"
#include "archive/QN2000File.h"
#include "common/CzechCount.h"
#include "common/Numbers.h"
#include "common/RunningFlag.h"
#include "common/SystemErrorText.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace {
constexpr double MaxValue = 1e9;

QString TwoDigits(int n) {
    return (n < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1").arg(std::abs(n), 2, 10, QLatin1Char('0'));
}

// The logger's files by their names in capitals: the folder and the names may come in any
// letter case from the logger's card.
QHash<QString, QString> LoggerFiles(const QString& root) {
    QHash<QString, QString> files;
    const QString folder = QN2000DataFolder(root);
    if (folder.isEmpty()) return files;
    const QDir data(folder);
    for (const QString& file : data.entryList(QDir::Files)) files.insert(file.toUpper(), data.filePath(file));
    return files;
}

struct FileTarget {
    int slot = 0;
    int year = 0;
    int channel = 0;
    QString file;
    QString db;
};

class Importer {
public:
    Importer(Station& station, const QN2000ImportHooks& hooks) : station_(station), hooks_(hooks) {
        sinceEvents_.start();
    }

    bool Stopped() const { return hooks_.KeepGoing && !hooks_.KeepGoing(); }

    // The rows a file adds reach the shared folder when the run ends: client stations read
    // the archive there, and no later cycle copies a past year's database.
    void ImportFile(const FileTarget& t) {
        const qint64 storedBefore = report.RowsWritten;
        StoreFile(t);
        if (report.RowsWritten > storedBefore)
            NoteSharedCopy(station_, archivefiles::DbFile(station_.folder.Root(), t.slot, t.year), t.year);
    }

    QN2000ImportReport report;

private:
    void StoreFile(const FileTarget& t) {
        if (!MakeYear(t.year)) return;
        const QString dbPath = archivefiles::DbFile(station_.folder.Root(), t.slot, t.year);
        station_.status.SetPanelText(1, QStringLiteral("Transport dat z ") + t.file + QStringLiteral(" do ") + dbPath);
        if (!QFileInfo::exists(dbPath)) {
            report.Problems << QStringLiteral("Soubor %1 nebyl přenesen: databáze %2 neexistuje.").arg(t.file, dbPath);
            return;
        }
        QFile in(t.file);
        if (!in.open(QIODevice::ReadOnly)) {
            report.Problems << QStringLiteral("Soubor %1 nelze číst: %2").arg(t.file, systemerror::OfFile(in));
            return;
        }
        const QN2000File data = DecodeQN2000File(in.readAll());
        in.close();
        // No shared copy reads the database while rows go in.
        std::unique_lock<std::mutex> writing = station_.shareCopier.LockForWriting(dbPath);
        ArchiveDatabase db;
        if (!db.Open(dbPath, ArchiveDatabase::Access::ReadWrite, station_.folder.Root()) || !db.Begin()) {
            report.Problems << QStringLiteral("Soubor %1 nebyl přenesen: %2").arg(t.file, db.LastError());
            return;
        }
        ++report.FilesRead;
        if (data.Short())
            report.Problems << QStringLiteral("Soubor %1 obsahuje jen %2 z %3.")
                                   .arg(t.file)
                                   .arg(data.Records.size())
                                   .arg(czech::Counted(data.Count, czech::OfRecords));
        if (data.Count <= 0) {
            Commit(db);
            return;
        }
        if (hooks_.FileStarted) hooks_.FileStarted(data.Count);
        qint32 rowNumber = 0;
        for (std::size_t r = 0; r < data.Records.size(); ++r) {
            const QN2000Record& rec = data.Records[r];
            if (rec.Day > 0 && rec.Month > 0) {
                if (!WriteRecord(db, rec, t, rowNumber)) {
                    // The rows since the last commit go; those before stay, and a run
                    // after the cause is mended adds the rest without doubling them.
                    report.Problems << QStringLiteral("Soubor %1: %2").arg(t.file, db.LastError());
                    db.Rollback();
                    uncommitted_ = 0;
                    return;
                }
                if (hooks_.RecordDone) hooks_.RecordDone(int(r + 1));
            }
            if (!Yield(db, writing)) {
                report.Problems << QStringLiteral("Soubor %1: %2").arg(t.file, db.LastError());
                uncommitted_ = 0;
                return;
            }
            if (Stopped()) break;
        }
        if (!Commit(db)) {
            report.Problems << QStringLiteral("Soubor %1: %2").arg(t.file, db.LastError());
            uncommitted_ = 0;
        }
    }

    // Rows count as stored once they are committed.
    bool Commit(ArchiveDatabase& db) {
        if (!db.Commit()) return false;
        report.RowsWritten += uncommitted_;
        uncommitted_ = 0;
        return true;
    }

    // A year that has no folder yet gets it with the databases of all 64 slots.
    bool MakeYear(int year) {
        const QString folder = archivefiles::YearFolder(station_.folder.Root(), year);
        // Nothing is made through a link in place of DATABASE or of the year's folder.
        if (const QString refused = databaseway::FolderRefusal(station_.folder.Root(), folder); !refused.isEmpty()) {
            report.Problems << refused;
            return false;
        }
        if (QFileInfo(folder).isDir()) return true;
        if (!QDir().mkpath(folder)) {
            report.Problems << QStringLiteral("Složku %1 nelze vytvořit.").arg(folder);
            return false;
        }
        for (int k = 1; k <= 64; ++k)
            CreateArchiveDb(station_, 0, archivefiles::DbFile(station_.folder.Root(), k, year));
        return true;
    }

    // False only when the database refused the row.
    bool WriteRecord(ArchiveDatabase& db, const QN2000Record& rec, const FileTarget& t, qint32& rowNumber) {
        const QDate date(t.year, rec.Month, rec.Day);
        const QTime time(rec.Hour, rec.Minute, rec.Second);
        if (!date.isValid() || !time.isValid()) {
            ++report.InvalidDates;
            return true;
        }
        // The product in 32 bits: a measuring time above 10922 units is still its own.
        const qint32 measuringTime = 3 * qint32(rec.MeasuringTime3);
        if (measuringTime == 0) return true;
        double value = rec.ChannelValue(t.channel);
        if (std::isnan(value) || numbers::RoundHalfEven(value) < double(std::numeric_limits<qint32>::min())) {
            ++report.InvalidValues;
            return true;
        }
        if (value > MaxValue) value = MaxValue;
        if (value == 0) value = 1e-6;
        const qint64 count = qint64(numbers::RoundHalfEven(value));
        const double when = daycount::FromDateTime(QDateTime(date, time));
        // Numbered as in a run that stores the whole file, skipped rows included.
        ++rowNumber;
        // A record an earlier run stored (one cut short by a full disk, or run twice).
        const std::optional<bool> stored = archiveduplicates::HoldsSameRecord(db, when, count, measuringTime);
        if (!stored) return false;
        if (*stored) {
            ++report.RowsSkipped;
            return true;
        }
        if (!db.Exec(QStringLiteral("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H) "
                                    "VALUES (?, ?, ?, ?, 0, 0)"),
                     {rowNumber, when, count, measuringTime}))
            return false;
        ++uncommitted_;
        return true;
    }

    // Lets the window and the timer run now and then; the rows so far are committed first
    // and the file let go, so a cycle appending to the same file meanwhile is not held up.
    bool Yield(ArchiveDatabase& db, std::unique_lock<std::mutex>& writing) {
        if (sinceEvents_.elapsed() < hooks_.YieldEveryMs) return true;
        if (!Commit(db)) return false;
        writing.unlock();
        QCoreApplication::processEvents();
        writing.lock();
        sinceEvents_.restart();
        return db.Begin();
    }

    Station& station_;
    const QN2000ImportHooks& hooks_;
    QElapsedTimer sinceEvents_;
    qint64 uncommitted_ = 0;  // rows written since the last commit
};
}  // namespace

QString QN2000ImportReport::Message() const {
    if (AlreadyRunning) return QStringLiteral("Transport dat z QN2000 již běží.");
    QString text = QStringLiteral("Trasport dat z archivu QN2000 dokončen .");
    text += QStringLiteral("\nUloženo záznamů: %1").arg(RowsWritten);
    text += QStringLiteral("\nVynecháno již uložených záznamů: %1").arg(RowsSkipped);
    if (InvalidDates > 0) text += QStringLiteral("\nVynecháno záznamů bez platného data: %1").arg(InvalidDates);
    if (InvalidValues > 0) text += QStringLiteral("\nVynecháno záznamů s neplatnou hodnotou: %1").arg(InvalidValues);
    for (const QString& problem : Problems) text += u'\n' + problem;
    return text;
}

QString QN2000DataFolder(const QString& root) {
    const QDir rootDir(root);
    for (const QString& name : rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.toUpper() == QLatin1String("DATA")) return rootDir.filePath(name);
    return {};
}

QString QN2000ListLine(const Station& station, int slot) {
    const ProbeRecord& p = station.probes[slot];
    return p.Type + u' ' + p.Configuration + u' ' + p.Name;
}

int QN2000Channel(const QString& configuration) {
    const double channel = numbers::RoundHalfEven(numbers::LeadingNumber(QStringView(configuration).mid(7, 2)));
    return channel >= -32768 && channel <= 32767 ? int(channel) : 0;
}

QN2000ImportReport ImportQN2000Data(Station& station, const QN2000ImportHooks& hooks) {
    // The run lets events in between its records; a second run started from them would
    // store every record the first has not reached yet twice over.
    if (station.archive.ImportRunning) {
        QN2000ImportReport refused;
        refused.AlreadyRunning = true;
        station.status.SetPanelText(1, refused.Message());
        return refused;
    }
    RunningFlag running(station.archive.ImportRunning);
    Importer importer(station, hooks);
    const QString root = station.folder.Root();
    const QHash<QString, QString> files = LoggerFiles(root);
    const int thisYear = station.clock.Now().date().year();
    for (int p = 1; p <= station.probes.ProbeSlotCount && !importer.Stopped(); ++p) {
        const ProbeRecord& probe = station.probes[p];
        if (probe.Type != QLatin1String("VASK") && probe.Type != QLatin1String("ZI16")) continue;
        for (int y = 2000; y <= thisYear && !importer.Stopped(); ++y) {
            for (int m = 1; m <= 12 && !importer.Stopped(); ++m) {
                const QString stem = TwoDigits(probe.Address) + TwoDigits(m) + TwoDigits(y % 100);
                const auto found = files.constFind(stem + QStringLiteral(".DAT"));
                if (found == files.constEnd()) continue;
                importer.ImportFile({p, y, QN2000Channel(probe.Configuration), found.value(), {}});
            }
        }
    }
    PublishArchiveCopies(station);
    return importer.report;
}
