#pragma once
#include "setup/SetupWindowHost.h"

class MDI_hlavni;
class QMdiSubWindow;
class Station;

// The setup commands' screen around them, over the main window: its MDI area with the
// setup and bar-graph windows, its menus and its registered window commands.
class MainWindowSetupHost final : public SetupWindowHost {
public:
    MainWindowSetupHost(Station& station, MDI_hlavni& main, QMdiSubWindow* setupWindow)
        : station_(station), main_(main), setup_(setupWindow) {}

    void MinimiseSetup() override;
    void PutAwayBarGraph() override;
    void RestoreBarGraph() override;
    void UnlockMainMenus() override;
    void ResetCommandMenu() override;
    void OpenWindow(const QString& name) override;
    void ProcessEvents() override;

private:
    QMdiSubWindow* BarGraph() const;

    Station& station_;
    MDI_hlavni& main_;
    QMdiSubWindow* setup_;
};
