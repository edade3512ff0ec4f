// zolt-slowfs: a folder mirrored at a mount point through FUSE, every operation passed through
// to the backing folder, but slowly or not at all, as a share whose server is far away or gone.
//
//   zolt-slowfs --backing=DIR [--control=DIR] [--delay-ms=N] [--read-delay-ms=N]
//               [--bytes-per-s=N] [--die-with-parent] MOUNTPOINT [FUSE options, e.g. -f -o max_threads=64]
//
// The control folder lies outside the mount and is read at every operation, so that it can be
// changed while operations wait:
//   delay_ms       milliseconds each create, open, rename, write and mkdir waits (overrides
//                  --delay-ms)
//   read_delay_ms  milliseconds each read waits (overrides --read-delay-ms)
//   bytes_per_s    each read and write, once done, waits as long as its bytes take at this
//                  rate, as over a link of that throughput; 0 or missing: no wait (overrides
//                  --bytes-per-s). Read as the bytes go: a rate changed while a call's bytes
//                  are under way applies to the rest of them
//   written_bytes  written by the file system: the bytes written through the mount so far
//   write_calls    written by the file system: the write calls served so far
//   read_bytes     written by the file system: the bytes read through the mount so far, each
//                  read's once they went at the rate
//   writing_bytes  written by the file system: the bytes of the largest write under way
//                  (past its delay, its bytes going at the rate), 0 when none
//   drop_at_write_bytes, drop_to_bytes_per_s, drop_to_delay_ms
//                  a drop of the link in the middle of a write: the first write of at least
//                  drop_at_write_bytes sets bytes_per_s and delay_ms to the other two before its
//                  bytes go, all of them then going at the new rate; it removes
//                  drop_at_write_bytes and tells its own size in "dropped"
//   hang           while this file exists every operation, lookups and reads included, waits
//                  until it is removed, or until the process that asked is killed
//
// While a thread of this process serves a request it bears the name "wait:<tid>", <tid> being
// the thread that asked: a test's clock (tests/support/PacedClock) tells from it that the asker
// waits for the share, not for its own disk or processor.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <cerrno>
#include <climits>
#include <csignal>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Settings {
    std::string backing;
    std::string control;
    int delayMs = 0;
    int readDelayMs = 0;
    int bytesPerSecond = 0;
    bool dieWithParent = false;
    int backingFd = -1;
};
Settings settings;

// A whole small control file as a number; `fallback` when it is missing or unreadable.
long long ControlNumber(const char* name, long long fallback) {
    if (settings.control.empty()) return fallback;
    const std::string path = settings.control + "/" + name;
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return fallback;
    long long value = fallback;
    if (std::fscanf(file, "%lld", &value) != 1) value = fallback;
    std::fclose(file);
    return value;
}

bool Hung() {
    if (settings.control.empty()) return false;
    struct stat st;
    return ::stat((settings.control + "/hang").c_str(), &st) == 0;
}

// Whether the thread that asked is being killed (its process ends): a network mount's
// waits end for a fatal signal, and so must ours, or a station could not end while its share
// hangs. Other signals leave the wait as it is.
bool RequesterDying() {
    const std::string path = "/proc/" + std::to_string(fuse_get_context()->pid) + "/status";
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return true;  // gone already
    bool dying = false;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long pending = 0;
        if ((std::sscanf(line, "SigPnd: %llx", &pending) == 1 || std::sscanf(line, "ShdPnd: %llx", &pending) == 1) &&
            (pending & (1ull << (SIGKILL - 1))))
            dying = true;
    }
    std::fclose(file);
    return dying;
}

// Whether the thread that asked is already leaving its process: the last close of a file as a
// process ends asks for a flush that no signal interrupts, so a wait for it would hold the end
// of a killed station until the hang is released. PF_EXITING in the flags of its stat line.
bool RequesterLeaving() {
    const std::string path = "/proc/" + std::to_string(fuse_get_context()->pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return true;  // gone already
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return true;
    // The fields after the name, which may hold spaces and parentheses: state is the first,
    // the flags the seventh.
    const char* fields = std::strrchr(line, ')');
    unsigned long flags = 0;
    if (!fields || std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %lu", &flags) != 1) return false;
    constexpr unsigned long ProcessExiting = 0x4;
    return (flags & ProcessExiting) != 0;
}

// Polled rather than signalled: a waiter sees the release whatever thread it is on, and the
// switch can be thrown by hand with touch and rm. 0, or -EINTR when the asker is killed or
// leaving its process.
int WaitWhileHung() {
    while (Hung()) {
        if ((fuse_interrupted() && RequesterDying()) || RequesterLeaving()) return -EINTR;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

enum class Kind { Other, Slow, Read };

// Every operation passes here first; not 0 when it must fail instead.
int Gate(Kind kind) {
    if (const int rc = WaitWhileHung()) return rc;
    long long ms = 0;
    if (kind == Kind::Slow) ms = ControlNumber("delay_ms", settings.delayMs);
    if (kind == Kind::Read) ms = ControlNumber("read_delay_ms", settings.readDelayMs);
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return WaitWhileHung();  // a hang thrown meanwhile holds this one too
    }
    return 0;
}

// Passes `bytes` through the link's throughput, a hundredth of a second's worth at a time at
// the rate it has then: 0, or -EINTR when the asker is killed while a hang holds it. Each slice
// is due its time after the one before was due, not after that one's sleep ended: a sleep a busy
// machine wakes late from is made up by the next, and the link keeps its rate (slept slice by
// slice, 100 wake-ups a few milliseconds late each would halve it).
int Throttle(ssize_t bytes) {
    constexpr long long SlicesPerSecond = 100;
    auto due = std::chrono::steady_clock::now();
    for (long long left = bytes; left > 0;) {
        const long long rate = ControlNumber("bytes_per_s", settings.bytesPerSecond);
        if (rate <= 0) break;
        const long long slice = std::min(left, std::max(rate / SlicesPerSecond, 1LL));
        due += std::chrono::microseconds(slice * 1000000 / rate);
        std::this_thread::sleep_until(due);
        left -= slice;
    }
    return bytes > 0 ? WaitWhileHung() : 0;
}

// A number in the control folder, replaced whole, so that a reader never sees half of it.
void Tell(const char* name, long long value) {
    const std::string path = settings.control + "/" + name;
    const std::string part = path + ".part";
    if (FILE* file = std::fopen(part.c_str(), "we")) {
        std::fprintf(file, "%lld\n", value);
        std::fclose(file);
        std::rename(part.c_str(), path.c_str());
    }
}

// The writes whose bytes are under way, told as the largest of them while it lasts.
class WriteUnderWay {
public:
    explicit WriteUnderWay(long long bytes) : bytes_(bytes) { Change(bytes_, +1); }
    ~WriteUnderWay() { Change(bytes_, -1); }
    WriteUnderWay(const WriteUnderWay&) = delete;
    WriteUnderWay& operator=(const WriteUnderWay&) = delete;

private:
    static void Change(long long bytes, int by) {
        static std::mutex mutex;
        static std::multiset<long long> underWay;
        if (settings.control.empty()) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (by > 0)
            underWay.insert(bytes);
        else
            underWay.erase(underWay.find(bytes));
        Tell("writing_bytes", underWay.empty() ? 0 : *underWay.rbegin());
    }
    const long long bytes_;
};

// FUSE paths begin with '/'; the backing folder's own entry is ".".
const char* Relative(const char* path) {
    while (*path == '/') ++path;
    return *path ? path : ".";
}

int Result(int rc) { return rc < 0 ? -errno : 0; }

void* Init(struct fuse_conn_info*, struct fuse_config* config) {
    // Nothing cached in the kernel: each lookup, stat and read reaches this process, so that a
    // hang holds them all.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    config->use_ino = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (fi) return Result(::fstat(static_cast<int>(fi->fh), st));
    return Result(::fstatat(settings.backingFd, Relative(path), st, AT_SYMLINK_NOFOLLOW));
}

int Access(const char* path, int mask) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::faccessat(settings.backingFd, Relative(path), mask, 0));
}

int ReadLink(const char* path, char* buffer, size_t size) {
    if (const int rc = Gate(Kind::Other)) return rc;
    const ssize_t n = ::readlinkat(settings.backingFd, Relative(path), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags) {
    if (const int rc = Gate(Kind::Other)) return rc;
    const int fd = ::openat(settings.backingFd, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0))) break;
    }
    ::closedir(dir);
    return 0;
}

int MkNod(const char* path, mode_t mode, dev_t device) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (S_ISFIFO(mode)) return Result(::mkfifoat(settings.backingFd, Relative(path), mode));
    return Result(::mknodat(settings.backingFd, Relative(path), mode, device));
}

int MkDir(const char* path, mode_t mode) {
    if (const int rc = Gate(Kind::Slow)) return rc;
    return Result(::mkdirat(settings.backingFd, Relative(path), mode));
}

int Unlink(const char* path) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::unlinkat(settings.backingFd, Relative(path), 0));
}

int RmDir(const char* path) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::unlinkat(settings.backingFd, Relative(path), AT_REMOVEDIR));
}

int SymLink(const char* target, const char* path) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::symlinkat(target, settings.backingFd, Relative(path)));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (const int rc = Gate(Kind::Slow)) return rc;
    if (flags == 0) return Result(::renameat(settings.backingFd, Relative(from), settings.backingFd, Relative(to)));
    return Result(static_cast<int>(::syscall(SYS_renameat2, settings.backingFd, Relative(from),
                                             settings.backingFd, Relative(to), flags)));
}

int Link(const char* from, const char* to) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::linkat(settings.backingFd, Relative(from), settings.backingFd, Relative(to), 0));
}

int ChMod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (fi) return Result(::fchmod(static_cast<int>(fi->fh), mode));
    return Result(::fchmodat(settings.backingFd, Relative(path), mode, 0));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (fi) return Result(::fchown(static_cast<int>(fi->fh), uid, gid));
    return Result(::fchownat(settings.backingFd, Relative(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (fi) return Result(::ftruncate(static_cast<int>(fi->fh), size));
    const int fd = ::openat(settings.backingFd, Relative(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int rc = Result(::ftruncate(fd, size));
    ::close(fd);
    return rc;
}

int UtimeNs(const char* path, const struct timespec times[2], struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    if (fi) return Result(::futimens(static_cast<int>(fi->fh), times));
    return Result(::utimensat(settings.backingFd, Relative(path), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Slow)) return rc;
    const int fd = ::openat(settings.backingFd, Relative(path), fi->flags | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Open(const char* path, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Slow)) return rc;
    const int fd = ::openat(settings.backingFd, Relative(path), fi->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

// The bytes read through the mount so far, told in the control folder.
void CountRead(long long bytes) {
    static std::mutex mutex;
    static long long total = 0;
    if (settings.control.empty() || bytes <= 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    total += bytes;
    Tell("read_bytes", total);
}

int Read(const char*, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Read)) return rc;
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
    if (n < 0) return -errno;
    if (const int rc = Throttle(n)) return rc;
    CountRead(n);
    return static_cast<int>(n);
}

// The bytes written through the mount and the write calls served so far, told in the control
// folder.
void CountWritten(long long bytes) {
    static std::mutex mutex;
    static long long total = 0;
    static long long calls = 0;
    if (settings.control.empty()) return;
    std::lock_guard<std::mutex> lock(mutex);
    total += std::max(bytes, 0LL);
    ++calls;
    Tell("written_bytes", total);
    Tell("write_calls", calls);
}

// The link drops as asked once a write of the size asked for is under way.
void DropIfAsked(long long bytes) {
    static std::mutex mutex;
    if (settings.control.empty() || bytes < ControlNumber("drop_at_write_bytes", LLONG_MAX)) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (bytes < ControlNumber("drop_at_write_bytes", LLONG_MAX)) return;  // another write took it
    Tell("bytes_per_s", ControlNumber("drop_to_bytes_per_s", 0));
    Tell("delay_ms", ControlNumber("drop_to_delay_ms", 0));
    std::remove((settings.control + "/drop_at_write_bytes").c_str());
    Tell("dropped", bytes);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Slow)) return rc;
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    if (n < 0) return -errno;
    CountWritten(n);
    DropIfAsked(n);
    const WriteUnderWay underWay(n);
    if (const int rc = Throttle(n)) return rc;
    return static_cast<int>(n);
}

int StatFs(const char*, struct statvfs* st) {
    if (const int rc = Gate(Kind::Other)) return rc;
    return Result(::fstatvfs(settings.backingFd, st));
}

int Flush(const char*, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    // The backing file's close reports its own write errors; the descriptor stays for release.
    const int copy = ::dup(static_cast<int>(fi->fh));
    if (copy < 0) return -errno;
    return Result(::close(copy));
}

int Release(const char*, struct fuse_file_info* fi) {
    Gate(Kind::Other);  // closed in any case: nobody is left to close it later
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int FSync(const char*, int dataOnly, struct fuse_file_info* fi) {
    if (const int rc = Gate(Kind::Other)) return rc;
    const int fd = static_cast<int>(fi->fh);
    return Result(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
}

// Names the serving thread after the thread that asked, for as long as it serves it.
class Serving {
public:
    Serving() {
        char name[16];
        std::snprintf(name, sizeof name, "wait:%d", static_cast<int>(fuse_get_context()->pid));
        ::pthread_setname_np(::pthread_self(), name);
    }
    ~Serving() { ::pthread_setname_np(::pthread_self(), "zolt-slowfs"); }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
};

template <auto Operation>
struct Served;
template <typename Result, typename... Arguments, Result (*Operation)(Arguments...)>
struct Served<Operation> {
    static Result Call(Arguments... arguments) {
        const Serving serving;
        return Operation(arguments...);
    }
};

struct fuse_operations Operations() {
    struct fuse_operations ops {};
    ops.init = Init;
    ops.getattr = Served<GetAttr>::Call;
    ops.access = Served<Access>::Call;
    ops.readlink = Served<ReadLink>::Call;
    ops.readdir = Served<ReadDir>::Call;
    ops.mknod = Served<MkNod>::Call;
    ops.mkdir = Served<MkDir>::Call;
    ops.unlink = Served<Unlink>::Call;
    ops.rmdir = Served<RmDir>::Call;
    ops.symlink = Served<SymLink>::Call;
    ops.rename = Served<Rename>::Call;
    ops.link = Served<Link>::Call;
    ops.chmod = Served<ChMod>::Call;
    ops.chown = Served<ChOwn>::Call;
    ops.truncate = Served<Truncate>::Call;
    ops.utimens = Served<UtimeNs>::Call;
    ops.create = Served<Create>::Call;
    ops.open = Served<Open>::Call;
    ops.read = Served<Read>::Call;
    ops.write = Served<Write>::Call;
    ops.statfs = Served<StatFs>::Call;
    ops.flush = Served<Flush>::Call;
    ops.release = Served<Release>::Call;
    ops.fsync = Served<FSync>::Call;
    return ops;
}

// Takes this program's own options out of the arguments; the rest are fuse_main's.
bool TakeOwnOptions(int argc, char** argv, std::vector<char*>& rest) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
        };
        if (const char* v = value("--backing=")) settings.backing = v;
        else if (const char* v = value("--control=")) settings.control = v;
        else if (const char* v = value("--delay-ms=")) settings.delayMs = std::atoi(v);
        else if (const char* v = value("--read-delay-ms=")) settings.readDelayMs = std::atoi(v);
        else if (const char* v = value("--bytes-per-s=")) settings.bytesPerSecond = std::atoi(v);
        else if (arg == "--die-with-parent") settings.dieWithParent = true;
        else rest.push_back(argv[i]);
    }
    return !settings.backing.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!TakeOwnOptions(argc, argv, rest)) {
        std::fprintf(stderr,
                     "usage: %s --backing=DIR [--control=DIR] [--delay-ms=N] [--read-delay-ms=N] "
                     "[--bytes-per-s=N] [--die-with-parent] MOUNTPOINT [-f] [-o max_threads=N]\n",
                     argv[0]);
        return 2;
    }
    // A test that dies must not leave a hung mount behind: the kernel ends the operations of
    // a file system whose process is gone.
    if (settings.dieWithParent) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    settings.backingFd = ::open(settings.backing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (settings.backingFd < 0) {
        std::perror(settings.backing.c_str());
        return 1;
    }
    ::umask(0);
    rest.push_back(nullptr);
    const struct fuse_operations ops = Operations();
    return fuse_main(static_cast<int>(rest.size()) - 1, rest.data(), &ops, nullptr);
}
