#pragma once
#include <QString>

namespace untrusteddb {

// Whether a writer of the database at `path` may be under way or was cut off: a rollback
// journal holding a transaction beside it, or a write-ahead log holding frames. The main file
// then may hold pages the journal would undo, or lack those the log holds. What lies there, in
// words after the file's name, into `why`. An emptied journal, as a station's own writes leave
// one after every commit, says nothing.
bool WriteUnderWay(const QString& path, QString* why);

}  // namespace untrusteddb
