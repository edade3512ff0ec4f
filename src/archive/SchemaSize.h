#pragma once
#include <QString>

namespace untrusted {
class UntrustedFile;
}

namespace untrusteddb {

// The station's own schema is its record table and two indexes; one far beyond that is not a
// station's archive. SQLite parses every statement of a schema and keeps what it made of them
// before any query can look: a schema of a hundred thousand tables costs a minute of work and
// hundreds of MiB. Its entries are counted here from the file's own pages, a few reads at most.
constexpr int MostSchemaEntries = 64;

// Whether the schema of the SQLite database in `file` has at most MostSchemaEntries entries, from
// the b-tree of its first page (a leaf, or one level of leaves under it). A file whose first page
// is not such a tree is left to SQLite, which refuses it itself. False with the reason, in words
// after the file's name, when the schema is larger.
bool SchemaWithinBound(const untrusted::UntrustedFile& file, QString* why);

}  // namespace untrusteddb
