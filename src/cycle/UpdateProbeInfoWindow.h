#pragma once

class Station;
struct SlotRoute;

// The last step of a probe's turn: while the information window is open for the probe, the
// exchanges of its type for that window and the probe's service window ("BLY_02" once per
// run, "KORVIN", "TRV4T", "TRV3D"; other types none), on the link the turn asked it through.
void UpdateProbeInfoWindow(Station& station, int slot, const SlotRoute& route);
