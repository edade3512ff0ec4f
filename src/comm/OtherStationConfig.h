#pragma once
#include "comm/OtherStationFiles.h"
#include <QString>

class Station;

// Another station's probe configuration "DIDU.CFG", read from its folder (usually a network
// mount) off the station's thread, bounded by the largest such file a station writes.
namespace comm {

// The file in `folder`, found in any letter case, on the folder's current-data reader; waited
// for at most the answer time-out.
ServedFile ReadOtherStationConfig(Station& station, const QString& folder);
// The same on the folder's bulk reader, for a read the cycle must not wait behind (a row
// import); waited for while it moves.
ServedFile ReadOtherStationConfigInBulk(Station& station, const QString& folder);

}  // namespace comm
