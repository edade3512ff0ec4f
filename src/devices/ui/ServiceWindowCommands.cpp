#include "devices/ui/ServiceWindowCommands.h"
#include "devices/ui/frm_TRV3D.h"
#include "devices/ui/frm_panel.h"
#include "devices/ui/frm_panelS.h"
#include "devices/ui/frm_radon.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QMdiArea>

namespace {
// The panel windows are modal over the setup window and built afresh at each opening: they
// keep nothing between openings but what "Ok" saved.
template <class Form>
void OpenModal(Station& station, QWidget* parent) {
    Form form(station, parent);
    form.exec();
}
}  // namespace

void RegisterServiceWindowCommands(MDI_hlavni& window, Station& station) {
    QMdiArea* area = window.MdiArea();
    window.SetCommand(QStringLiteral("frm_TRV3D"), [&station, area] { frm_TRV3D::Open(station, area); });
    window.SetCommand(QStringLiteral("frm_radon"), [&station, area] { frm_radon::Open(station, area); });
    window.SetCommand(QStringLiteral("frm_panel"),
                      [&station, &window] { OpenModal<frm_panel>(station, &window); });
    window.SetCommand(QStringLiteral("frm_panelS"),
                      [&station, &window] { OpenModal<frm_panelS>(station, &window); });
}
