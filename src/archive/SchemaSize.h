#pragma once
#include "archive/CountedReadVfs.h"
#include <QString>

namespace untrusted {
class UntrustedFile;
}

namespace untrusteddb {

// The station's own schema is its record table and two indexes, a few hundred bytes; one far
// beyond that is not a station's archive. SQLite parses every statement of a schema and keeps
// what it made of them before any query can look: a hundred thousand tables cost a minute of work
// and hundreds of MiB, and so do sixty triggers of 64 KiB each, as a trigger of many short
// statements is kept at about seventy times its size. Both the entries and their bytes are
// counted here from the file's own pages, a few reads at most.
constexpr int MostSchemaEntries = 64;
constexpr int MostSchemaBytes = 16 * 1024;  // of all entries together, as stored

// Whether the schema of the SQLite database in `file` is within MostSchemaEntries entries and
// MostSchemaBytes, from the b-tree it is stored in. The file's header and every page of that tree
// read for it go into `held`, to be given to SQLite in place of what the file holds there when
// SQLite reads it (CountedReadVfs.h): the schema SQLite parses is the one judged here, however
// the file is rewritten meanwhile. A file that is no database SQLite reads is left to SQLite,
// which refuses it from those same bytes. False with the reason, in words after the file's name,
// when the schema is larger or its tree broken.
bool SchemaWithinBound(const untrusted::UntrustedFile& file, countedreads::HeldBytes& held, QString* why);

}  // namespace untrusteddb
