#include "shell/ui/MDI_hlavni.h"
#include "comm/SerialPortModule.h"
#include "shell/AccessRights.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <utility>

// "&Příkazy": the pause of the data cycle ("Datový cyklus OFF") and the service and scan
// windows, usable only while the cycle is paused.

namespace {
// Items of "&Příkazy" that only make sense while the cycle is paused.
const int kCommandItems[] = {1, 2, 3, 4, 6, 8, 9, 10, 11};

QString M2(int i) { return QStringLiteral("m2(%1)").arg(i); }
}  // namespace

void MDI_hlavni::BuildCommandMenu() {
    QMenu* pri = AddMenu(QStringLiteral("pri"), QStringLiteral("&Příkazy"));
    const std::pair<int, const char*> commands[] = {
        {0, "Datový cyklus OFF"},       {1, "Identifikace NET dle IP"},
        {2, "Identifikace  RS-485 /  RS-232"}, {3, "VASK komunikace"},
        {4, "Transport dat z QN2000"},  {6, "Sonda KOB2 /KOB3"},
        {8, "Aerosoly BLY_02"},         {9, "VENTRIK průtok"},
        {10, "TEZA-10"},                {11, "QN_OJ1"}};
    const QHash<int, QString> windows{
        {1, "net_scan"},  {2, "frm_Adresy"}, {3, "frm_VASKSERVIS"}, {4, "frm_QN2000"},
        {6, "frm_KOB2"},  {8, "frm_BYL02"},  {9, "frm_VENTRIK"},    {10, "frm_TEZA10"},
        {11, "frm_QNOJ1"}};
    for (const auto& [i, caption] : commands) {
        QAction* a = AddItem(pri, M2(i), QString::fromUtf8(caption));
        if (i == 0) {
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, &MDI_hlavni::TogglePause);
            continue;
        }
        const QString window = windows.value(i);
        connect(a, &QAction::triggered, this, [this, window] {
            if (!Allowed("pri") || !station_.cycle.CyclePaused) return;
            RunCommandItem(window);
        });
    }
}

void MDI_hlavni::EnableCommandItems(bool enabled) {
    for (int i : kCommandItems) items_[M2(i)]->setEnabled(enabled);
}

void MDI_hlavni::TogglePause() {
    QAction* pause = items_[M2(0)];
    // The check mark was already flipped by the click.
    if (pause->isChecked()) {
        if (!Allowed("pri")) {
            pause->setChecked(false);
            return;
        }
        CloseSerialPorts(station_);
        station_.cycle.CyclePaused = true;
        EnableCommandItems(true);
        QCoreApplication::processEvents();
        // The menu drops down again, now with its items usable.
        if (QMenu* pri = findChild<QMenu*>(QStringLiteral("pri")); pri && isVisible())
            menuBar()->setActiveAction(pri->menuAction());
    } else {
        EnableCommandItems(false);
        station_.comm.monitor.ClearPanes();
        QCoreApplication::processEvents();
        station_.cycle.CyclePaused = false;
    }
}

// The service and scan windows of "&Příkazy"; a failure is shown in a message box and ends
// the command.
void MDI_hlavni::RunCommandItem(const QString& window) {
    const bool clearsMonitor =
        window == QLatin1String("net_scan") || window == QLatin1String("frm_VASKSERVIS");
    if (clearsMonitor) {
        station_.comm.monitor.ClearPanes();
        QCoreApplication::processEvents();
    }
    if (window == QLatin1String("frm_Adresy"))
        ShowInNormalSize(QStringLiteral("frm_Kom"), true, OnError::MessageBox);
    if (window == QLatin1String("frm_VASKSERVIS"))
        ShowInNormalSize(QStringLiteral("frm_Kom"), false, OnError::MessageBox);
    Run(window, OnError::MessageBox);
    if (window == QLatin1String("frm_VASKSERVIS")) {
        // The monitor goes beside the module's window, 100 twips from the top and 200 to
        // the right of its width.
        QMdiSubWindow* vask = SubWindow(window);
        QMdiSubWindow* kom = SubWindow(QStringLiteral("frm_Kom"));
        if (vask && kom) kom->move(vask->width() + 200 / twips::PerPixel, 100 / twips::PerPixel);
    }
}
