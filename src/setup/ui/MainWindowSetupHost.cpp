/*
 * Puts SetupWindowHost onto the main window. The bar graph is found among the MDI sub-windows by
 * its widget's object name, windows are opened through RunCommand by name, and menu entries are
 * reached by "m2(i)" names. Each missing window or entry is skipped.
 */
#include "setup/ui/MainWindowSetupHost.h"
#include "cycle/MeasureAllProbes.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// The device entries of "&Příkazy" that switching the cycle back on disables.
constexpr int DeviceEntries[] = {1, 2, 3, 4, 6, 8, 9, 10, 11};
}

void MainWindowSetupHost::MinimiseSetup() {
    if (!setup_) return;
    // The window is minimised and then hidden, so it also leaves the MDI area's minimised row.
    setup_->showMinimized();
    setup_->hide();
}

QMdiSubWindow* MainWindowSetupHost::BarGraph() const {
    for (QMdiSubWindow* w : main_.MdiArea()->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_Bargraf")) return w;
    return nullptr;
}

void MainWindowSetupHost::PutAwayBarGraph() {
    if (QMdiSubWindow* bar = BarGraph()) bar->showMinimized();
}

void MainWindowSetupHost::RestoreBarGraph() {
    // The window is asked for by its command name before it is looked up and shown.
    main_.RunCommand(QStringLiteral("frm_Bargraf"));
    UpdateShownSlots(station_);
    station_.displays.BarGraph.Relayout();
    if (QMdiSubWindow* bar = BarGraph()) {
        bar->showNormal();
        bar->show();
    }
    main_.Arrange(station_.settings.WindowArrangement);
}

void MainWindowSetupHost::UnlockMainMenus() { main_.LockMainMenus(0); }

void MainWindowSetupHost::ResetCommandMenu() {
    // Entry 0 is the pause toggle, and it is only unchecked; the device entries are disabled.
    if (QAction* pause = main_.Item(QStringLiteral("m2(0)"))) pause->setChecked(false);
    for (int i : DeviceEntries)
        if (QAction* entry = main_.Item(QStringLiteral("m2(%1)").arg(i))) entry->setEnabled(false);
}

void MainWindowSetupHost::OpenWindow(const QString& name) { main_.RunCommand(name); }

void MainWindowSetupHost::ProcessEvents() { QCoreApplication::processEvents(); }
