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
#include <map>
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

constexpr const char* MemoryRoot = "/dev/shm";

// The test's folder in memory: named as its temporary folder is, under MemoryRoot; empty when
// the test has no temporary folder of its own.
std::string MemoryFolderOf(const std::string& folder) {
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

// What the test process learnt at its start.
struct Life {
    std::string folder;      // its temporary folder; empty when it has none of its own
    std::string group;       // its control group's folder; empty when it has none
    pid_t watcher = 0;       // 0 when there is none
    bool kernelEnds = false;  // the test process runs in its control group
};
Life& TheLife() {
    static Life life;
    return life;
}

bool WriteFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// A control group of its own below the process's (cgroup v2): root may make one anywhere, an
// ordinary user where the system gave it a group of its own (a login session's). Empty when
// none can be made.
std::string MakeOwnGroup() {
    std::string mount;
    const std::string table = ReadWhole("/proc/self/mountinfo");
    for (size_t from = 0; from < table.size() && mount.empty();) {
        size_t end = table.find('\n', from);
        if (end == std::string::npos) end = table.size();
        const std::string line = table.substr(from, end - from);
        from = end + 1;
        const size_t dash = line.find(" - cgroup2 ");
        if (dash == std::string::npos) continue;
        size_t field = 0;
        for (int i = 0; i < 4 && field != std::string::npos; ++i) field = line.find(' ', field + (i ? 1 : 0));
        if (field != std::string::npos) mount = Unescaped(line.substr(field + 1, line.find(' ', field + 1) - field - 1));
    }
    const std::string own = ReadWhole("/proc/self/cgroup");
    const size_t at = own.find("0::");
    if (mount.empty() || at == std::string::npos || (at > 0 && own[at - 1] != '\n')) return {};
    std::string path = own.substr(at + 3, own.find('\n', at) - at - 3);
    if (path == "/") path.clear();
    const std::string group = mount + path + "/zolt-test-" + std::to_string(::getpid());
    return ::mkdir(group.c_str(), 0755) == 0 ? group : std::string();
}

// The processes of the group, as its table lists them.
std::vector<pid_t> Members(const std::string& group) {
    std::vector<pid_t> members;
    const std::string table = ReadWhole(group + "/cgroup.procs");
    for (size_t from = 0; from < table.size();) {
        size_t end = table.find('\n', from);
        if (end == std::string::npos) end = table.size();
        if (end > from) members.push_back(pid_t(std::atol(table.c_str() + from)));
        from = end + 1;
    }
    return members;
}

// The processes of the group and of every group below it: a test that runs a test (as the
// tests of this support do) finds the inner test in a group of its own below its own.
std::vector<pid_t> MembersWithin(const std::string& group) {
    std::vector<pid_t> members = Members(group);
    DIR* below = ::opendir(group.c_str());
    if (!below) return members;
    while (const dirent* e = ::readdir(below)) {
        if (e->d_type != DT_DIR || e->d_name[0] == '.') continue;
        const std::vector<pid_t> inner = MembersWithin(group + '/' + e->d_name);
        members.insert(members.end(), inner.begin(), inner.end());
    }
    ::closedir(below);
    return members;
}

// Ends every process of the group and of the groups below it, however it was started.
void EndGroupOf(const std::string& group) {
    const bool killedAll = WriteFile(group + "/cgroup.kill", "1");
    std::vector<pid_t> members;
    while (!(members = Members(group)).empty()) {
        if (!killedAll)
            for (pid_t pid : members) ::kill(pid, SIGKILL);
        ::usleep(2000);
    }
}

int RemoveGroup(const char* path, const struct stat*, int kind, struct FTW*) {
    if (kind == FTW_DP) ::rmdir(path);
    return 0;
}

// Removes the group, the groups below it first: once each process of it has been reaped by its
// parent (the system's init, for those whose parent the test was), which takes a moment.
void RemoveGroupOf(const std::string& group) {
    constexpr int Tries = 5000;  // 10 s
    for (int i = 0; i < Tries && ::access(group.c_str(), F_OK) == 0; ++i) {
        ::nftw(group.c_str(), RemoveGroup, 16, FTW_PHYS | FTW_DEPTH);
        if (::access(group.c_str(), F_OK) == 0) ::usleep(2000);
    }
}

// This process and every process below it, from each process's parent; with their start.
std::vector<std::pair<pid_t, std::string>> BelowWithStart(pid_t top);

// Without a control group: the processes below the test, looked up now and then while it runs
// (it takes back every process whose parent ended: PR_SET_CHILD_SUBREAPER), are ended with what
// is below them then. One started in the last look's interval before the test's end escapes.
void EndWhatWasBelow(const std::vector<std::pair<pid_t, std::string>>& seen) {
    for (bool any = true; any;) {
        any = false;
        for (const auto& [pid, started] : seen) {
            if (StartOf(pid) != started || HasEnded(pid)) continue;
            any = true;
            for (const auto& [below, since] : BelowWithStart(pid)) ::kill(below, SIGKILL);
        }
        if (any) ::usleep(2000);
    }
}

// Returns once the test process has ended: from its pidfd, else by looking now and then. Without
// a control group, what is below it is looked up meanwhile.
void AwaitEnd(pid_t test, int pidfd, const std::string& started, std::vector<std::pair<pid_t, std::string>>* below) {
    constexpr int LookMs = 100;
    for (;;) {
        if (below) {
            std::vector<std::pair<pid_t, std::string>> now = BelowWithStart(test);
            if (!now.empty() && now.front().second == started) *below = std::move(now);
        }
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            const int ready = ::poll(&ended, 1, below ? LookMs : -1);
            if (ready > 0) return;
            if (ready < 0 && errno != EINTR) return;
        } else {
            if (StartOf(test) != started || HasEnded(test)) return;
            ::usleep(LookMs * 1000);
        }
    }
}

[[noreturn]] void Watch(pid_t test, int pidfd, const std::string& started) {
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
    const Life& life = TheLife();
    std::vector<std::pair<pid_t, std::string>> below;
    AwaitEnd(test, pidfd, started, life.group.empty() ? &below : nullptr);
    if (!life.group.empty()) EndGroupOf(life.group);
    else EndWhatWasBelow(below);
    RemoveFolder(life.folder);
    RemoveFolder(MemoryFolderOf(life.folder));
    RemoveFakeTimeMemoryOfEndedPrograms();
    // Last: a group gone tells that the test's end is done.
    if (!life.group.empty()) RemoveGroupOf(life.group);
    ::_exit(0);
}

// The watcher is no process below the test: ctest, at a test's time limit, kills the test and
// every process below it, and the watcher must outlive them all. A child forks it and ends at
// once, leaving it to the system.
void StartWatcher() {
    const pid_t test = ::getpid();
    const std::string started = StartOf(test);
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        const int pidfd = int(::syscall(SYS_pidfd_open, test, 0u));  // while the test surely lives
        // Named before it forks, so that the watcher carries its name from its first moment.
        ::prctl(PR_SET_NAME, WatcherName);
        const pid_t watcher = ::fork();
        if (watcher == 0) Watch(test, pidfd, started);
        (void)!::write(told[1], &watcher, sizeof watcher);
        ::_exit(0);
    }
    ::close(told[1]);
    pid_t watcher = 0;
    if (child > 0 && ::read(told[0], &watcher, sizeof watcher) == ssize_t(sizeof watcher) && watcher > 0)
        TheLife().watcher = watcher;
    ::close(told[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
}

std::vector<std::pair<pid_t, std::string>> BelowWithStart(pid_t top) {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return {};
    while (const dirent* e = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        const std::string stat = ReadWhole("/proc/" + std::string(e->d_name) + "/stat");
        const size_t close = stat.rfind(')');
        char state = 0;
        long parent = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            state != 'Z' && state != 'X')
            children.emplace(pid_t(parent), pid_t(std::atol(e->d_name)));
    }
    ::closedir(proc);
    std::vector<std::pair<pid_t, std::string>> family{{top, StartOf(top)}};
    for (size_t i = 0; i < family.size(); ++i) {
        const auto [from, to] = children.equal_range(family[i].first);
        for (auto it = from; it != to; ++it) family.emplace_back(it->second, StartOf(it->second));
    }
    return family;
}

}  // namespace

void Begin() {
    Life& life = TheLife();
    // A folder of its own in the temporary folder it was given, open to all as that one is: a
    // station run as another user keeps its files there too.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zolt-test-XXXXXX";
    if (::mkdtemp(folder.data()) && ::chmod(folder.c_str(), 01777) == 0) {
        ::setenv("TMPDIR", folder.c_str(), 1);
        life.folder = folder;
    }
    // The group is made before the watcher starts, which ends it, and entered after: the
    // watcher stays outside it.
    life.group = MakeOwnGroup();
    StartWatcher();
    life.kernelEnds = !life.group.empty() && WriteFile(life.group + "/cgroup.procs", "0");
    if (!life.kernelEnds) {
        // Every process the test started stays below it while it runs, whatever it does to
        // leave (a detached one, one whose parent ended): its processes are those below it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::fprintf(stderr, "[test life] no control group of its own for this user: the processes a test starts "
                             "are ended as they were last seen, one started in the last moment before the "
                             "test's end may outlive it\n");
    }
}

bool KernelEndsTheTestsProcesses() { return TheLife().kernelEnds; }

std::string ControlGroup() { return TheLife().group; }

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

std::vector<pid_t> Processes() {
    if (TheLife().kernelEnds) return MembersWithin(TheLife().group);
    std::vector<pid_t> below;
    for (const auto& [pid, started] : BelowWithStart(::getpid())) below.push_back(pid);
    return below;
}

std::vector<Process> OwnProcesses() {
    std::vector<Process> own;
    for (const pid_t pid : Processes()) {
        if (pid == ::getpid()) continue;
        std::string command = ReadWhole("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        own.push_back({pid, command});
    }
    return own;
}

std::string MemoryFolder() {
    const std::string folder = MemoryFolderOf(TheLife().folder);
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
    const std::string& folder = TheLife().folder;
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
