#pragma once
#include <QString>
#include <QStringList>
#include <array>

// A database the station writes can be left by a writer killed mid-transaction (a kill, a
// power cut) with its main file half changed and the pages it held before in a journal beside
// it: only that journal makes the file whole again. A copy of the main file alone is torn for
// good wherever it goes, and a journal copied beside a copy would be played into whatever file
// stands under that name later.
namespace hotjournal {

// Whether the name is one SQLite keeps beside a database for its transactions ("-journal",
// "-wal", "-shm"): never a file of its own to publish.
bool IsJournalName(const QString& path);

// The endings of the names SQLite keeps beside a database for its transactions.
inline constexpr std::array<const char*, 3> JournalSuffixes = {"-journal", "-wal", "-shm"};

// The names SQLite keeps beside the database for its transactions.
QStringList JournalsOf(const QString& database);

// Makes the database whole before its bytes are read for a copy or a mark: what a writer
// killed mid-transaction left in its journal is rolled back (or a write-ahead log played in)
// by SQLite itself, through a read-write connection that reads the schema. Costs a look at
// the journals' sizes when there is nothing to roll back. The caller keeps the station's own
// writers away meanwhile. false, with the reason, when the journal could not be rolled back:
// the main file is then not whole and must not be copied. Anything but a regular file at the
// database's or a journal's name is never opened (a roll-back through a link would write into
// the file it names, a pipe would hold the copy): that too is a false.
bool Settle(const QString& database, QString* error);

// Removes, as names, the journals standing beside a shared copy of a database: one left there
// would be played into the copy that replaces the file. Only a database has them: the copy of
// any other file looks for none (each look is a round trip on a network share).
void RemoveJournalsBeside(const QString& destination);

}  // namespace hotjournal
