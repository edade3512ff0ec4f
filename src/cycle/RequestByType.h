#pragma once
#include "cycle/ProbeReading.h"

class Station;
struct SlotRoute;

// The 25 probe types the cycle measures (compared whole and case-sensitively).
bool IsMeasuredType(const QString& type);

// Asks the probe in the slot for its reading with the command codes of its type, through
// ProbeTransaction and the command table (a code no family has registered fails like a
// silent device). Leaves the reading in the current archive record as well, where the later
// steps of the cycle find it.
ProbeReading RequestByType(Station& station, int slot, const SlotRoute& route, int firstCycle);

// Channel of an aerosol monitor slot by the first keyword in its name, or -1.
int AerosolChannelOf(const QString& name);
