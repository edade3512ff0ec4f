#pragma once
#include <QString>
#include <exception>

class QFileDevice;
class QSqlError;

// What the C library and SQLite say of a failure, in the station's words for the screen. Their
// own English words never reach the screen; where they hold more than the number says (SQLite's
// message names the table or the statement), they go to the standard error, the station's log.
namespace systemerror {

// An errno value: "na disku není volné místo"; an unknown one as a sentence with its number.
QString Errno(int error);

// A SQLite result code, primary or extended: "soubor není databáze".
QString Sqlite(int resultCode);
// The same; the engine's own words are kept in the log where they say more than the code (a
// table's or a statement's name, an extended code's number).
QString Sqlite(int resultCode, const QString& engineWords);

// A failed operation of a Qt file: Qt keeps only the C library's text of the error, which is
// matched back to its number.
QString OfFile(const QFileDevice& file);

// A text of Qt's that ends in the C library's text of an error ("execve: No such file or
// directory"); what it does not hold is said as a failure of the system, and kept in the log.
QString OfSystemText(const QString& english);

// A failure of the SQLite driver of Qt SQL, by the result code it carries.
QString OfSql(const QSqlError& error);

// What a catch-all caught: a StationError's own text; a library's failure (memory, a thread
// the system refused, an index out of range) in the station's words, its English in the log.
QString OfException(const std::exception& caught);

}  // namespace systemerror
