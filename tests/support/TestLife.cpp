#include "support/TestLife.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testlife {
namespace {

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

// The state letter of a process; 0 when it is gone.
char StateOf(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Whether the process has ended: gone, or a zombie its parent, or the system, has yet to reap.
bool HasEnded(pid_t pid) {
    const char state = StateOf(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// The name of the mark of the test process `pid`.
std::string MarkName(pid_t pid) { return std::string(MarkPrefix) + std::to_string(pid); }

// This test process's mark, "NAME=value"; empty when it has none.
std::string OwnMark() {
    const std::string name = MarkName(::getpid());
    const char* value = std::getenv(name.c_str());
    return value ? name + "=" + value : std::string();
}

// The test's temporary folder, from its mark; empty when it has none.
std::string FolderOf(const std::string& mark) {
    const size_t equals = mark.find('=');
    const std::string value = equals == std::string::npos ? std::string() : mark.substr(equals + 1);
    return value.rfind('/', 0) == 0 ? value : std::string();
}

constexpr const char* MemoryRoot = "/dev/shm";

// The test's folder in memory: named as its temporary folder is, under MemoryRoot; empty when
// the test has no temporary folder of its own.
std::string MemoryFolderOf(const std::string& mark) {
    const std::string folder = FolderOf(mark);
    const size_t slash = folder.rfind('/');
    return folder.empty() || slash == std::string::npos ? std::string()
                                                        : std::string(MemoryRoot) + folder.substr(slash);
}

// The kernel's table escapes blanks and backslashes in paths as \ooo.
std::string Unescaped(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 3 < path.size() && std::isdigit(static_cast<unsigned char>(path[i + 1]))) {
            out += char(std::strtol(path.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += path[i];
        }
    }
    return out;
}

// Mounts at or under `folder`, the deepest first.
std::vector<std::string> MountsUnder(const std::string& folder) {
    std::vector<std::string> mounts;
    const std::string table = ReadWhole("/proc/self/mountinfo");
    size_t from = 0;
    while (from < table.size()) {
        size_t end = table.find('\n', from);
        if (end == std::string::npos) end = table.size();
        const std::string line = table.substr(from, end - from);
        from = end + 1;
        size_t field = 0, start = 0;
        for (int i = 0; i < 4 && field != std::string::npos; ++i) field = line.find(' ', field + (i ? 1 : 0));
        if (field == std::string::npos) continue;
        start = field + 1;
        const std::string point = Unescaped(line.substr(start, line.find(' ', start) - start));
        if (point == folder || point.rfind(folder + "/", 0) == 0) mounts.push_back(point);
    }
    std::sort(mounts.begin(), mounts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return mounts;
}

// A FUSE mount of the test's own user, which only fusermount3 may detach without root.
void FuseDetach(const std::string& point) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("fusermount3", "fusermount3", "-u", "-z", point.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
}

int OpenUp(const char* path, const struct stat* info, int kind, struct FTW*) {
    if (kind == FTW_D || kind == FTW_DNR) ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
    return 0;
}

int RemoveOne(const char* path, const struct stat*, int kind, struct FTW*) {
    if (kind == FTW_DP || kind == FTW_D || kind == FTW_DNR) ::rmdir(path);
    else ::unlink(path);
    return 0;
}

void RemoveFolder(const std::string& folder) {
    if (folder.empty()) return;
    char resolved[PATH_MAX];
    const std::string real = ::realpath(folder.c_str(), resolved) ? resolved : folder;
    for (const std::string& point : MountsUnder(real))
        if (::umount2(point.c_str(), MNT_DETACH) != 0) FuseDetach(point);
    // Never across into a mount still there, never along a link.
    ::nftw(real.c_str(), OpenUp, 32, FTW_PHYS | FTW_MOUNT);
    ::nftw(real.c_str(), RemoveOne, 32, FTW_PHYS | FTW_MOUNT | FTW_DEPTH);
}

// libfaketime, preloaded into a station run on a fixed date, keeps shared memory in /dev/shm
// under the pid of each program it runs in, and removes it only at a proper exit: a station
// ends with _exit, a killed one not at all. Such files of this user whose program no longer
// runs are removed; a program still running keeps its own.
void RemoveFakeTimeMemoryOfEndedPrograms() {
    DIR* dir = ::opendir("/dev/shm");
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        std::string pid;
        for (const char* prefix : {"faketime_shm_", "sem.faketime_sem_"})
            if (name.rfind(prefix, 0) == 0) pid = name.substr(std::strlen(prefix));
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string path = "/dev/shm/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
        if (HasEnded(pid_t(std::stol(pid)))) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// The time the process started, in clock ticks since boot; empty when it is gone. With the
// pid, it names one process: a pid is used again only after its process has gone.
std::string StartOf(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return {};
    size_t at = close + 2;
    for (int field = 3; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at) + 1;
    return at == std::string::npos || at == 0 ? std::string() : stat.substr(at, stat.find(' ', at) - at);
}

// Kills what carries the mark, and the groups it leads, until nothing does: a process forking
// meanwhile is found by the next look. A killed process loses the mark with its memory, before
// it has ended (at once, or after the kernel's wait for its disk): each is waited for until it
// has, so that what is swept next as left by ended programs includes its files.
void EndMarked(const std::string& entry) {
    std::vector<std::pair<pid_t, std::string>> killed;
    for (;;) {
        const std::vector<pid_t> marked = ProcessesMarked(entry);
        if (marked.empty()) break;
        for (pid_t pid : marked) {
            killed.emplace_back(pid, StartOf(pid));
            if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        ::usleep(2000);
    }
    for (const auto& [pid, started] : killed)
        while (StartOf(pid) == started && !HasEnded(pid)) ::usleep(2000);
}

// Returns once the test process has ended: from its pidfd, else by looking now and then.
void AwaitEnd(pid_t test, int pidfd, const std::string& started) {
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
    while (StartOf(test) == started && !HasEnded(test)) ::usleep(100000);
}

[[noreturn]] void Watch(pid_t test, int pidfd, const std::string& started, const std::string& mark) {
    ::setsid();  // out of the test's group and session, whatever is sent to those
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    // Nothing of the test's held open: ctest waits for the end of its output.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    if (pidfd >= 0 && pidfd != 3) {
        ::dup2(pidfd, 3);
        pidfd = 3;
    }
    ::syscall(SYS_close_range, pidfd >= 0 ? 4u : 3u, ~0u, 0u);
    AwaitEnd(test, pidfd, started);
    EndMarked(mark);
    RemoveFolder(FolderOf(mark));
    RemoveFolder(MemoryFolderOf(mark));
    RemoveFakeTimeMemoryOfEndedPrograms();
    ::_exit(0);
}

// The watcher is no process below the test: ctest, at a test's time limit, kills the test and
// every process below it, and the watcher must outlive them all. A child forks it and ends at
// once, leaving it to the system.
void StartWatcher(const std::string& mark) {
    const pid_t test = ::getpid();
    const std::string started = StartOf(test);
    const pid_t child = ::fork();
    if (child == 0) {
        const int pidfd = int(::syscall(SYS_pidfd_open, test, 0u));  // while the test surely lives
        // Named before it forks, so that the watcher carries its name from its first moment:
        // a busy machine may keep a new process from the processor for as long as the test
        // runs, and the watcher is told from the test's own processes by its name.
        ::prctl(PR_SET_NAME, WatcherName);
        if (::fork() == 0) Watch(test, pidfd, started, mark);
        ::_exit(0);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
}

std::string RandomHex() {
    unsigned char bytes[8] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)!::read(fd, bytes, sizeof bytes);
        ::close(fd);
    }
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

}  // namespace

void Begin(char** argv) {
    std::string mark = OwnMark();
    if (mark.empty()) {
        // A folder of its own in the temporary folder it was given, open to all as that one
        // is: a station run as another user keeps its files there too.
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zolt-test-XXXXXX";
        if (::mkdtemp(folder.data()) && ::chmod(folder.c_str(), 01777) == 0) ::setenv("TMPDIR", folder.c_str(), 1);
        else folder = "-" + RandomHex();  // no folder: the processes alone
        const std::string name = MarkName(::getpid());
        ::setenv(name.c_str(), folder.c_str(), 1);
        mark = name + "=" + folder;
        // Run again, so that the mark is in the environment the process started with: a child
        // forked before it runs another program is seen carrying it too. By the program's own
        // path where it still has one, so that the process keeps its name.
        char program[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
        if (length > 0) {
            program[length] = '\0';
            ::execv(program, argv);
        }
        ::execv("/proc/self/exe", argv);
    }
    StartWatcher(mark);
}

std::vector<pid_t> ProcessesMarked(const std::string& entry) {
    std::vector<pid_t> marked;
    const std::string needle = entry + '\0';
    DIR* proc = ::opendir("/proc");
    if (!proc) return marked;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string environment = ReadWhole("/proc/" + std::string(e->d_name) + "/environ");
        const size_t at = environment.find(needle);
        if (at == std::string::npos || (at > 0 && environment[at - 1] != '\0')) continue;
        if (!HasEnded(pid_t(pid))) marked.push_back(pid_t(pid));
    }
    ::closedir(proc);
    return marked;
}

void EndGroup(pid_t group) {
    for (;;) {
        ::kill(-group, SIGKILL);
        bool running = false;
        DIR* proc = ::opendir("/proc");
        if (!proc) return;
        while (const dirent* e = ::readdir(proc)) {
            if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
            const std::string stat = ReadWhole("/proc/" + std::string(e->d_name) + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long parent = 0, inGroup = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &inGroup) == 3 &&
                inGroup == group && state != 'Z' && state != 'X')
                running = true;
        }
        ::closedir(proc);
        if (!running) return;
        ::usleep(2000);
    }
}

std::vector<Process> OwnProcesses() {
    std::vector<Process> own;
    const std::string mark = OwnMark();
    if (mark.empty()) return own;
    for (pid_t pid : ProcessesMarked(mark)) {
        if (ReadWhole("/proc/" + std::to_string(pid) + "/comm") == std::string(WatcherName) + "\n") continue;
        std::string command = ReadWhole("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        own.push_back({pid, command});
    }
    return own;
}

std::string MemoryFolder() {
    const std::string mark = OwnMark();
    const std::string folder = MemoryFolderOf(mark);
    struct stat root {};
    if (folder.empty() || ::stat(MemoryRoot, &root) != 0 || !S_ISDIR(root.st_mode)) {
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }
    // Open to all as the temporary folder is: a station run as another user may keep files
    // there too.
    if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);
    return folder;
}

void ReportLeftFiles() {
    const std::string folder = FolderOf(OwnMark());
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Qt's own runtime folder, made there for a process without XDG_RUNTIME_DIR, lives as
        // long as the process: the watcher removes it.
        if (name != "." && name != ".." && name.rfind("runtime-", 0) != 0) left.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : left)
        std::fprintf(stderr, "left in the temporary folder, removed with it: %s\n", name.c_str());
}

}  // namespace testlife
