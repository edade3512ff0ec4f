#pragma once
// Every process a test starts ends with the test, however the test ends: by itself, by a crash,
// or by ctest's SIGKILL at its time limit; and what the test left in the temporary folder goes
// with it.
//
// The test process carries a mark in its environment from its start (it runs itself again with
// the mark set), and so does every process below it, forked or started, in a session of its
// own or not, as whichever user: the environment is inherited, a test process's own mark beside
// those of the tests above it. A watcher process, started first, waits for the test process to
// end and then kills every process that carries the mark, and the groups they lead, until none
// is left. The test's temporary folder (TMPDIR) is a folder of its own, which the watcher
// removes after them, mounts under it detached first.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testlife {

// The mark: ZOLT_TEST_LIFE_<pid of the test process>=<its temporary folder>.
constexpr const char* MarkPrefix = "ZOLT_TEST_LIFE_";
// The watcher's name, as the kernel shows it.
constexpr const char* WatcherName = "zolt-test-life";

// First thing in main(), before any thread or process is started: may run the program again
// (the same process), with the mark and the temporary folder set.
void Begin(char** argv);

// The processes whose environment holds `entry` ("NAME=value"), zombies and this one left out.
// Processes of other users are seen only by root.
std::vector<pid_t> ProcessesMarked(const std::string& entry);

// The processes carrying this test process's mark, its watcher left out, with their command
// lines (arguments joined by blanks).
struct Process {
    pid_t pid;
    std::string command;
};
std::vector<Process> OwnProcesses();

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
