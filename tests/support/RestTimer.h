#pragma once
#include "support/TestFamily.h"
#include <QElapsedTimer>

// The time the test's processes spent on their own account since start(), as QElapsedTimer
// gives real time: the time they rested, all asleep with nothing to do but wait, and the time
// they worked on a processor. A fault that hangs asleep and one that spins count alike; a busy
// machine, which keeps them from a processor or from their disk, never counts, and neither does
// a long wait of the looking thread for a processor of its own.
//
// The real time between two looks counts as rest only when the second finds them all at rest
// (TestFamily), and never more than `lookMs`, the interval the caller looks at, unless the
// kernel's counts show none of them ran or waited for a processor in it: a look that a busy
// machine makes late then still counts the whole sleep. Their processor
// time counts as it was spent, as real time at most: threads at work on several processors at
// once count as one at work all the while.
class RestTimer {
public:
    explicit RestTimer(int lookMs) : lookMs_(lookMs) {}
    void start();
    bool isValid() const { return since_.isValid(); }
    // Looks now, and returns the time counted since start().
    qint64 elapsed();
    // A thread that stands for what the test does not measure (a busy machine's load): never
    // counted. Named before start().
    void CountAsAsleep(qint64 tid) { family_.CountAsAsleep(tid); }

private:
    TestFamily family_;
    const int lookMs_;
    QElapsedTimer since_;  // the look before
    qint64 countedNs_ = 0;
    qint64 workOwedNs_ = 0;  // processor time not yet counted: more than real time since, or a tick not yet due
};
