#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
namespace untrusteddb {
struct Watch;
class WorkCounter;
}  // namespace untrusteddb

// The one way into an archive database file (SQLite 3 under the station's ".MDB" names).
// Each instance is a connection of its own, so the query's reading and the cycle's
// appending never share a record set. Statements take their values as bound parameters.
class ArchiveDatabase {
public:
    enum class Access { ReadWrite, ReadOnly };

    ArchiveDatabase();
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase&) = delete;
    ArchiveDatabase& operator=(const ArchiveDatabase&) = delete;

    // The station's own databases are opened and made by their own names only, through real
    // folders: with `within` (the station folder, taken as it stands), a link in place of a
    // folder between it and the file is refused; without, the file's folder is taken as it
    // stands. Anything but a regular file at the database's name or at its journals' names is
    // refused, never opened (DatabaseWay.h); the failure names it.

    // Makes a new database file holding the empty table S_zaznam. Fails, leaving the file
    // as it was, when the file exists. The file appears complete or not at all.
    static bool Create(const QString& path, QString* error, const QString& within = {});

    // Opens an existing file; never creates one. A Jet (Access) file is refused untouched.
    bool Open(const QString& path, Access access, const QString& within = {});
    // Opens another station's database file as it lies, read-only and taken as unchanging: no
    // lock is asked for, no journal beside it is read or rolled back, nothing there is ever
    // written. A file whose writer is under way or was cut off (a journal holding a transaction
    // or a log holding frames beside it) is refused: it may hold rows never committed. The file
    // is outside input: only a regular file is opened, its schema's size is bounded before SQLite
    // reads it (common/UntrustedFile.h, SchemaSize.h), the connection is bounded and the record table
    // checked before any query (UntrustedDatabase.h), and its work is watched by `watch` and bounded
    // by the file's size.
    bool OpenServed(const QString& path, const untrusteddb::Watch& watch);
    void Close();
    bool IsOpen() const { return open_; }
    QString Path() const { return path_; }

    // A statement with its values bound in order; false and LastError on failure.
    bool Exec(const QString& sql, std::initializer_list<QVariant> values = {});
    // A statement that yields rows; the query is positioned before its first row. The
    // query must be gone before the database is closed.
    bool Select(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values = {});
    QSqlQuery NewQuery() const;

    // The values of a row as numbers: nullopt for NULL and for a text that is no number.
    using NumberRow = std::vector<std::optional<double>>;
    // A SELECT whose rows go to `take` one by one, read from the engine without a QVariant
    // per value: a query of a year of records reads half a million rows. False and
    // LastError on failure (rows handed on before it stay handed on).
    bool ForEachRow(const QString& sql, std::initializer_list<double> values,
                    const std::function<void(const NumberRow&)>& take);

    bool Begin();     // takes the write lock at once
    bool Commit();
    void Rollback();  // quietly; after an error

    // The columns of S_zaznam the file holds (older files may lack T, H, Tint), those a
    // station writes under its own spelling.
    QStringList Columns();
    // "ok" from SQLite's integrity check, else its first complaint.
    QString IntegrityCheck();

    QString LastError() const { return lastError_; }

    // True when a regular file at the name (a link not followed) starts like a Jet or ACE
    // (Access) database; whatever else stands there is not opened.
    static bool IsJetFile(const QString& path);
    static bool IsJetImage(const QByteArray& head);
    static QString JetFileMessage(const QString& path);

private:
    bool Fail(const QString& what);
    // What a failed statement says: the station's reason when it ended the work on another
    // station's file (out of its bound, or given up), else the engine's, from SQLite's own result
    // or from Qt's driver.
    QString EngineFailure() const;
    QString SqlFailure(const QSqlError& error) const;
    sqlite3* Engine() const;

    QString connectionName_;
    QString path_;
    bool open_ = false;
    QString lastError_;
    std::unique_ptr<untrusteddb::WorkCounter> work_;  // of another station's file
};
