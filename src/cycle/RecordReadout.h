#pragma once

class Station;
struct SlotRoute;

// Moves the records a VASK data module keeps for this probe's channel into the probe's
// archive. While they are read the main timer is stopped and the data period is 3 s (the
// records carry Tint 3); both are put back as they were, whatever ends the read-out.
// A record already archived (a module not cleared after an earlier read-out) is skipped; so
// is, reported once, a record that can never be stored (a time that makes no date, a value
// the archive refuses). True when every record the module reported reached the archive or
// was skipped so: the module's memory is cleared after the cycle only when this holds for
// every active channel probe of the module.
bool ReadModuleRecords(Station& station, int slot, const SlotRoute& route, int channel);

// Asks the operator whether to read the records a display panel holds (only when it holds
// any) and, on Yes, archives them from the last to the first. Channel c of a record goes to
// the probe of line c of the listed panel with this panel's address and link ("?" lines to
// none); a panel that is not listed puts channel c into slot c. A record already archived
// to the minute is not added again.
void ReadPanelRecords(Station& station, int slot, const SlotRoute& route);

// The probe slot that channel c (1..16) of the panel at `address` on `route` feeds; 0: none.
int PanelChannelSlot(const Station& station, const SlotRoute& route, int address, int channel);
