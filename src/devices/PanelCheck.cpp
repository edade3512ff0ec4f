#include "devices/PanelCheck.h"
#include "shell/Station.h"

QString CheckPanelsAndDownloadRecords(Station& station) {
    Q_UNUSED(station);
    return {};
}
