/*
 * A SQLite VFS that wraps the process's default VFS, registered once under its own name. Each read
 * passes through to the file below and is counted into the WorkProgress that a Scope set on the
 * calling thread. A HandedFile set on a thread makes the next main-database open on that thread
 * read from a duplicate of the handed descriptor instead of the named file. The duplicate is read
 * with pread, any held bytes are laid over what was read, the header's cache-size field is zeroed,
 * and each read is put to an optional ReadGuard that can fail it. The HandedFile must exist when
 * the open happens, on the same thread, and the Scope must cover the reads.
 */
#include "archive/CountedReadVfs.h"
#include "archive/BtreePageCells.h"
#include "common/WorkProgress.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace countedreads {

namespace {

// These are per thread, so work on one thread never counts into another thread's progress or takes
// its handed file.
thread_local WorkProgress* counting = nullptr;
// -1 means nothing is handed; the next main-database open consumes whatever is set.
thread_local int handed = -1;
thread_local const HeldBytes* handedHeld = nullptr;
thread_local ReadGuard* handedGuard = nullptr;

// Only successful or short reads count, and each counts at least one unit.
void Count(int rc, int amount) {
    if (counting && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) counting->Moved(quint64(std::max(amount, 1)));
}

// A file of the counting access: SQLite's own file right behind it.
struct CountedFile {
    // The base comes first, so SQLite's sqlite3_file pointer can be cast to this struct.
    sqlite3_file base;
    // Points at the root VFS's own file, which sits right after this struct in the buffer SQLite
    // allocates.
    sqlite3_file* inner;
};

sqlite3_file* Inner(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->inner; }

int Close(sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); }

// The read is forwarded first and counted by its result.
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    const int rc = Inner(f)->pMethods->xRead(Inner(f), buffer, amount, offset);
    Count(rc, amount);
    return rc;
}

// Writes and every other call are forwarded without counting.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return Inner(f)->pMethods->xWrite(Inner(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Inner(f)->pMethods->xTruncate(Inner(f), size); }
int Sync(sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Inner(f)->pMethods->xFileSize(Inner(f), size); }
int Lock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xLock(Inner(f), level); }
int Unlock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xUnlock(Inner(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Inner(f)->pMethods->xFileControl(Inner(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Inner(f)->pMethods->xShmMap(Inner(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Inner(f)->pMethods->xFetch(Inner(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return Inner(f)->pMethods->xUnfetch(Inner(f), offset, page); }

// The methods of a counted file, as many of them as the file below has (by its version).
const sqlite3_io_methods* MethodsFor(int version) {
    static const sqlite3_io_methods methods[] = {
        {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
         DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
         DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr},
        {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
         DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch},
    };
    // The version is clamped to 1..3, so a file below reporting version 4 gets the version 3
    // table.
    return &methods[std::clamp(version, 1, 3) - 1];
}

// A main database read from a descriptor handed over: an unchanging file, read and nothing else.
struct HandedDatabase {
    // The base comes first for the same cast as CountedFile.
    sqlite3_file base;
    int fd;
    const HeldBytes* held;  // owned; null when nothing is held
    ReadGuard* guard;       // null when nothing guards the reads
};

HandedDatabase* Handed(sqlite3_file* f) { return reinterpret_cast<HandedDatabase*>(f); }
int Descriptor(sqlite3_file* f) { return Handed(f)->fd; }

// Closes only the duplicated descriptor and frees the held copy; the guard is not owned.
int HandedClose(sqlite3_file* f) {
    ::close(Descriptor(f));
    delete Handed(f)->held;
    Handed(f)->held = nullptr;
    return SQLITE_OK;
}

// Puts the held bytes over what was read at `offset`; true when they cover the whole read.
bool PutHeld(const HeldBytes* held, char* bytes, int amount, sqlite3_int64 offset) {
    // With nothing held, nothing is overlaid and the read is not treated as covered.
    if (!held || held->empty()) return false;
    const sqlite3_int64 end = offset + amount;
    // Finds the first run beginning after the offset, then steps back to one that may begin before
    // it. For example, a run at 100 of 50 bytes and a read of 20 at 120 copy bytes 120..140 and
    // cover the whole read.
    auto it = held->upper_bound(offset);
    if (it != held->begin()) --it;  // the one that may begin before the read
    sqlite3_int64 covered = 0;
    for (; it != held->end() && it->first < end; ++it) {
        const sqlite3_int64 from = std::max(offset, it->first);
        const sqlite3_int64 to = std::min(end, it->first + it->second.size());
        if (from >= to) continue;
        std::memcpy(bytes + (from - offset), it->second.constData() + (from - it->first), std::size_t(to - from));
        covered += to - from;
    }
    return covered == amount;
}

// Where the header asks for the size of the page cache ("default cache size").
constexpr sqlite3_int64 CacheSizeField = 48;
// The field spans bytes 48 through 51 of the file.
constexpr sqlite3_int64 CacheSizeFieldEnd = 52;

// SQLite reads a page whole, where it lies; every other read it makes (the header at the opening)
// is shorter than the smallest page.
bool IsPageRead(int amount, sqlite3_int64 offset) {
    // A power of two from 512 to 65536 that is aligned to its own size: 4096 bytes at 8192 is page
    // 3 (8192 / 4096 + 1).
    return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 && offset % amount == 0;
}

int HandedRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    auto* bytes = static_cast<char*>(buffer);
    int got = 0;
    // Loops until the read is complete: an interrupted pread is retried, a partial one goes on
    // from where it stopped, and 0 means the end of the file.
    while (got < amount) {
        const ssize_t n = ::pread(Descriptor(f), bytes + got, std::size_t(amount - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SQLITE_IOERR_READ;
        if (n == 0) break;
        got += int(n);
    }
    // Bytes past the end of the file read as zeros.
    if (got < amount) std::memset(bytes + got, 0, std::size_t(amount - got));
    const bool wholeHeld = PutHeld(Handed(f)->held, bytes, amount, offset);
    // Whatever the file or the held bytes say, SQLite reads the cache-size field as zero.
    for (sqlite3_int64 at = std::max(offset, CacheSizeField); at < std::min(offset + amount, CacheSizeFieldEnd); ++at)
        bytes[at - offset] = 0;
    // A read cut short by the end of the file is still OK when held bytes cover all of it.
    const int rc = got == amount || wholeHeld ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
    Count(rc, amount);
    // The guard's refusal turns this read into an I/O error, which stops SQLite's statement.
    if (ReadGuard* guard = Handed(f)->guard) {
        // The bytes held were judged before; a read of a page of its own is looked at as a page.
        const qint64 longest = !wholeHeld && IsPageRead(amount, offset)
                                   ? btreepagecells::LongestPayload(reinterpret_cast<const unsigned char*>(bytes),
                                                                    amount, offset / amount + 1)
                                   : 0;
        if (!guard->Take(amount, longest)) return SQLITE_IOERR_READ;
    }
    return rc;
}

// The file is only read: writes and truncation are refused.
int HandedWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int HandedTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int HandedSync(sqlite3_file*, int) { return SQLITE_OK; }
int HandedFileSize(sqlite3_file* f, sqlite3_int64* size) {
    struct stat status {};
    if (::fstat(Descriptor(f), &status) != 0) return SQLITE_IOERR_FSTAT;
    *size = status.st_size;
    return SQLITE_OK;
}
// Nobody else's lock is asked for or given: the file is taken as unchanging.
int HandedLock(sqlite3_file*, int) { return SQLITE_OK; }
int HandedCheckReservedLock(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}
int HandedFileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
// SQLITE_IOCAP_IMMUTABLE tells SQLite the file never changes while it is open, which lets SQLite
// skip locking and change checks.
int HandedSectorSize(sqlite3_file*) { return 4096; }
int HandedDeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

// A version 1 table, so there are no shared-memory or fetch calls; HandedLock serves both locking
// and unlocking.
const sqlite3_io_methods HandedMethods = {1, HandedClose, HandedRead, HandedWrite, HandedTruncate, HandedSync,
                                          HandedFileSize, HandedLock, HandedLock, HandedCheckReservedLock,
                                          HandedFileControl, HandedSectorSize, HandedDeviceCharacteristics,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Opens the handed descriptor's file in place of `name`; false when none is handed for it.
bool OpenHanded(sqlite3_file* file, int flags, int* outFlags, int* rc) {
    // Only the main database is taken from the descriptor; journals and other files go through the
    // root VFS.
    if (handed < 0 || !(flags & SQLITE_OPEN_MAIN_DB)) return false;
    // A close-on-exec duplicate is used, so the caller's descriptor stays open and HandedClose
    // closes only the duplicate.
    const int fd = ::fcntl(handed, F_DUPFD_CLOEXEC, 0);
    const HeldBytes* held = handedHeld;
    ReadGuard* guard = handedGuard;
    // Cleared before the duplicate is checked, so a failed open still consumes what was handed.
    handed = -1;  // for one database only
    handedHeld = nullptr;
    handedGuard = nullptr;
    if (fd < 0) {
        // With pMethods left null, SQLite does not call close on a file whose open failed.
        file->pMethods = nullptr;
        *rc = SQLITE_CANTOPEN;
        return true;
    }
    Handed(file)->fd = fd;
    // The held bytes are copied, so the caller's map need not outlive the open; an empty map holds
    // nothing.
    Handed(file)->held = held && !held->empty() ? new HeldBytes(*held) : nullptr;
    Handed(file)->guard = guard;
    file->pMethods = &HandedMethods;
    if (outFlags) *outFlags = SQLITE_OPEN_READONLY;
    *rc = SQLITE_OK;
    return true;
}

sqlite3_vfs* Root(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// A handed file takes precedence over the name.
int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (int rc = SQLITE_OK; OpenHanded(file, flags, outFlags, &rc)) {
        if (counting && rc == SQLITE_OK) counting->Moved();
        return rc;
    }
    auto* counted = reinterpret_cast<CountedFile*>(file);
    // The inner file starts right after CountedFile, which szOsFile leaves room for.
    counted->inner = reinterpret_cast<sqlite3_file*>(counted + 1);
    counted->inner->pMethods = nullptr;
    // The open is passed to the root VFS.
    const int rc = Root(vfs)->xOpen(Root(vfs), name, counted->inner, flags, outFlags);
    // A file the access below opened, even half, is closed through these methods.
    counted->base.pMethods = counted->inner->pMethods ? MethodsFor(counted->inner->pMethods->iVersion) : nullptr;
    if (counting && rc == SQLITE_OK) counting->Moved();
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Root(vfs)->xDelete(Root(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Root(vfs)->xAccess(Root(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Root(vfs)->xFullPathname(Root(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Root(vfs)->xDlOpen(Root(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { Root(vfs)->xDlError(Root(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return Root(vfs)->xDlSym(Root(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Root(vfs)->xDlClose(Root(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Root(vfs)->xRandomness(Root(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return Root(vfs)->xSleep(Root(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Root(vfs)->xCurrentTime(Root(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return Root(vfs)->xGetLastError ? Root(vfs)->xGetLastError(Root(vfs), size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Root(vfs)->xCurrentTimeInt64(Root(vfs), out); }

constexpr const char* Name = "zolt-counted";

sqlite3_vfs* Registered() {
    // The root is the process's default VFS, found once.
    sqlite3_vfs* root = sqlite3_vfs_find(nullptr);
    if (!root) return nullptr;
    // A single static VFS; registering with 0 keeps the default VFS as the default.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    // The buffer is big enough for either layout, the counted wrapper with its inner file or a
    // handed database.
    vfs.szOsFile = std::max(int(sizeof(CountedFile)) + root->szOsFile, int(sizeof(HandedDatabase)));
    vfs.mxPathname = root->mxPathname;
    vfs.zName = Name;
    vfs.pAppData = root;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    // Version 2 is advertised only when the root offers xCurrentTimeInt64.
    if (root->iVersion >= 2 && root->xCurrentTimeInt64) {
        vfs.iVersion = 2;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    }
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

const char* VfsName() {
    // Registered once, on the first call; the result is null when there is no default VFS or
    // registration failed.
    static sqlite3_vfs* const vfs = Registered();
    return vfs ? Name : nullptr;
}

// The previous progress is saved and restored on destruction, so scopes nest.
Scope::Scope(WorkProgress* progress) : previous_(counting) { counting = progress; }

Scope::~Scope() { counting = previous_; }

// Applies to the next main-database open on this thread.
HandedFile::HandedFile(int descriptor, const HeldBytes* held, ReadGuard* guard) {
    handed = descriptor;
    handedHeld = held;
    handedGuard = guard;
}

// Clears whatever was not consumed, so a later open never takes a stale descriptor.
HandedFile::~HandedFile() {
    handed = -1;
    handedHeld = nullptr;
    handedGuard = nullptr;
}

}  // namespace countedreads
