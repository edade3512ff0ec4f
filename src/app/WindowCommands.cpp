/*
 * Binds the main window's "frm_Adresy", "frm_Bargraf" and "frm_Main" commands to code that opens
 * those windows, and asks the bar graph to open by itself on the first cycle. The archive query is
 * looked up by object name, so a repeated command shows the existing window instead of adding one.
 */
#include "app/WindowCommands.h"
#include "archive/ui/frm_Main.h"
#include "comm/ui/BusScanWindow.h"
#include "displays/ui/frm_Bargraf.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// The archive query window lives for the rest of the run once opened, like the original's.
void OpenArchiveQuery(MDI_hlavni& window, Station& station) {
    QMdiArea* area = window.MdiArea();
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_Main")) {
            w->show();
            return;
        }
    // None open yet: a new frm_Main goes into a sub-window of its own, which the area takes as its
    // child.
    QMdiSubWindow* sub = area->addSubWindow(new frm_Main(station));
    sub->show();
}
}  // namespace

// The lambdas capture window and station by reference, so both must outlive every command call.
void RegisterWindowCommands(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("frm_Adresy"), [&] { frm_Adresy::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_Bargraf"), [&] {
        frm_Bargraf::Open(station, window.MdiArea(), window.PopupMenu());
    });
    window.SetCommand(QStringLiteral("frm_Main"), [&] { OpenArchiveQuery(window, station); });
    frm_Bargraf::OpenOnFirstCycle(station, window.MdiArea(), window.PopupMenu());
}
