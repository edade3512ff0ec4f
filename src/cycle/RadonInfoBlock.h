#pragma once

class Station;

// The radon probe's part of the information step, in the turn of a KORVIN probe whose
// information window is open: device code, serial number, parameters and data every time,
// the information text, then the one request frm_radon left. Exchanges go over the route the
// cycle set for the turn (RequestLink, RequestPort).
void RunRadonInfoBlock(Station& station, int slot);
