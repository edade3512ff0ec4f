#include "setup/ui/SetupWindowCommands.h"
#include "common/StationError.h"
#include "setup/ui/frm_SETUP.h"
#include "setup/ui/frm_skupiny.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/Twips.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <stdexcept>

namespace {

QMdiSubWindow* SubWindowOf(MDI_hlavni& window, const QString& name) {
    for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
        if (w->objectName() == name || (w->widget() && w->widget()->objectName() == name)) return w;
    return nullptr;
}

// After "&Ok" the maps show the stored groups: both closed, map 2 then map 1 opened again.
void ReopenMaps(MDI_hlavni& window, Station& station) {
    for (const char* name : {"frm_Mapa_1", "frm_Mapa_2"})
        if (QMdiSubWindow* map = SubWindowOf(window, QLatin1String(name))) map->close();
    window.ShowMap(2);
    window.ShowMap(1);
    window.Arrange(station.settings.WindowArrangement);
}

void OpenGroupsEditor(MDI_hlavni& window, Station& station) {
    if (QMdiSubWindow* open = SubWindowOf(window, QStringLiteral("frm_skupiny"))) {
        open->show();
        window.MdiArea()->setActiveSubWindow(open);
        return;
    }
    // A fixed tool window without minimise and maximise boxes; the close box (and the keys that
    // close a child window with it) comes with the system menu.
    auto* editor = new frm_skupiny(station, [&window, &station] { ReopenMaps(window, station); });
    QMdiSubWindow* sub = window.MdiArea()->addSubWindow(
        editor, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint);
    sub->setObjectName(QStringLiteral("frm_skupiny"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->move(twips::HalfUpPx(10), twips::HalfUpPx(10));
    sub->show();
}

}  // namespace

void RegisterSetupWindowCommands(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("LoadSetupForm"), [&] {
        const QString error = frm_SETUP::Open(station, window)->Load();
        if (!error.isEmpty()) throw StationError(error);
    });
    window.SetCommand(QStringLiteral("frm_SETUP"),
                      [&] { frm_SETUP::Open(station, window)->ShowMaximised(); });
    window.SetCommand(QStringLiteral("frm_skupiny"), [&] { OpenGroupsEditor(window, station); });
}
