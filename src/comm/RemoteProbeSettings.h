#pragma once
#include <QString>

class Station;

// Probes measured by another station ("FILE:<folder>") show with that station's settings:
// for every such slot the block of the server's "DIDU.CFG" that its "Konfigurace" names
// (" - FILE:K" and the server's slot, as the row import leaves it) gives the periods, unit,
// range, limits, name and background of the local probe record, when its type matches.
// The configuration grid and the local file stay as they are.
//
// A server file that is missing, shorter than 64 blocks or garbled in the block asked, or
// whose folder does not answer within the answer time-out, changes nothing; the problems are returned in one text ("" when there were none) for the
// caller's banner. A server file byte for byte equal to the local one is skipped.
QString ImportRemoteProbeSettings(Station& station);
