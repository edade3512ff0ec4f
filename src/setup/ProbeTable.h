#pragma once
#include "setup/ProbeRecord.h"
#include <array>

// The probe slots of the station, rebuilt from the configuration grid after every save and
// load of "DIDU.CFG" and read by every subsystem. Slots are numbered from 1 like the grid
// rows; slot 65 belongs to the grid's spare last row and is never filled.
struct ProbeTable {
    static constexpr int SlotCapacity = 65;  // slots 1..65
    static constexpr int FilledSlots = 64;   // slots a grid row may fill

    // Slot 1..SlotCapacity. Out of range is a programming error.
    ProbeRecord& operator[](int slot) { return records_.at(slot - 1); }
    const ProbeRecord& operator[](int slot) const { return records_.at(slot - 1); }

    // Every field of every slot, run-time fields included, back to empty or zero.
    void Clear() { records_.fill(ProbeRecord{}); }

    // Loops over the probes run over slots 1..ProbeSlotCount; set at start-up.
    std::int16_t ProbeSlotCount = 64;

    // Configured grid rows (a "Typ" longer than 3 characters that is not "HUR16"), counted
    // on every save and load. The bar-graph window does not lay out by it: it gives a row to
    // every slot whose type is longer than 3 characters, since rows counted from slot 1 would
    // leave out a probe configured below an empty or panel row.
    std::int16_t ProbeCount = 0;

private:
    std::array<ProbeRecord, SlotCapacity> records_{};
};
