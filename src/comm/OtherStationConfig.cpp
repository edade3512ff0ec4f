/*
 * Reads another station's probe configuration file, bounded by probeconfig::LargestStationFile,
 * either on the current-data lane under the default answer time-out or on the bulk lane, waited
 * for while it moves.
 */
#include "comm/OtherStationConfig.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"

namespace comm {

ServedFile ReadOtherStationConfig(Station& station, const QString& folder) {
    return ReadOtherStationFile(station, folder, QLatin1String(StationFolder::ProbeConfig),
                                probeconfig::LargestStationFile);
}

ServedFile ReadOtherStationConfigInBulk(Station& station, const QString& folder) {
    return ReadOtherStationFileInBulk(station, folder, QLatin1String(StationFolder::ProbeConfig),
                                      probeconfig::LargestStationFile);
}

}  // namespace comm
