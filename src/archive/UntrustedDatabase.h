#pragma once
#include "archive/DatabaseWorkCounter.h"
#include <QString>
#include <QStringList>

struct sqlite3;

// Another station's archive database is outside input: a program this station does not
// control wrote it, and anything may stand under its name. Before it is queried, the
// connection is bounded (no value longer than a record ever holds, no work beyond what the
// largest year needs many times over, nothing attached, no schema code of its own run), its
// schema is checked to hold only what a station writes and its table to be the plain record
// table; whatever else it holds ends in a failure that names the file, never in a query that
// runs for good or fills the memory.
namespace untrusteddb {

// The longest value, row or schema statement taken: a record holds a few numbers.
constexpr int LongestValue = 64 * 1024;

// Bounds a connection, before its schema is first read. False and the reason when a bound
// cannot be set.
bool Bound(sqlite3* engine, QString* why);

// Whether the file's schema holds only what a station writes: the record table "S_zaznam" as a
// table stored in the file and that table's indexes, SQLite's own tables aside. A view, a trigger
// or any other table is refused, and judged from the schema's own rows before any statement
// names anything else: SQLite expands every view a statement reaches while it prepares the
// statement, where no step is counted (thirteen views each naming the one below three times
// take seconds and hundreds of MiB). False and the reason, in words after the file's name.
bool OnlyTheStationsEntries(sqlite3* engine, const WorkCounter& work, QString* why);

// The record table of the file, once its schema is known to hold only what a station writes
// (OnlyTheStationsEntries, asked first): "S_zaznam" as a table whose columns are plain stored
// columns, among them every one a query reads, and none the station does not write. Its columns
// in the file's order under the station's spelling, or empty and the reason.
QStringList RecordTableColumns(sqlite3* engine, const WorkCounter& work, QString* why);

}  // namespace untrusteddb
