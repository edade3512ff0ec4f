#pragma once
// Every process a test starts ends with the test, however the test ends: by itself, by a crash,
// or by ctest's SIGKILL at its time limit; and what the test left in the temporary folder goes
// with it.
//
// The kernel keeps the count: the test process runs in a control group of its own (cgroup v2),
// which every process it starts joins, forked or started, in a session of its own or not, as
// whichever user, with whatever environment. A watcher, started first and no process below the
// test (which ctest's kill at the time limit spares), waits for the test process to end, then
// kills the group and removes it, and removes the test's temporary folder (TMPDIR is a folder of
// its own; mounts under it detached first), its folder in /dev/shm, and the shared memory that
// libfaketime (a station run on a fixed date) keeps there for programs that have ended. The
// Nothing depends on the environment and nothing runs the
// test again: it runs under valgrind and gdb as it runs alone.
//
// Root may make the group anywhere; an ordinary user where the system gave it a group of its own
// (a login session's). Where none can be made the test says so once on its error output, and
// the watcher ends the processes it saw below the test, looked up now and then.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testlife {

// The watcher's name, as the kernel shows it.
constexpr const char* WatcherName = "zolt-test-life";

// First thing in main(), before any thread or process is started.
void Begin();

// Whether the processes the test starts end with it by the kernel's count (its control group).
bool KernelEndsTheTestsProcesses();

// The test's processes, this one with them: its control group's and those of the groups below
// it (a test the test runs), or where it has none, those below it.
std::vector<pid_t> Processes();
// The same, this one left out, with their command lines (arguments joined by blanks).
struct Process {
    pid_t pid;
    std::string command;
};
std::vector<Process> OwnProcesses();
// The test's control group's folder; empty when it has none.
std::string ControlGroup();

// Kills the process group `group` (a pipeline started in a session of its own) and waits until
// none of it runs.
void EndGroup(pid_t group);

// A folder of the test's own in memory (/dev/shm), made at the first call and removed by the
// watcher with the temporary folder, for what stands for another machine's disk: a far share's
// files, which this machine's busy disk must not slow. The temporary folder where there is no
// such file system or the test has no folder of its own.
std::string MemoryFolder();

// At the process's exit, after every static object has gone: names on the error output what
// the tests left in the temporary folder, which the watcher then removes (a thread that
// outlives its test, as a copy into a share that hung, may still write there as the test's own
// folder goes). Processes are not named: some end only once the test process has gone, as a
// web engine's helpers do.
void ReportLeftFiles();

}  // namespace testlife
