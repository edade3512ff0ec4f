#include "app/WindowCommands.h"
#include "comm/ui/BusScanWindow.h"
#include "displays/ui/frm_Bargraf.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"

void RegisterWindowCommands(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("frm_Adresy"), [&] { frm_Adresy::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_Bargraf"), [&] {
        frm_Bargraf::Open(station, window.MdiArea(), window.PopupMenu());
    });
    frm_Bargraf::OpenOnFirstCycle(station, window.MdiArea(), window.PopupMenu());
}
