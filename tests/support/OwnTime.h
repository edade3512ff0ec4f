#pragma once
#include "support/TestFamily.h"
#include <QElapsedTimer>

// The own time of the test's processes since start(), as QElapsedTimer gives real time: the
// time they spent asleep at rest, all with nothing to do but wait, and the time they spent on a
// processor. A fault that hangs asleep and one that spins count alike; a busy machine, which
// keeps them from a processor or from their disk, never counts, and neither does a long wait of
// the looking thread for a processor of its own.
//
// The real time between two looks counts as rest only when the second finds them all at rest
// (TestFamily), and never more than `lookMs`, the interval the caller looks at, unless the
// kernel's counts show none of them ran or waited for a processor in it: a look that a busy
// machine makes late then still counts the whole sleep. Their processor time counts as it was
// spent, as real time at most: threads at work on several processors at once count as one at
// work all the while.
//
// Tests wait and bound through PatientWait.h, which reads this; only the support's own
// mechanisms use it directly.
class OwnTime {
public:
    explicit OwnTime(int lookMs) : lookMs_(lookMs) {}
    void start();
    bool isValid() const { return since_.isValid(); }
    // Looks now, and returns the own time counted since start().
    qint64 elapsed();
    // The seam for this measure's own tests: a thread of the test that stands for the machine's
    // other load, whose work is never the test's own time. Named before start().
    void LeaveOut(qint64 tid) { family_.CountAsAsleep(tid); }

private:
    TestFamily family_;
    const int lookMs_;
    QElapsedTimer since_;  // the look before
    qint64 countedNs_ = 0;
    qint64 workOwedNs_ = 0;  // processor time not yet counted: more than real time since, or a tick not yet due
};
