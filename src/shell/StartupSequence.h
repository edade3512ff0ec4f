#pragma once
#include "shell/WindowLayout.h"
#include <QString>
#include <functional>

class Station;

// What the start-up needs of the windows. The main window implements it; tests record it.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    virtual void ShowSplash() {}
    virtual void CloseSplash() {}
    virtual void ShowMainWindow() {}
    virtual bool HasSoundDevice() { return false; }
    // Loads the setup window without showing it; its load reads DIDU.CFG into the grid and
    // the probe table. Returns the text for the warning banner, "" when all went well.
    virtual QString LoadSetupForm() { return {}; }
    virtual void ApplyAccessRights() {}
    virtual void ShowMap(int group) { Q_UNUSED(group); }
    virtual void EnableGroupMenu(int group) { Q_UNUSED(group); }
    virtual void ApplyWindowLayout(const WindowLayout& layout) { Q_UNUSED(layout); }
    virtual void ArrangeWindows(int arrangement) { Q_UNUSED(arrangement); }
    virtual void EnableMainTimer() {}
};

// Brings the station from nothing to a running measurement cycle, in a fixed order: splash
// and main window, users, working folders, settings files (written with defaults when
// missing), this year's archive databases, the probe configuration, the per-probe state,
// device codes, groups and maps, window layout, remote probe settings, display panels, the
// first cycle, and the main timer. A step that fails closes the splash, shows its error
// text in the warning banner for 3 s, and the start-up goes on with the next step.
class StartupSequence {
public:
    using CycleRunner = std::function<void(int firstCycle)>;

    StartupSequence(Station& station, StartupWindows& windows, CycleRunner runCycle);

    void Run();

    // Called with the name of every step as it begins (for logs and tests).
    std::function<void(const QString& step)> onStep;

private:
    // Runs one step under the failure rule; the step returns its banner text.
    void Step(const QString& name, const std::function<QString()>& body);
    QString EnsureFolder(const QString& name);

    Station& station_;
    StartupWindows& windows_;
    CycleRunner runCycle_;
};
