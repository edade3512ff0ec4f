/*
 * Fills the main window's command table, each named command opening its window, with subsystems
 * registering their own commands through helper functions. Commands reach each other by name: a
 * scan runs "frm_Kom" and then finds the new sub-window by object name. State shared between calls
 * lives in what the lambdas capture: the splash pointer, one echo object and one ArchiveWindows.
 */
#include "app/ui/WindowCommands.h"
#include "archive/ui/ArchiveWindows.h"
#include "comm/LanEcho.h"
#include "comm/ui/BusScanWindow.h"
#include "comm/ui/NetScanWindow.h"
#include "devices/ui/FlowSamplerInputWindows.h"
#include "displays/ui/DisplayWindows.h"
#include "comm/RemoteProbeSettings.h"
#include "comm/ui/frm_Kom.h"
#include "shell/ui/FormSize.h"
#include "comm/ui/frm_IPservr.h"
#include "comm/ui/frm_database.h"
#include "devices/ui/frm_BYL02.h"
#include "devices/ui/frm_VASKSERVIS.h"
#include "devices/ui/frm_KOB2.h"
#include "displays/ui/frm_Bargraf.h"
#include "devices/ui/ServiceWindowCommands.h"
#include "setup/ui/SetupWindowCommands.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/frm_About.h"
#include "shell/ui/frm_Splash.h"
#include "shell/ui/frm_LogMe.h"
#include "shell/ui/frm_Login.h"
#include "shell/ui/frm_mail.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

namespace {
// Linear search by the widget's object name; null when no such window is open, which callers use
// to test whether one exists.
QMdiSubWindow* SubWindow(MDI_hlavni& window, const QString& name) {
    for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
        if (w->widget() && w->widget()->objectName() == name) return w;
    return nullptr;
}

// A scan makes room for its answers: the bar graph goes down, the monitor comes up in its
// normal size.
void ShowMonitorForScan(MDI_hlavni& window) {
    if (QMdiSubWindow* bars = SubWindow(window, QStringLiteral("frm_Bargraf"))) bars->showMinimized();
    // The monitor opens minimised, that is hidden: it is shown in either case.
    if (!SubWindow(window, QStringLiteral("frm_Kom"))) window.RunCommand(QStringLiteral("frm_Kom"));
    // Looked up again because RunCommand returns no window; this finds either the monitor already
    // open or the one just made.
    if (QMdiSubWindow* monitor = SubWindow(window, QStringLiteral("frm_Kom"))) {
        monitor->showNormal();
        monitor->show();
        formsize::KeepInArea(monitor);
    }
}

void RegisterInformationWindows(MDI_hlavni& window, Station& station) {
    // Shared by the two lambdas below; QPointer turns null when the splash is destroyed, so the
    // next "frm_Splash" makes a new one.
    auto splash = std::make_shared<QPointer<frm_Splash>>();
    window.SetCommand(QStringLiteral("frm_Splash"), [splash] {
        if (!*splash) *splash = new frm_Splash();
        (*splash)->show();
        (*splash)->raise();
    });
    // Does nothing when the splash was never made or is already destroyed.
    window.SetCommand(QStringLiteral("CloseSplash"), [splash] {
        if (*splash) (*splash)->close();
    });
    window.SetCommand(QStringLiteral("frm_About"), [&] { frm_About::Open(station, &window); });
}

void RegisterNetScan(MDI_hlavni& window, Station& station) {
    // Made once at registration and kept alive by the lambda's copy of the shared pointer, so
    // every scan uses the same echo object.
    auto echo = std::make_shared<LAN::IcmpEcho>(station);
    window.SetCommand(QStringLiteral("net_scan"), [&window, &station, echo] {
        net_scan::Hooks hooks;
        // The scan's station-address window is frm_IPservr, which receives the scan's callback.
        hooks.openStationAddress = [&window, &station](std::function<void()> closed) {
            frm_IPservr::Open(station, &window, std::move(closed));
        };
        hooks.beforeScan = [&window] { ShowMonitorForScan(window); };
        net_scan::Open(station, window.MdiArea(), *echo, std::move(hooks));
    });
}
// The e-mail window: normal and centred from the setup window's button, minimised while the
// alarm e-mail step sends.
void RegisterMailWindow(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("frm_mail"),
                      [&station] { frm_mail::Open(station, MailForm::WindowState::Normal); });
    // The mail form asks for its own window with the state it wants; tied to window, the
    // connection ends when the main window is destroyed.
    QObject::connect(&station.mail, &MailForm::showRequested, &window,
                     [&station](MailForm::WindowState state) { frm_mail::Open(station, state); });
}
}  // namespace

// window and station are captured by reference, so both must outlive every command call.
void RegisterWindowCommands(MDI_hlavni& window, Station& station) {
    window.SetCommand(QStringLiteral("frm_Adresy"), [&] { frm_Adresy::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_Bargraf"), [&] {
        frm_Bargraf::Open(station, window.MdiArea(), window.PopupMenu());
    });
    RegisterInformationWindows(window, station);
    RegisterNetScan(window, station);
    window.SetCommand(QStringLiteral("frm_Login"), [&] {
        frm_Login::Open(station, [&window] { window.ApplyAccessRights(); }, &window);
    });
    window.SetCommand(QStringLiteral("frm_LogMe"), [&] { frm_LogMe::Open(station, &window); });
    // One ArchiveWindows serves the four archive commands below; the lambdas copy only its
    // pointer.
    auto* archive = new ArchiveWindows(station, window.MdiArea());
    window.SetCommand(QStringLiteral("frm_Main"), [archive] { archive->OpenQuery(); });
    window.SetCommand(QStringLiteral("m23d"),
                      [archive, &station] { archive->OpenQueryForProbe(station.displays.SelectedProbe); });
    window.SetCommand(QStringLiteral("frm_QN2000"), [archive] { archive->OpenImport(); });
    window.SetCommand(QStringLiteral("frm_TAMBO"), [archive] { archive->OpenGenerator(); });
    window.SetCommand(QStringLiteral("frm_Kom"), [&] { frm_Kom::Open(station, window.MdiArea()); });
    window.SetCommand(QStringLiteral("frm_BYL02"), [&] { frm_BYL02::Open(station, window.MdiArea()); });
    frm_BYL02::OpenOnCodeRead(station, window.MdiArea());
    window.SetCommand(QStringLiteral("frm_KOB2"), [&] { frm_KOB2::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_database"), [&] { frm_database::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_IPservr"), [&] { frm_IPservr::Open(station, &window); });
    window.SetCommand(QStringLiteral("frm_VASKSERVIS"),
                      [&] { frm_VASKSERVIS::Open(station, window.MdiArea()); });
    // An empty text means the import went well; otherwise it shows in the banner for 3 seconds.
    window.SetCommand(QStringLiteral("ImportRemoteProbeSettings"), [&] {
        const QString problem = ImportRemoteProbeSettings(station);
        if (!problem.isEmpty()) station.status.ShowWarning(problem, 3);
    });
    RegisterMailWindow(window, station);
    RegisterSetupWindowCommands(window, station);
    // Opened outside the command table as well, on the first cycle.
    frm_Bargraf::OpenOnFirstCycle(station, window.MdiArea(), window.PopupMenu());

    RegisterDisplayWindows(window, station);
    flowsamplerinput::RegisterWindows(window, station);
    RegisterServiceWindowCommands(window, station);
}
