#include "shell/ui/MDI_hlavni.h"
#include "setup/ProbeSetupLoad.h"
#include "setup/ProbeTableFill.h"
#include "shell/Station.h"
#include "shell/ui/KeyboardReturn.h"
#include <QAudioDevice>
#include <QMediaDevices>
#include <QScreen>

// The steps the start-up asks of the main window.

void MDI_hlavni::ShowSplash() { Run(QStringLiteral("frm_Splash"), OnError::Propagate); }
// Closing a splash that was never there does nothing, also without its window.
void MDI_hlavni::CloseSplash() {
    if (HasCommand(QStringLiteral("CloseSplash"))) Run(QStringLiteral("CloseSplash"));
}
// Maximised by the window manager; where there is none (a bare X server) the window would
// keep its first small size, so its normal size is the screen's already.
void MDI_hlavni::ShowMainWindow() {
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    showMaximized();
    // Where no window manager activates it, the keys would go nowhere until a click.
    GiveWindowTheKeyboard(this);
}
bool MDI_hlavni::HasSoundDevice() { return !QMediaDevices::audioOutputs().isEmpty(); }

QString MDI_hlavni::LoadSetupForm() {
    if (HasCommand(QStringLiteral("LoadSetupForm"))) {
        Run(QStringLiteral("LoadSetupForm"), OnError::Propagate);
        return {};
    }
    // Until the setup window is there, its load is the reading of DIDU.CFG (with the floors
    // of the period and time-out, so a station without the file still measures) and the
    // probe table built from the grid.
    const QString configError = LoadProbeSetup(station_);
    const QString tableError = LoadProbeTableFromGrid(station_);
    return configError.isEmpty() ? tableError : configError;
}

void MDI_hlavni::ShowMap(int group) { ShowMapWindow(group, OnError::Propagate); }

void MDI_hlavni::EnableMainTimer() {
    startupDone_ = true;
    longTimer1_.SetEnabled(true);
}
