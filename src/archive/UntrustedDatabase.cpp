#include "archive/UntrustedDatabase.h"
#include "archive/RecordColumns.h"
#include "common/SystemErrorText.h"
#include "common/WorkProgress.h"
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace untrusteddb {

namespace {

// Steps between two looks at the budget and the watch.
constexpr int StepsPerTick = 1000;

QString EngineError(sqlite3* engine) { return systemerror::Sqlite(sqlite3_extended_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine))); }

// The text rows of a statement without parameters; false and the reason when it fails.
bool TextRows(sqlite3* engine, const char* sql, std::vector<QStringList>& rows, QString* why) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(engine, sql, -1, &prepared, nullptr) != SQLITE_OK) {
        *why = EngineError(engine);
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
    *why = EngineError(engine);
    return false;
}

bool IsRecordTable(const QString& name) { return name.compare(QLatin1String("S_zaznam"), Qt::CaseInsensitive) == 0; }

}  // namespace

void StepCounter::SetOn(sqlite3* engine) { sqlite3_progress_handler(engine, StepsPerTick, Tick, this); }

int StepCounter::Tick(void* self) {
    auto* counter = static_cast<StepCounter*>(self);
    const Watch& watch = counter->watch_;
    counter->steps_ += StepsPerTick;
    if (watch.progress) watch.progress->Moved();
    if (watch.stop && watch.stop->load(std::memory_order_acquire)) return 1;
    if (counter->steps_ <= watch.stepBudget) return 0;
    counter->exceeded_ = true;
    return 1;
}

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

QStringList RecordTableColumns(sqlite3* engine, QString* why) {
    std::vector<QStringList> tables;
    // The kind of the table of that name (in any letter case), "view" and "virtual" among them:
    // read from the schema alone.
    if (!TextRows(engine, "SELECT name, type FROM pragma_table_list('S_zaznam') WHERE schema = 'main'", tables, why))
        return {};
    const QStringList* table = nullptr;
    for (const QStringList& row : tables)
        if (row.size() == 2 && IsRecordTable(row[0])) table = &row;
    if (!table) {
        *why = QStringLiteral("tabulka S_zaznam chybí");
        return {};
    }
    if ((*table)[1] != QLatin1String("table")) {
        *why = QStringLiteral("S_zaznam není tabulka");
        return {};
    }
    std::vector<QStringList> rows;
    if (!TextRows(engine, "SELECT name, hidden FROM pragma_table_xinfo('S_zaznam', 'main')", rows, why)) return {};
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
