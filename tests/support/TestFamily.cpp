#include "support/TestFamily.h"
#include "support/TestLife.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Processes started since, and shares mounted since, are found within this time.
constexpr qint64 FamilyLookUpMs = 200;
// The file system the test's slow shares run on names itself so in the kernel's mount table.
const QByteArray SlowShareSource = "zolt-slowfs";
// A thread of zolt-slowfs serving a request is named so, followed by the asking thread's id.
const QByteArray ServingPrefix = "wait:";

// The fields of a /proc stat line after "pid (name) ": the name may hold spaces and
// parentheses, the fields follow the last one. Empty when the task has ended.
QList<QByteArray> StatFields(const QString& statFile) {
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    return line.mid(close + 2).split(' ');
}

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a link names (a descriptor's, the working folder's in /proc); empty when it is none.
QString LinkTarget(const QString& link) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
}

// The test's processes, as TestLife counts them: whatever their parent, user or environment.
QStringList Descendants() {
    QStringList family;
    for (const pid_t pid : testlife::Processes()) family << QString::number(pid);
    return family;
}

// Where the test's slow shares are mounted, from the kernel's table: a stat of a mount point
// would wait for a share that hangs. The table escapes blanks as \ooo; the test's temporary
// folders have none, and a share missed so would only hold the clock, never run it.
QStringList SlowShareMounts() {
    QStringList mounts;
    for (const QByteArray& line : ReadWhole(QStringLiteral("/proc/self/mountinfo")).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash > 4 && dash + 2 < fields.size() && fields[dash + 2] == SlowShareSource)
            mounts << QFile::decodeName(fields[4]);
    }
    return mounts;
}

bool UnderAny(const QString& path, const QStringList& mounts) {
    for (const QString& mount : mounts)
        if (path == mount || path.startsWith(mount + u'/')) return true;
    return false;
}

// The threads whose request a slow share's process serves now: it names its serving threads
// after them.
QSet<QString> AskersServed(const QStringList& family) {
    QSet<QString> askers;
    for (const QString& pid : family) {
        const QByteArray program = ReadWhole(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0').value(0);
        if (!program.endsWith('/' + SlowShareSource) && program != SlowShareSource) continue;
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray name = ReadWhole(tasks + tid + QStringLiteral("/comm")).trimmed();
            if (name.startsWith(ServingPrefix)) askers.insert(QString::fromLatin1(name.mid(ServingPrefix.size())));
        }
    }
    return askers;
}

// Which arguments of a system call name a file: a descriptor, or a path (relative to a folder
// descriptor, or to the working folder when `folder` is -1).
struct FileArgument {
    long call;
    int descriptor;  // -1: a path
    int folder;
    int path;
};
constexpr FileArgument Fd(long call, int index) { return {call, index, -1, -1}; }
constexpr FileArgument Path(long call, int folder, int index) { return {call, -1, folder, index}; }

// The calls a thread of the station can wait in for a file: on its share's answer, or on a lock
// another thread holds while it waits for that answer (the file's or its folder's).
const FileArgument FileArguments[] = {
    Fd(SYS_read, 0), Fd(SYS_write, 0), Fd(SYS_pread64, 0), Fd(SYS_pwrite64, 0), Fd(SYS_readv, 0),
    Fd(SYS_writev, 0), Fd(SYS_preadv, 0), Fd(SYS_pwritev, 0), Fd(SYS_preadv2, 0), Fd(SYS_pwritev2, 0),
    Fd(SYS_fsync, 0), Fd(SYS_fdatasync, 0), Fd(SYS_ftruncate, 0), Fd(SYS_fallocate, 0),
    Fd(SYS_getdents64, 0), Fd(SYS_lseek, 0), Fd(SYS_fstat, 0), Fd(SYS_fstatfs, 0), Fd(SYS_fchmod, 0),
    Fd(SYS_fchown, 0), Fd(SYS_flock, 0), Fd(SYS_fcntl, 0), Fd(SYS_syncfs, 0), Fd(SYS_sync_file_range, 0),
    Fd(SYS_copy_file_range, 0), Fd(SYS_copy_file_range, 2), Fd(SYS_sendfile, 0), Fd(SYS_sendfile, 1),
    Fd(SYS_fgetxattr, 0), Fd(SYS_fsetxattr, 0),
    Path(SYS_openat, 0, 1), Path(SYS_openat2, 0, 1), Path(SYS_newfstatat, 0, 1), Path(SYS_statx, 0, 1),
    Path(SYS_faccessat, 0, 1), Path(SYS_faccessat2, 0, 1), Path(SYS_mkdirat, 0, 1),
    Path(SYS_unlinkat, 0, 1), Path(SYS_renameat, 0, 1), Path(SYS_renameat, 2, 3),
    Path(SYS_renameat2, 0, 1), Path(SYS_renameat2, 2, 3), Path(SYS_linkat, 0, 1), Path(SYS_linkat, 2, 3),
    Path(SYS_symlinkat, 1, 2), Path(SYS_readlinkat, 0, 1), Path(SYS_fchmodat, 0, 1),
    Path(SYS_fchownat, 0, 1), Path(SYS_utimensat, 0, 1), Path(SYS_truncate, -1, 0),
    Path(SYS_statfs, -1, 0), Path(SYS_getxattr, -1, 0), Path(SYS_lgetxattr, -1, 0),
    Path(SYS_setxattr, -1, 0), Path(SYS_lsetxattr, -1, 0), Path(SYS_chdir, -1, 0),
#ifdef SYS_open
    Path(SYS_open, -1, 0), Path(SYS_creat, -1, 0), Path(SYS_stat, -1, 0), Path(SYS_lstat, -1, 0),
    Path(SYS_access, -1, 0), Path(SYS_mkdir, -1, 0), Path(SYS_rmdir, -1, 0), Path(SYS_unlink, -1, 0),
    Path(SYS_rename, -1, 0), Path(SYS_rename, -1, 1), Path(SYS_link, -1, 0), Path(SYS_link, -1, 1),
    Path(SYS_symlink, -1, 1), Path(SYS_readlink, -1, 0), Path(SYS_chmod, -1, 0), Path(SYS_chown, -1, 0),
    Path(SYS_lchown, -1, 0), Path(SYS_utimes, -1, 0),
#endif
};

// The system call a thread waits in: its number and arguments, from the kernel's record of the
// thread. Readable for the threads of the test's own user (and by root for any): nothing when
// not, or when the thread runs.
struct Call {
    long number = -1;
    quint64 arguments[6] = {};
};
std::optional<Call> WaitingCall(const QString& task) {
    const QList<QByteArray> fields = ReadWhole(task + QStringLiteral("/syscall")).trimmed().split(' ');
    if (fields.size() < 7) return std::nullopt;
    Call call;
    bool ok = false;
    call.number = fields[0].toLong(&ok);
    if (!ok) return std::nullopt;
    for (int i = 0; i < 6; ++i) call.arguments[i] = fields[i + 1].toULongLong(&ok, 16);
    return call;
}

// A path out of the thread's memory, as it handed it to the call.
QString PathInMemory(const QString& pid, quint64 address) {
    QFile memory(QStringLiteral("/proc/%1/mem").arg(pid));
    if (address == 0 || !memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !memory.seek(qint64(address)))
        return {};
    const QByteArray bytes = memory.read(PATH_MAX);
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? QString() : QFile::decodeName(bytes.left(end));
}

// The path as the kernel would follow it, its links resolved as far as the first slow share on
// the way: no link on or past a share is read, as that would wait for the share.
bool LeadsIntoAShare(QString path, const QStringList& shares) {
    for (int links = 0; links < 40; ++links) {
        path = QDir::cleanPath(path);
        if (UnderAny(path, shares)) return true;
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        QString prefix;
        bool followed = false;
        for (qsizetype i = 0; i < parts.size() && !followed; ++i) {
            prefix += u'/' + parts[i];
            if (UnderAny(prefix, shares)) return true;
            const QString link = LinkTarget(prefix);
            if (link.isEmpty()) continue;
            const QString base = link.startsWith(u'/') ? link : prefix.section(u'/', 0, -2) + u'/' + link;
            path = base + u'/' + parts.mid(i + 1).join(u'/');
            followed = true;
        }
        if (!followed) return false;
    }
    return false;
}

// Whether the thread waits in a call on a file of a slow share: for the share's answer, or for
// a lock that a thread waiting for that answer holds (the same file, or its folder).
bool WaitsOnAShare(const QString& pid, const QString& task, const QStringList& shares) {
    if (shares.isEmpty()) return false;
    const std::optional<Call> call = WaitingCall(task);
    if (!call) return false;
    const QString process = QStringLiteral("/proc/%1/").arg(pid);
    for (const FileArgument& file : FileArguments) {
        if (file.call != call->number) continue;
        if (file.descriptor >= 0) {
            const QString named = LinkTarget(process + QStringLiteral("fd/%1").arg(int(call->arguments[file.descriptor])));
            if (!named.isEmpty() && UnderAny(named, shares)) return true;
            continue;
        }
        const QString path = PathInMemory(pid, call->arguments[file.path]);
        if (path.isNull()) continue;
        QString from;
        const int folder = file.folder < 0 ? AT_FDCWD : int(call->arguments[file.folder]);
        if (!path.startsWith(u'/'))
            from = LinkTarget(folder == AT_FDCWD ? process + QStringLiteral("cwd") : process + QStringLiteral("fd/%1").arg(folder));
        if ((path.startsWith(u'/') || !from.isEmpty()) && LeadsIntoAShare(from + u'/' + path, shares)) return true;
    }
    return false;
}

// Fields of a thread's stat line after its name: the state first, then user and system time
// in clock ticks.
constexpr int StateField = 0, UserTicksField = 11, SystemTicksField = 12;

// The time a thread ran and waited to run, in ns, as its schedstat gives them; -1 when the
// kernel keeps no such count or the thread has ended.
// Less than this of running and waiting between two looks is a thread that slept: a wake-up
// that found nothing to do takes microseconds.
constexpr qint64 NsIdle = 200000;

qint64 RunAndWaitNs(const QString& schedstatFile) {
    const QList<QByteArray> fields = ReadWhole(schedstatFile).split(' ');
    if (fields.size() < 2) return -1;
    return fields[0].toLongLong() + fields[1].toLongLong();
}

qint64 MsPerTick() {
    static const qint64 ms = std::max<qint64>(1, 1000 / std::max<long>(1, ::sysconf(_SC_CLK_TCK)));
    return ms;
}

}  // namespace

TestFamily::Look TestFamily::LookNow() {
    if (!processesAge_.isValid() || processesAge_.elapsed() > FamilyLookUpMs) {
        processes_ = Descendants();
        shares_ = SlowShareMounts();
        processesAge_.start();
    }
    const QString self = QString::number(::syscall(SYS_gettid));
    std::optional<QSet<QString>> served;  // looked up only when a thread waits in the kernel
    Look look;
    qint64 ticks = 0;
    QHash<QString, qint64> seen;
    QHash<QString, qint64> onOrForCpu;
    bool moved = !looked_;
    for (const QString& pid : processes_) {
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (tid == self || asleep_.contains(tid)) continue;
            const QList<QByteArray> fields = StatFields(tasks + tid + QStringLiteral("/stat"));
            if (fields.size() <= SystemTicksField) continue;
            const QString key = pid + u'/' + tid;
            const qint64 now = fields[UserTicksField].toLongLong() + fields[SystemTicksField].toLongLong();
            seen.insert(key, now);
            ticks += now - cpuTicks_.value(key, looked_ ? 0 : now);  // a thread new since counts whole
            const qint64 onOrFor = RunAndWaitNs(tasks + tid + QStringLiteral("/schedstat"));
            onOrForCpu.insert(key, onOrFor);
            const qint64 before = onOrForCpuNs_.value(key, -1);
            if (onOrFor < 0 || before < 0 || onOrFor - before >= NsIdle) moved = true;
            if (!look.atRest) continue;
            const QByteArray& state = fields[StateField];
            if (state == "R") look.atRest = false;
            if (state != "D") continue;
            if (!served) served = AskersServed(processes_);
            if (!served->contains(tid) && !WaitsOnAShare(pid, tasks + tid, shares_)) look.atRest = false;
        }
    }
    cpuTicks_ = seen;
    look.sleptAllAlong = look.atRest && !moved && onOrForCpu.size() == onOrForCpuNs_.size();
    onOrForCpuNs_ = onOrForCpu;
    looked_ = true;
    look.cpuMs = ticks * MsPerTick();
    return look;
}
