#include "archive/ArchiveDatabase.h"
#include "archive/CountedReadVfs.h"
#include "archive/DatabaseWay.h"
#include "archive/RecordColumns.h"
#include "archive/SchemaSize.h"
#include "archive/UntrustedDatabase.h"
#include "archive/WriteUnderWay.h"
#include "common/OwnedDescriptor.h"
#include "common/SystemErrorText.h"
#include "common/UntrustedFile.h"
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How long a connection waits for a lock another holds. A writer runs on the window's thread,
// in the cycle: it waits briefly, so that no query holds up a cycle, and a record it could not
// write stays in the sums for the next one. A reader runs off that thread, for a query, and
// waits out the cycle's commit however long a busy disk makes its flushes.
constexpr int WriterBusyMs = 2000;
constexpr int ReaderBusyMs = 30000;

// The column set every station's databases have, so that other stations and older files
// read alike; SQLite reads these type names too.
const char* const CreateTable =
    "CREATE TABLE S_zaznam (ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp LONG, Cas_mereni LONG, "
    "T SINGLE, H SHORT, Tint SHORT);";
// Finding the last record number and the rows of a time range must not read the whole
// table: a year of one-minute records is half a million rows.
const char* const CreateIndexes[] = {
    "CREATE INDEX IF NOT EXISTS S_zaznam_ID_Z ON S_zaznam (ID_Z);",
    "CREATE INDEX IF NOT EXISTS S_zaznam_Cas ON S_zaznam (Cas_Zaznam);",
};

// The file as SQLite's URI name, its path percent-encoded, with the options given.
QString UriFor(const QString& path, const QString& options) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(options);
    return url.toString(QUrl::FullyEncoded);
}

QString UriFor(const QString& path, const char* mode) {
    return UriFor(path, QStringLiteral("mode=%1").arg(QLatin1String(mode)));
}

// A column of the current row as a number, as QVariant::toDouble would read it.
std::optional<double> ColumnNumber(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return double(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    default: break;
    }
    const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
    bool ok = false;
    const double value = QByteArray(text, sqlite3_column_bytes(statement, column)).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}


void Bind(QSqlQuery& query, std::initializer_list<QVariant> values) {
    for (const QVariant& value : values) query.addBindValue(value);
}

// Moves the finished file to its name unless a file of that name exists meanwhile.
bool LinkWithoutReplacing(const QString& from, const QString& to, QString* error) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return true;
    }
    int err = errno;
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV) {
        // Folders without hard links (some network mounts): rename without replacing.
        if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
            return true;
        err = errno;
        if (err == EINVAL || err == ENOSYS) {
            if (!QFileInfo::exists(to) && ::rename(src.constData(), dst.constData()) == 0)
                return true;
            err = QFileInfo::exists(to) ? EEXIST : errno;
        }
    }
    ::unlink(src.constData());
    if (error)
        *error = err == EEXIST
                     ? QStringLiteral("Soubor %1 již existuje.").arg(to)
                     : QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(to, systemerror::Errno(err));
    return false;
}
}  // namespace

ArchiveDatabase::ArchiveDatabase()
    : connectionName_(QStringLiteral("archive-") + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
}

ArchiveDatabase::~ArchiveDatabase() {
    Close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool ArchiveDatabase::Create(const QString& path, QString* error, const QString& within) {
    // A link there would carry the records into a file elsewhere, a pipe or a device would hold
    // the cycle in open().
    if (const QString refused = databaseway::Refusal(within, path); !refused.isEmpty()) {
        if (error) *error = refused;
        return false;
    }
    struct stat standing {};
    if (::lstat(QFile::encodeName(path).constData(), &standing) == 0) {
        if (error) *error = QStringLiteral("Soubor %1 již existuje.").arg(path);
        return false;
    }
    // Built beside its name and moved there finished: a program killed meanwhile leaves no
    // half-made database that every later append would stumble on.
    const QString building = path + QStringLiteral(".new");
    // What a creation cut off by a kill left; its journal would be played into the new file.
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    {
        ArchiveDatabase db;
        QSqlDatabase conn = QSqlDatabase::database(db.connectionName_, false);
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        conn.setDatabaseName(UriFor(building, "rwc"));
        bool ok = conn.open();
        db.open_ = ok;
        db.path_ = building;
        if (!ok) db.lastError_ = systemerror::OfSql(conn.lastError());
        ok = ok && db.Exec(QString::fromLatin1(CreateTable));
        for (const char* index : CreateIndexes) ok = ok && db.Exec(QString::fromLatin1(index));
        if (!ok) {
            if (error) *error = QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(path, db.LastError());
            db.Close();
            QFile::remove(building);
            QFile::remove(building + QStringLiteral("-journal"));
            return false;
        }
        db.Close();
    }
    return LinkWithoutReplacing(building, path, error);
}

bool ArchiveDatabase::Open(const QString& path, Access access, const QString& within) {
    Close();
    path_ = path;
    // Before SQLite opens anything: it opens a journal it finds beside the file to see whether
    // it is hot.
    if (const QString refused = databaseway::Refusal(within, path); !refused.isEmpty()) return Fail(refused);
    struct stat standing {};
    if (::lstat(QFile::encodeName(path).constData(), &standing) != 0) {
        if (errno == ENOENT) return Fail(QStringLiteral("Soubor %1 neexistuje.").arg(path));
        return Fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, systemerror::Errno(errno)));
    }
    if (IsJetFile(path)) return Fail(JetFileMessage(path));
    QSqlDatabase conn = QSqlDatabase::database(connectionName_, false);
    // Readers open the file for writing too (SQLite falls back to reading alone where the
    // file cannot be written): only such a connection can roll back the journal a killed
    // writer left, which a reading-only one would fail on. query_only keeps them readers.
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                               .arg(access == Access::ReadOnly ? ReaderBusyMs : WriterBusyMs));
    conn.setDatabaseName(UriFor(path, "rw"));
    if (!conn.open())
        return Fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, systemerror::OfSql(conn.lastError())));
    open_ = true;
    if (access == Access::ReadOnly) {
        Exec(QStringLiteral("PRAGMA query_only = 1"));
    } else {
        // An emptied journal kept beside the file instead of one made and deleted with
        // every record: as safe, and it spares the folder updates that made an append
        // cost ten times as much.
        Exec(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    }
    return true;
}

bool ArchiveDatabase::OpenServed(const QString& path, const untrusteddb::Watch& watch) {
    Close();
    path_ = path;
    untrusted::UntrustedFile file;
    QString why;
    switch (file.Open(path, &why)) {
    case untrusted::UntrustedFile::Opened::Yes: break;
    case untrusted::UntrustedFile::Opened::Missing: return Fail(QStringLiteral("Soubor %1 neexistuje.").arg(path));
    default: return Fail(QStringLiteral("%1: %2").arg(path, why));
    }
    if (IsJetImage(file.Read(0, 19))) return Fail(JetFileMessage(path));
    countedreads::HeldBytes held;
    if (!untrusteddb::SchemaWithinBound(file, held, &why) || untrusteddb::WriteUnderWay(path, &why))
        return Fail(QStringLiteral("%1: %2").arg(path, why));
    const char* vfs = countedreads::VfsName();
    if (!vfs) return Fail(QStringLiteral("%1: SQLite nemá přístup k souborům").arg(path));
    QSqlDatabase conn = QSqlDatabase::database(connectionName_, false);
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    conn.setDatabaseName(UriFor(path, QStringLiteral("mode=ro&immutable=1&vfs=%1").arg(QLatin1String(vfs))));
    // Every read of the file is counted and its pages looked at from the first on.
    work_ = std::make_unique<untrusteddb::WorkCounter>(watch, file.Size());
    {
        const countedreads::HandedFile handed(file.Descriptor(), &held, work_.get());
        if (!conn.open()) {
            const QString failure = SqlFailure(conn.lastError());
            work_.reset();
            return Fail(QStringLiteral("%1: %2").arg(path, failure));
        }
    }
    open_ = true;
    sqlite3* engine = Engine();
    why = QStringLiteral("SQLite nedalo spojení");
    // Bounded before the file's schema is first read, that is before any statement.
    if (engine && untrusteddb::Bound(engine, &why)) {
        work_->SetOn(engine);
        if (!untrusteddb::RecordTableColumns(engine, *work_, &why).isEmpty()) return true;
    }
    Close();
    return Fail(QStringLiteral("%1: %2").arg(path, why));
}

QString ArchiveDatabase::EngineFailure() const {
    sqlite3* engine = Engine();
    if (work_) return work_->FailureOf(engine);
    return systemerror::Sqlite(sqlite3_extended_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine)));
}

QString ArchiveDatabase::SqlFailure(const QSqlError& error) const {
    if (work_)
        if (const std::optional<QString> why = work_->Ended()) return *why;
    return systemerror::OfSql(error);
}

void ArchiveDatabase::Close() {
    if (!open_) return;
    QSqlDatabase conn = QSqlDatabase::database(connectionName_, false);
    conn.close();
    open_ = false;
    work_.reset();
}

sqlite3* ArchiveDatabase::Engine() const {
    const QVariant handle = QSqlDatabase::database(connectionName_, false).driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

QSqlQuery ArchiveDatabase::NewQuery() const {
    return QSqlQuery(QSqlDatabase::database(connectionName_, false));
}

bool ArchiveDatabase::Exec(const QString& sql, std::initializer_list<QVariant> values) {
    if (!open_) return Fail(QStringLiteral("Databáze není otevřena."));
    QSqlQuery query = NewQuery();
    if (!query.prepare(sql)) return Fail(SqlFailure(query.lastError()));
    Bind(query, values);
    if (!query.exec()) return Fail(SqlFailure(query.lastError()));
    return true;
}

bool ArchiveDatabase::Select(QSqlQuery& query, const QString& sql,
                             std::initializer_list<QVariant> values) {
    if (!open_) return Fail(QStringLiteral("Databáze není otevřena."));
    query.setForwardOnly(true);
    if (!query.prepare(sql)) return Fail(SqlFailure(query.lastError()));
    Bind(query, values);
    if (!query.exec()) return Fail(SqlFailure(query.lastError()));
    return true;
}

bool ArchiveDatabase::ForEachRow(const QString& sql, std::initializer_list<double> values,
                                 const std::function<void(const NumberRow&)>& take) {
    if (!open_) return Fail(QStringLiteral("Databáze není otevřena."));
    sqlite3* engine = Engine();
    if (!engine) return Fail(QStringLiteral("Databáze není otevřena."));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK)
        return Fail(EngineFailure());
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    int position = 0;
    for (double value : values) sqlite3_bind_double(prepared, ++position, value);
    NumberRow row(std::size_t(sqlite3_column_count(prepared)));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (std::size_t c = 0; c < row.size(); ++c) row[c] = ColumnNumber(prepared, int(c));
        take(row);
    }
    if (step != SQLITE_DONE) return Fail(EngineFailure());
    return true;
}

bool ArchiveDatabase::Begin() { return Exec(QStringLiteral("BEGIN IMMEDIATE")); }
bool ArchiveDatabase::Commit() { return Exec(QStringLiteral("COMMIT")); }

void ArchiveDatabase::Rollback() {
    if (!open_) return;
    QSqlQuery query = NewQuery();
    query.exec(QStringLiteral("ROLLBACK"));
}

QStringList ArchiveDatabase::Columns() {
    QStringList names;
    QSqlQuery query = NewQuery();
    if (!Select(query, QStringLiteral("PRAGMA table_info(S_zaznam)"))) return names;
    // Under the station's spelling, whatever letter case the file uses: SQLite reads the
    // statements' names in any case, and a column taken for missing would read as empty.
    while (query.next()) {
        const QString name = query.value(1).toString();
        const QString spelled = recordcolumns::StationSpelling(name);
        names << (spelled.isEmpty() ? name : spelled);
    }
    return names;
}

QString ArchiveDatabase::IntegrityCheck() {
    QSqlQuery query = NewQuery();
    if (!Select(query, QStringLiteral("PRAGMA integrity_check"))) return lastError_;
    return query.next() ? query.value(0).toString() : QStringLiteral("no answer");
}

bool ArchiveDatabase::IsJetFile(const QString& path) {
    // Without waiting and without following: a pipe at the name would hold the opening until
    // somebody writes into it.
    const OwnedDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat standing {};
    if (!file.Valid() || ::fstat(file.Get(), &standing) != 0 || !S_ISREG(standing.st_mode)) return false;
    QByteArray head(19, Qt::Uninitialized);
    return ::pread(file.Get(), head.data(), std::size_t(head.size()), 0) == head.size() && IsJetImage(head);
}

bool ArchiveDatabase::IsJetImage(const QByteArray& bytes) {
    const QByteArray head = bytes.left(19);
    return head.size() == 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

QString ArchiveDatabase::JetFileMessage(const QString& path) {
    return QStringLiteral("Soubor %1 je databáze Access (Jet); program ji nepoužije ani nepřepíše.")
        .arg(path);
}

bool ArchiveDatabase::Fail(const QString& what) {
    lastError_ = what;
    return false;
}
