#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <map>

class WorkProgress;

// SQLite's own file access with every byte it reads counted: a query of another station's
// database on a slow mount is seen to move while its pages arrive, however long it takes, and
// one that stopped moving is seen to hang. The count goes to the progress the reading thread
// names; a thread that names none is not counted.
namespace countedreads {

// The name of the file access to open a database with (the "vfs" of a URI name); made the
// first time it is asked for. Null when SQLite has no file access to build it on.
const char* VfsName();

// While it lives, the bytes SQLite reads on the calling thread count into `progress`.
class Scope {
public:
    explicit Scope(WorkProgress* progress);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    WorkProgress* previous_;
};

// While it lives, the next main database the calling thread opens through this access is read
// from a copy of `descriptor` (a regular file the station opened and checked itself), never by its
// name: whatever is put under that name meanwhile is not what SQLite reads. The file is taken as
// unchanging and never written, as another station's files are read ("immutable"). The field of
// its header that asks for a page cache is read as unset: the station's default holds for every
// file, whatever the file asks for.
//
// Bytes the station read from the file before and judged (its header, the pages its schema is
// stored in) are given to SQLite in place of what the file holds there by the time SQLite reads
// it: a file rewritten meanwhile is parsed as it was judged.
using HeldBytes = std::map<qint64, QByteArray>;  // by where they lie in the file; none overlap

// What every read of a handed file is told to before SQLite sees its bytes, and may refuse: a
// refused read fails the statement under way, whatever it was doing.
class ReadGuard {
public:
    virtual ~ReadGuard() = default;
    // Whether the read of `bytes` is taken; `longestCell` is the longest payload a cell of the page
    // read says it holds (0 for a read that is no b-tree page, or one of the bytes held).
    virtual bool Take(qint64 bytes, qint64 longestCell) = 0;
};

class HandedFile {
public:
    // `held` lives as long as this; SQLite keeps a copy of it from its opening on. `guard`, when
    // given, lives as long as the connection opened.
    explicit HandedFile(int descriptor, const HeldBytes* held = nullptr, ReadGuard* guard = nullptr);
    ~HandedFile();
    HandedFile(const HandedFile&) = delete;
    HandedFile& operator=(const HandedFile&) = delete;
};

}  // namespace countedreads
