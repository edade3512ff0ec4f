#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>

// The threads of the test process and of every process it started, looked at as the kernel
// sees them: whether each is at work, and how much processor time they had.
//
// A thread is at work while it runs or waits for a processor ('R'), and while it waits in the
// kernel where no signal reaches it ('D': its disk, a page fault, the loader of a process
// starting, a lock), unless what it waits for is the test's own slow share (zolt-slowfs), which
// stands for a far peer. Every other state is a sleep the thread chose: on a futex, a pipe, a
// poll, a timer, or a share's answer that a signal may interrupt.
class TestFamily {
public:
    struct Look {
        bool atRest = true;  // no thread at work
        qint64 cpuMs = 0;    // processor time the threads had since the look before
        // No thread ran or waited for a processor since the look before (the kernel's own
        // counts, to the microsecond): however late this look comes, they slept all along.
        bool sleptAllAlong = false;
    };
    // The thread looking is never counted.
    Look LookNow();
    // A thread that stands for a wait the test means (a peer far away, say): never at work.
    void CountAsAsleep(qint64 tid) { asleep_.insert(QString::number(tid)); }

private:
    QSet<QString> asleep_;
    QStringList processes_;  // this process and those it started, looked up now and then
    QStringList shares_;     // where the test's slow shares are mounted, looked up with them
    QElapsedTimer processesAge_;
    QHash<QString, qint64> cpuTicks_;  // by "pid/tid", at the look before
    QHash<QString, qint64> onOrForCpuNs_;  // by "pid/tid": time run and waited for a processor
    bool looked_ = false;
};
