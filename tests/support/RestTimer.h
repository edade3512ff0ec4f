#pragma once
#include "support/TestFamily.h"
#include <QElapsedTimer>

// The time the test's processes rested since start(), as QElapsedTimer gives real time: the
// real time between two looks counts only when the second finds them all at rest (TestFamily),
// and never more than `lookMs`, the interval the caller looks at. A busy machine, which keeps
// them from a processor or from their disk, never counts, and neither does a long wait of the
// looking thread for a processor of its own.
class RestTimer {
public:
    explicit RestTimer(int lookMs) : lookMs_(lookMs) {}
    void start();
    bool isValid() const { return since_.isValid(); }
    // Looks now, and returns the rest counted since start().
    qint64 elapsed();

private:
    TestFamily family_;
    const int lookMs_;
    QElapsedTimer since_;  // the look before
    qint64 restedMs_ = 0;
};
