/*
 * Start-up load of the probe setup: the grid is prepared and emptied, the configuration file is
 * loaded and the timing floors are applied. A load error counts only if the file exists.
 */
#include "setup/ProbeSetupLoad.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "shell/Station.h"
#include <QFileInfo>

QString LoadProbeSetup(Station& station) {
    station.setupGrid.Prepare();
    station.setupGrid.ClearSetupGrid();
    const QString file = probeconfig::ResolvePath(station.folder.Root(),
                                                  QLatin1String(StationFolder::ProbeConfig));
    // The file is checked for before the load, so that the error for a file that is not there can
    // be turned into "" below.
    const bool present = QFileInfo::exists(file);
    const QString error = LoadSaveProbeConfig(station, probeconfig::Load);
    probeconfig::HoldTimings(station.comm.AnswerTimeout, station.cycle.DataPeriod);
    return present ? error : QString();
}
