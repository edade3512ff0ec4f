#include "shell/ui/MDI_hlavni.h"
#include "comm/SerialPortModule.h"
#include "common/Prompt.h"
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
            if (const QString why = WhyCommandItemCannotAct(); !why.isEmpty()) {
                station_.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(), why);
                return;
            }
            RunCommandItem(window);
        });
    }
    // The tick and the device items follow the pause whichever window paused the cycle or
    // let it go on (a service window's Escape, the set-up window's "&Měření").
    connect(&station_.cycle.CyclePaused, &PauseFlag::changed, this, &MDI_hlavni::ShowPause);
}

// The device items talk to the probes themselves, which the running cycle does too: they act
// only while the cycle is paused, and only for a level that may use them. An item that
// cannot act says why rather than doing nothing.
QString MDI_hlavni::WhyCommandItemCannotAct() const {
    if (!Allowed("pri")) return QStringLiteral("K tomuto příkazu nemáte oprávnění");
    if (!station_.cycle.CyclePaused)
        return QStringLiteral("Příkaz lze použít jen při zastaveném datovém cyklu "
                              "(zaškrtněte \"Datový cyklus OFF\").");
    return {};
}

void MDI_hlavni::ShowPause(bool paused) {
    items_[M2(0)]->setChecked(paused);
    EnableCommandItems(paused);
}

void MDI_hlavni::EnableCommandItems(bool enabled) {
    for (int i : kCommandItems) items_[M2(i)]->setEnabled(enabled);
}

void MDI_hlavni::TogglePause() {
    // The click flipped the check mark; the pause decides it (ShowPause).
    if (!station_.cycle.CyclePaused) {
        if (!Allowed("pri")) {
            ShowPause(false);
            return;
        }
        CloseSerialPorts(station_);
        station_.cycle.CyclePaused = true;
        QCoreApplication::processEvents();
        // The menu drops down again, now with its items usable.
        if (QMenu* pri = findChild<QMenu*>(QStringLiteral("pri")); pri && isVisible())
            menuBar()->setActiveAction(pri->menuAction());
    } else {
        // Greyed at once, before the events below: no device item is chosen meanwhile.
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
