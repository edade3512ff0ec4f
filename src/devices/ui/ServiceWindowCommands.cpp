#include "devices/ui/ServiceWindowCommands.h"
#include "devices/ui/frm_TRV3D.h"
#include "devices/ui/frm_radon.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QMdiArea>

void RegisterServiceWindowCommands(MDI_hlavni& window, Station& station) {
    QMdiArea* area = window.MdiArea();
    window.SetCommand(QStringLiteral("frm_TRV3D"), [&station, area] { frm_TRV3D::Open(station, area); });
    window.SetCommand(QStringLiteral("frm_radon"), [&station, area] { frm_radon::Open(station, area); });
}
