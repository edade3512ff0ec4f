/*
 * Makes one BrowserProcess per call, parented to the main window, and binds "frm_Browser" to its
 * Show; the process's failure texts go to the warning banner for FailureBannerSeconds.
 */
#include "app/ui/WindowCommands.h"
#include "shell/BrowserProcess.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QCoreApplication>

namespace {
constexpr double FailureBannerSeconds = 3;
}  // namespace

void RegisterBrowserWindow(MDI_hlavni& window, Station& station) {
    auto* browser = new BrowserProcess(
        BrowserProcess::ProgramBeside(QCoreApplication::applicationDirPath()),
        [&station](const QString& text) { station.status.ShowWarning(text, FailureBannerSeconds); },
        &window);
    window.SetCommand(QStringLiteral("frm_Browser"), [browser] { browser->Show(); });
}
