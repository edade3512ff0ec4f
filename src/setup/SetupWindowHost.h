#pragma once
#include <QString>

// What the setup commands need of the screen around them: the setup window itself, the
// bar-graph window, the main window's menus and the windows other subsystems open. The
// setup window implements it over the main window; tests record the calls.
class SetupWindowHost {
public:
    virtual ~SetupWindowHost() = default;
    virtual void MinimiseSetup() = 0;
    // The bar-graph window put away (minimised), then back in normal size with its rows laid
    // out again for the current probe count, and the children arranged.
    virtual void PutAwayBarGraph() = 0;
    virtual void RestoreBarGraph() = 0;
    // LockMainMenus(0).
    virtual void UnlockMainMenus() = 0;
    // "Datový cyklus OFF" unchecked and the device entries of "&Příkazy" disabled.
    virtual void ResetCommandMenu() = 0;
    // A window of another subsystem by its name ("frm_panel", "frm_mail", ...).
    virtual void OpenWindow(const QString& name) = 0;
    // Pending window events processed.
    virtual void ProcessEvents() = 0;
};
