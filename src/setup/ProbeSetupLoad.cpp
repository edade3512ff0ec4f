#include "setup/ProbeSetupLoad.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "shell/Station.h"
#include <QFileInfo>

namespace {
constexpr float DefaultAnswerTimeoutMs = 1000;
constexpr double ShortestDataPeriod = 1;
}  // namespace

QString LoadProbeSetup(Station& station) {
    station.setupGrid.Prepare();
    station.setupGrid.ClearSetupGrid();
    const QString file = probeconfig::ResolvePath(station.folder.Root(),
                                                  QLatin1String(StationFolder::ProbeConfig));
    const bool present = QFileInfo::exists(file);
    const QString error = LoadSaveProbeConfig(station, probeconfig::Load);
    if (!(station.comm.AnswerTimeout > 0)) station.comm.AnswerTimeout = DefaultAnswerTimeoutMs;
    if (!(station.cycle.DataPeriod >= ShortestDataPeriod)) station.cycle.DataPeriod = ShortestDataPeriod;
    return present ? error : QString();
}
