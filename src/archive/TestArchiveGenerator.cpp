/*
 * Fills the current year's test archives C02 and C01 with rows built from the station's S02.MDB
 * record table. Each pass reads the next source record, works out a time stepping back from the
 * run's start, and appends one row to each archive. Rows go in inside transactions, and the share
 * copier's write locks on both files are held meanwhile. Every hooks.YieldEveryMs the transactions
 * are committed and the locks let go while events run, then both are taken again. Failures travel
 * as RunError and end the run; the rows already written are kept, noted for the shared folder and
 * published.
 */
#include "archive/TestArchiveGenerator.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DatabaseWay.h"
#include "archive/DayCount.h"
#include "common/DateTexts.h"
#include "common/Numbers.h"
#include "common/RunningFlag.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <limits>
#include <memory>
#include <mutex>

namespace {
// The most passes a run makes; it ends sooner at the date bound, when KeepGoing says stop, or when
// the source runs out of records.
constexpr int PassCount = 100000;

struct RunError {
    QString text;
};

// Converts with the given checked conversion and throws a RunError naming the column when the
// value does not fit its type.
template <class T>
T Whole(double value, std::optional<T> (*convert)(double), const char* column) {
    const std::optional<T> whole = convert(value);
    if (!whole) throw RunError{QStringLiteral("Přetečení: hodnota %1 se nevejde do sloupce %2.").arg(value).arg(QLatin1String(column))};
    return *whole;
}

void OpenOrFail(Station& station, ArchiveDatabase& db, const QString& path, ArchiveDatabase::Access access) {
    if (!db.Open(path, access, station.folder.Root())) throw RunError{db.LastError()};
}

// Makes the year folder (only its last level) and the archive when missing.
QString PrepareTarget(Station& station, int number, int year) {
    const QString root = station.folder.Root();
    const QString path = TestArchiveFile(root, number, year);
    const QString folder = archivefiles::YearFolder(root, year);
    // A folder that databaseway refuses stops the run before anything is made.
    if (const QString refused = databaseway::FolderRefusal(root, folder); !refused.isEmpty()) throw RunError{refused};
    // QDir::mkdir makes only the last level, so a missing parent folder fails here with a
    // RunError.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw RunError{QStringLiteral("Složku %1 nelze vytvořit.").arg(folder)};
    // An existing archive is kept and appended to.
    if (!QFileInfo::exists(path)) CreateArchiveDb(station, 0, path);
    // Set on each call, so after both calls it names the C01 archive.
    station.archive.ArchiveDbPath = path;
    return path;
}

// The working values of a run, apart from the station's current record and DataPeriod.
struct Working {
    float value = 0;
    qint32 measuringTime = 600;
    float period = 3.0f;
    float t = 0;
    float h = 0;
};

// Null, or a value that does not convert to a number, gives nullopt.
std::optional<double> FieldNumber(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Running out of source records throws. A record without a positive measuring time leaves `w` as
// it was, so the previous values are written again. Tint is capped at 3.
void ReadStep(QSqlQuery& source, Working& w) {
    if (!source.next()) throw RunError{QStringLiteral("Žádný aktuální záznam.")};
    const std::optional<double> measuring = FieldNumber(source.value(1));
    if (!measuring || !(*measuring > 0)) return;
    const std::optional<double> count = FieldNumber(source.value(0));
    const std::optional<double> tint = FieldNumber(source.value(2));
    if (!count || !tint) throw RunError{QStringLiteral("Neplatné použití hodnoty Null.")};
    w.value = float(*count);
    w.measuringTime = Whole<std::int32_t>(*measuring, numbers::ToInt32, "Cas_mereni");
    w.period = float(*tint);
    if (w.period > 3) w.period = 3.0f;
}

// ID_Z is the pass number, so skipped passes leave gaps in it. The count, Tint and H must fit
// their column types, or a RunError is thrown.
void AppendRow(ArchiveDatabase& db, int id, double time, double count, const Working& w) {
    if (!db.Exec(QStringLiteral("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, Tint, T, H) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id, time, Whole<std::int32_t>(count, numbers::ToInt32, "Pocet_Imp"), w.measuringTime,
                  Whole<std::int16_t>(double(w.period), numbers::ToInt16, "Tint"), double(w.t),
                  Whole<std::int16_t>(double(w.h), numbers::ToInt16, "H")}))
        throw RunError{db.LastError()};
}

// C02 goes first in both helpers; a failure in either throws and leaves the other's state as it
// was.
void CommitBoth(ArchiveDatabase& c02, ArchiveDatabase& c01) {
    if (!c02.Commit()) throw RunError{c02.LastError()};
    if (!c01.Commit()) throw RunError{c01.LastError()};
}
void BeginBoth(ArchiveDatabase& c02, ArchiveDatabase& c01) {
    if (!c02.Begin()) throw RunError{c02.LastError()};
    if (!c01.Begin()) throw RunError{c01.LastError()};
}
}  // namespace

QString TestArchiveFile(const QString& root, int number, int year) {
    // The year is padded to four digits: number 2 and year 2024 give YearFolder + "/C02_2024.MDB".
    const QString yyyy = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    return archivefiles::YearFolder(root, year) + QStringLiteral("/C%1_").arg(number, 2, 10, QLatin1Char('0')) +
           yyyy + QStringLiteral(".MDB");
}

TestArchiveOutcome GenerateTestArchives(Station& station, const TestArchiveHooks& hooks) {
    TestArchiveOutcome outcome;
    ArchiveState& archive = station.archive;
    // A second call during a run changes nothing: it only reports the error and returns.
    if (archive.TestArchiveRunning) {
        outcome.Error = QStringLiteral("Generátor testovacího archivu již běží.");
        station.status.SetPanelText(1, outcome.Error);
        return outcome;
    }
    RunningFlag running(archive.TestArchiveRunning);
    const QDateTime start = station.clock.Now();
    auto c02 = std::make_unique<ArchiveDatabase>();
    auto c01 = std::make_unique<ArchiveDatabase>();
    ArchiveDatabase source;
    bool inTransaction = false;
    const int year = start.date().year();
    QString c02Path, c01Path;
    // No shared copy reads an archive while rows go in; let go while events run.
    std::unique_lock<std::mutex> c02Writing, c01Writing;
    try {
        c02Path = PrepareTarget(station, 2, year);
        c01Path = PrepareTarget(station, 1, year);
        // The locks are taken only after both archives exist, and they stay held while rows go in.
        c02Writing = station.shareCopier.LockForWriting(c02Path);
        c01Writing = station.shareCopier.LockForWriting(c01Path);
        OpenOrFail(station, *c01, c01Path, ArchiveDatabase::Access::ReadWrite);
        OpenOrFail(station, *c02, c02Path, ArchiveDatabase::Access::ReadWrite);
        OpenOrFail(station, source, station.folder.File(QStringLiteral("S02.MDB")), ArchiveDatabase::Access::ReadOnly);
        QSqlQuery rows = source.NewQuery();
        if (!source.Select(rows, QStringLiteral("SELECT Pocet_Imp, Cas_mereni, Tint FROM S_zaznam ORDER BY Cas_Zaznam")))
            throw RunError{source.LastError()};

        Working w;
        w.value = archive.RecordValue;
        w.t = archive.RecordT;
        w.h = archive.RecordH;
        // Times are day counts. Rows stop at the first time on or before the start of 2021.
        const double origin = daycount::FromDateTime(start);
        const double bound = daycount::FromDateTime(QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        BeginBoth(*c02, *c01);
        inTransaction = true;
        for (int i = 1; i <= PassCount; ++i) {
            if (sinceEvents.elapsed() >= hooks.YieldEveryMs) {
                // Both archives are committed before their locks are let go, so a copy made while
                // events run sees whole transactions.
                CommitBoth(*c02, *c01);
                inTransaction = false;
                c01Writing.unlock();
                c02Writing.unlock();
                QCoreApplication::processEvents();
                // Taken back as every append takes it: a copy that began meanwhile learns
                // that rows come, instead of taking half of them.
                c02Writing = station.shareCopier.LockForWriting(c02Path);
                c01Writing = station.shareCopier.LockForWriting(c01Path);
                sinceEvents.restart();
                // A break here leaves no transaction open, so the commit after the loop is
                // skipped.
                if (hooks.KeepGoing && !hooks.KeepGoing()) break;
                BeginBoth(*c02, *c01);
                inTransaction = true;
            }
            // Counts every pass read, skipped passes included.
            outcome.Passes = i;
            ReadStep(rows, w);
            if (w.period == 0) throw RunError{QStringLiteral("Dělení nulou.")};
            // For example, value 10, measuring time 600 and period 3 give 10 / (600 / 3) = 0.05;
            // the row is kept because the rate is below 20 and the time is above 60.
            const double rate = double(w.value) / (double(w.measuringTime) / double(w.period));
            if (rate >= 20 || w.measuringTime <= 60) continue;
            // Pass i lies (i - 1) current measuring times before the start: with 600 s, pass 2 is
            // 600 s earlier and pass 3 is 1200 s earlier.
            const double time = origin - double(i - 1) * double(w.measuringTime) / 86400.0;
            if (time <= bound) break;
            // Guards the int product 10 * measuringTime used in the C01 count below.
            if (std::abs(qint64(w.measuringTime) * 10) > std::numeric_limits<qint32>::max())
                throw RunError{QStringLiteral("Přetečení.")};
            AppendRow(*c02, i, time, double(w.value), w);
            // C01's count is 11 × value − 10 × measuring time / 3: value 10 and time 600 give 110
            // − 2000 = −1890.
            AppendRow(*c01, i, time, 11.0 * double(w.value) - double(10 * w.measuringTime) / 3.0, w);
            ++outcome.RowsWritten;
            station.status.SetPanelText(1, QStringLiteral("Zaznam : %1 cas : ").arg(i) +
                                               datetexts::DateTime(daycount::ToDateTime(time)));
        }
        if (inTransaction) CommitBoth(*c02, *c01);
    } catch (const RunError& error) {
        // Rows written before the error stay in both archives.
        if (inTransaction) {
            // After an error, the open transactions are committed rather than rolled back, and
            // their results are not checked.
            c02->Commit();
            c01->Commit();
        }
        outcome.Error = error.text;
    }
    // Both locks are let go before the copies are noted and published, so the copier can read the
    // files.
    if (c01Writing.owns_lock()) c01Writing.unlock();
    if (c02Writing.owns_lock()) c02Writing.unlock();
    // What the run wrote reaches the shared folder now, not with the next cycle (which copies
    // only a slot it archives, and clients read the archive there); before the error is
    // shown, so that "NET ON" of the copies cannot cover it.
    if (outcome.RowsWritten > 0) {
        // Only archives that received rows are noted; PublishArchiveCopies runs in every case.
        NoteSharedCopy(station, c02Path, year);
        NoteSharedCopy(station, c01Path, year);
    }
    PublishArchiveCopies(station);
    if (!outcome.Error.isEmpty()) {
        station.status.SetPanelText(1, outcome.Error);
        station.status.SetPanelVisible(5, false);
        station.status.SetPanelVisible(6, true);
    }
    return outcome;
}
