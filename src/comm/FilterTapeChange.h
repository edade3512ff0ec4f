#pragma once
#include <QByteArray>
#include <QList>

class Station;

namespace comm {

// What the daily filter-tape change of the aerosol monitor did.
struct TapeChangeReport {
    int Slot = 0;                  // the monitor's probe slot; 0 when there is none
    QByteArray StoppedAt;          // the mechanical code without a good answer; empty if none
    QList<QByteArray> Unanswered;  // every code sent without a good answer
    bool Completed() const { return Slot > 0 && Unanswered.isEmpty(); }
};

// ShiftFilterTape: moves the aerosol monitor's filter tape to a fresh spot. The monitor is
// the first probe slot of type "BLY_02" whose connection text holds a ":"; the shared
// CurrentProbe walks the slots and stays on the one found (ProbeSlotCount + 1 when there is
// none, and then nothing is sent).
//
// The sequence: stop the measurement, release the tape, shift it, press it (the mechanical
// steps, each waiting up to 10 s), set the flow from the stack flow (StackFlow x 0.06 - 50,
// kept within 0..250), start a measurement of the slot's NormalPeriod seconds.
//
// Each mechanical step must be answered before the next is sent: a tape moved while the
// measurement still runs, or shifted while it is still pressed, tears. At the first one
// without a good answer the sequence stops, and the banner says which step it was. The
// flow and the start are sent in any case once the mechanics have moved.
//
// The data cycle stays paused while the sequence runs (CyclePaused is restored afterwards).
TapeChangeReport ShiftFilterTape(Station& station);

}  // namespace comm
