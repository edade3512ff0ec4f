#include "app/WindowCommands.h"
#include "comm/ui/BusScanWindow.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"

void RegisterWindowCommands(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("frm_Adresy"), [&] { frm_Adresy::Open(station, &window); });
}
