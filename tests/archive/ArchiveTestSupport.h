#pragma once
#include "archive/ArchiveDatabase.h"
#include "archive/DayCount.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace archivetest {

// One stored row as the tests read it back; empty optionals stand for NULL.
struct Row {
    qint64 id = 0;
    double time = 0;
    std::optional<qint64> count;
    std::optional<qint64> measuringTime;
    std::optional<double> t;
    std::optional<qint64> h;
    std::optional<qint64> tint;
};

inline std::optional<qint64> IntOrNull(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

inline std::vector<Row> ReadRows(const QString& path) {
    std::vector<Row> rows;
    ArchiveDatabase db;
    if (!db.Open(path, ArchiveDatabase::Access::ReadOnly)) return rows;
    QSqlQuery q = db.NewQuery();
    if (!db.Select(q, QStringLiteral("SELECT ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, T, H, Tint "
                                     "FROM S_zaznam ORDER BY rowid")))
        return rows;
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.time = q.value(1).toDouble();
        r.count = IntOrNull(q.value(2));
        r.measuringTime = IntOrNull(q.value(3));
        r.t = q.value(4).isNull() ? std::nullopt : std::optional<double>(q.value(4).toDouble());
        r.h = IntOrNull(q.value(5));
        r.tint = IntOrNull(q.value(6));
        rows.push_back(r);
    }
    return rows;
}

inline QStringList ColumnsOf(const QString& path) {
    ArchiveDatabase db;
    return db.Open(path, ArchiveDatabase::Access::ReadOnly) ? db.Columns() : QStringList();
}

inline QString IntegrityOf(const QString& path) {
    ArchiveDatabase db;
    return db.Open(path, ArchiveDatabase::Access::ReadOnly) ? db.IntegrityCheck() : db.LastError();
}

// A database of the first generation still found at stations: only the first four columns.
inline void WriteFourColumnDb(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    ASSERT_TRUE(db.Exec(QStringLiteral("DROP TABLE S_zaznam")));
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "CREATE TABLE S_zaznam (ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp LONG, Cas_mereni LONG)")));
}

inline QByteArray JetHeaderBytes() {
    QByteArray bytes("\x00\x01\x00\x00", 4);
    bytes += "Standard Jet DB";
    bytes += QByteArray(2048 - bytes.size(), '\x5a');
    return bytes;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A record as a test stores it: its time, Pocet_Imp, Cas_mereni, Tint, T and H.
struct StoredRecord {
    QDateTime time;
    qint64 count = 0;
    qint64 measuring = 600;
    qint64 tint = 10;
    std::optional<double> t;  // empty: NULL
    std::optional<qint64> h;
};

// Appends the records to the database at path, made with its folder when missing.
inline void StoreRecords(const QString& path, const std::vector<StoredRecord>& records) {
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    }
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    ASSERT_TRUE(db.Begin());
    qint64 id = 0;
    for (const StoredRecord& r : records)
        ASSERT_TRUE(db.Exec("INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, Tint, T, H) "
                            "VALUES (?,?,?,?,?,?,?)",
                            {++id, daycount::FromDateTime(r.time), r.count, r.measuring, r.tint,
                             r.t ? QVariant(*r.t) : QVariant(), r.h ? QVariant(*r.h) : QVariant()}));
    ASSERT_TRUE(db.Commit());
}

// Makes a database at path holding `records` one-minute records from `start`, as a station
// writes them in a year (a year is 525,600): made by the engine in one statement.
inline void StoreMinuteRecords(const QString& path, const QDateTime& start, int records) {
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    ASSERT_TRUE(db.Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                        "INSERT INTO S_zaznam SELECT i + 1, ? + i / 1440.0, 12000 + i % 100, 60, 20.5, 40, 60 FROM n",
                        {records, daycount::FromDateTime(start)}))
        << db.LastError().toStdString();
}
// Statements that put entries beside the station's table and its two indexes, `entries` in all:
// more indexes of the record table, as a station may hold, or triggers whose bodies of short
// statements make each `bytes` long, which SQLite keeps at many times their size (written into
// the schema as they stand: the writer need not keep them).
inline QList<QString> EntriesBesideTheStations(int entries, int bytes = 0) {
    QList<QString> statements{QStringLiteral("BEGIN")};
    if (bytes > 0) statements << QStringLiteral("PRAGMA writable_schema = ON");
    for (int e = 3; e < entries; ++e) {
        if (bytes == 0) {
            statements << QStringLiteral("CREATE INDEX Navic%1 ON S_zaznam (Pocet_Imp)").arg(e);
            continue;
        }
        QString trigger = QStringLiteral("CREATE TRIGGER Navic%1 AFTER INSERT ON S_zaznam BEGIN").arg(e);
        while (trigger.size() < bytes - 4) trigger += QStringLiteral(" SELECT 1;");
        statements << QStringLiteral("INSERT INTO sqlite_schema VALUES ('trigger', 'Navic%1', 'S_zaznam', 0, '%2 END')")
                          .arg(e)
                          .arg(trigger);
    }
    return statements << QStringLiteral("COMMIT");
}

// Statements that put `views` views beside the station's table, each naming the view below it
// `times` times: a schema of a few hundred bytes that SQLite expands to `times` to the power of
// `views` selects wherever a statement reaches the top one.
inline QList<QString> ViewsNamingTheOneBelow(int views, int times) {
    QList<QString> statements{QStringLiteral("CREATE VIEW V0 AS SELECT Pocet_Imp AS x FROM S_zaznam")};
    for (int v = 1; v < views; ++v) {
        QStringList columns;
        for (int t = 0; t < times; ++t) columns << QStringLiteral("(SELECT x FROM V%1) AS %2").arg(v - 1).arg(t ? QStringLiteral("x%1").arg(t) : QStringLiteral("x"));
        statements << QStringLiteral("CREATE VIEW V%1 AS SELECT %2").arg(v).arg(columns.join(QStringLiteral(", ")));
    }
    return statements;
}

// Runs the statements on the database at path.
inline void ExecOn(const QString& path, const QList<QString>& statements) {
    ArchiveDatabase db;
    ASSERT_TRUE(db.Open(path, ArchiveDatabase::Access::ReadWrite));
    for (const QString& sql : statements) ASSERT_TRUE(db.Exec(sql)) << db.LastError().toStdString();
}
}  // namespace archivetest
