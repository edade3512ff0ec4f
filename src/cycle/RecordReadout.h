#pragma once

class Station;
struct SlotRoute;

// Moves the records a VASK data module keeps for this probe's channel into the probe's
// archive. While they are read the main timer is stopped and the data period is 3 s (the
// records carry Tint 3); both are put back as they were, whatever ends the read-out.
// A record already archived (a module not cleared after an earlier read-out) is skipped.
// True when every record the module reported reached the archive: only then may the
// module's memory be cleared after the cycle.
bool ReadModuleRecords(Station& station, int slot, const SlotRoute& route, int channel);
