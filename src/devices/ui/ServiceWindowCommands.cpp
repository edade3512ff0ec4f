#include "devices/ui/ServiceWindowCommands.h"
#include "devices/ui/frm_TRV3D.h"
#include "devices/ui/frm_radon.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

void CloseSubWindow(QMdiArea* area, const QString& name) {
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == name) w->close();
}

}  // namespace

void RegisterServiceWindowCommands(MDI_hlavni& window, Station& station) {
    QMdiArea* area = window.MdiArea();
    station.displays.CloseWindow = [area](const QString& name) { CloseSubWindow(area, name); };
    station.displays.ReopenWindow = [area, &window](const QString& name) {
        CloseSubWindow(area, name);
        window.RunCommand(name);
    };
    window.SetCommand(QStringLiteral("frm_TRV3D"), [&station, area] { frm_TRV3D::Open(station, area); });
    window.SetCommand(QStringLiteral("frm_radon"), [&station, area] { frm_radon::Open(station, area); });
}
