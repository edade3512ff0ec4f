#include "archive/UntrustedDatabase.h"
#include "archive/RecordColumns.h"
#include "common/SystemErrorText.h"
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace untrusteddb {

namespace {

// The text rows of a statement without parameters; false and the reason when it fails.
bool TextRows(sqlite3* engine, const WorkCounter& work, const char* sql, std::vector<QStringList>& rows, QString* why) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(engine, sql, -1, &prepared, nullptr) != SQLITE_OK) {
        *why = work.FailureOf(engine);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(prepared); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, c)),
                                     sqlite3_column_bytes(prepared, c));
        rows.push_back(std::move(row));
    }
    if (step == SQLITE_DONE) return true;
    *why = work.FailureOf(engine);
    return false;
}

// Names as SQLite tells them apart: ASCII letters in any case, every other character as it is.
bool SameName(const QString& name, const char* other) { return sqlite3_stricmp(name.toUtf8().constData(), other) == 0; }

bool IsRecordTable(const QString& name) { return SameName(name, "S_zaznam"); }

// SQLite's own tables ("sqlite_sequence", "sqlite_stat1" ...): their names are kept for it.
bool IsInternalName(const QString& name) {
    return sqlite3_strnicmp(name.toUtf8().constData(), "sqlite_", 7) == 0;
}

// A table whose rows are stored in the file, not one a module makes up (a virtual table is
// "table" in the schema too): SQLite writes every such entry's statement beginning so.
bool IsStoredTable(const QString& type, const QString& sql) {
    return type == QLatin1String("table") && sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
}

// An entry's name as the failure shows it: another station's file may name it anything.
QString ShownName(const QString& name) {
    constexpr int Longest = 40;
    QString shown = name.left(Longest);
    for (QChar& c : shown)
        if (!c.isPrint()) c = u'?';
    return name.size() > Longest ? shown + QStringLiteral("…") : shown;
}

// What an entry of the schema is called in the failure, as the thing the schema holds.
QString KindWord(const QString& type) {
    if (type == QLatin1String("view")) return QStringLiteral("pohled");
    if (type == QLatin1String("trigger")) return QStringLiteral("spoušť");
    if (type == QLatin1String("table")) return QStringLiteral("tabulku");
    if (type == QLatin1String("index")) return QStringLiteral("index");
    return QStringLiteral("položku");
}

}  // namespace

bool Bound(sqlite3* engine, QString* why) {
    // No function or virtual table the file's schema names runs unless it is harmless, and the
    // file cannot be changed through the connection; nothing else can be attached to it.
    const struct {
        int option;
        int value;
    } configs[] = {{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    for (const auto& config : configs) {
        if (sqlite3_db_config(engine, config.option, config.value, nullptr) != SQLITE_OK) {
            *why = EngineError(engine);
            return false;
        }
    }
    const struct {
        int limit;
        int value;
    } limits[] = {
        {SQLITE_LIMIT_LENGTH, LongestValue},
        {SQLITE_LIMIT_SQL_LENGTH, LongestValue},
        {SQLITE_LIMIT_COLUMN, 100},
        {SQLITE_LIMIT_EXPR_DEPTH, 100},
        {SQLITE_LIMIT_COMPOUND_SELECT, 10},
        {SQLITE_LIMIT_VDBE_OP, 100000},
        {SQLITE_LIMIT_FUNCTION_ARG, 8},
        {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100},
        {SQLITE_LIMIT_VARIABLE_NUMBER, 10},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
        {SQLITE_LIMIT_WORKER_THREADS, 0},
    };
    for (const auto& limit : limits) sqlite3_limit(engine, limit.limit, limit.value);
    return true;
}

bool OnlyTheStationsEntries(sqlite3* engine, const WorkCounter& work, QString* why) {
    // The schema's own table is read as it is stored: naming nothing else, it expands nothing.
    // (Every row's type, name and table are those of its statement: SQLite refuses a schema
    // whose rows say otherwise while it reads it.)
    std::vector<QStringList> entries;
    if (!TextRows(engine, work, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", entries, why)) return false;
    bool recordTable = false;
    for (const QStringList& entry : entries) {
        if (entry.size() != 4 || !IsRecordTable(entry[1])) continue;
        if (!IsStoredTable(entry[0], entry[3])) {
            *why = QStringLiteral("S_zaznam není tabulka");
            return false;
        }
        recordTable = true;
    }
    for (const QStringList& entry : entries) {
        if (entry.size() != 4) continue;
        const QString &type = entry[0], &name = entry[1], &table = entry[2], &sql = entry[3];
        const bool stations = IsRecordTable(name) || (type == QLatin1String("index") && IsRecordTable(table)) ||
                              (IsInternalName(name) && IsStoredTable(type, sql));
        if (stations) continue;
        *why = QStringLiteral("schéma databáze obsahuje cizí %1 %2").arg(KindWord(type), ShownName(name));
        return false;
    }
    if (recordTable) return true;
    *why = QStringLiteral("tabulka S_zaznam chybí");
    return false;
}

QStringList RecordTableColumns(sqlite3* engine, const WorkCounter& work, QString* why) {
    if (!OnlyTheStationsEntries(engine, work, why)) return {};
    std::vector<QStringList> rows;
    if (!TextRows(engine, work, "SELECT name, hidden FROM pragma_table_xinfo('S_zaznam', 'main')", rows, why)) return {};
    QStringList columns;
    for (const QStringList& row : rows) {
        if (row.size() != 2) continue;
        const QString& name = row[0];
        // Hidden (of a virtual table) or computed when read (generated): not a value stored.
        if (row[1] != QLatin1String("0")) {
            *why = QStringLiteral("sloupec %1 tabulky S_zaznam není uložený sloupec").arg(name);
            return {};
        }
        const QString column = recordcolumns::StationSpelling(name);
        if (column.isEmpty()) {
            *why = QStringLiteral("tabulka S_zaznam má cizí sloupec %1").arg(name);
            return {};
        }
        columns << column;
    }
    for (const char* column : recordcolumns::Read) {
        if (!columns.contains(QLatin1String(column))) {
            *why = QStringLiteral("tabulce S_zaznam chybí sloupec %1").arg(QLatin1String(column));
            return {};
        }
    }
    return columns;
}

}  // namespace untrusteddb
