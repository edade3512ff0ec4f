#pragma once
#include "shell/WindowLayout.h"
#include <QDateTime>
#include <QStringList>

class Station;

// The three ways out of the program: the menu item "Konec &programu", the close box of the
// main window, and the unloading of the main window (which is also how SIGTERM and the end
// of the desktop session stop the station).
enum class ExitRoad { Menu, CloseBox, Unload };

// What the exit roads need of the windows.
class ExitWindows {
public:
    virtual ~ExitWindows() = default;
    virtual void CloseSplash() {}
    virtual void StopMainTimer() {}
    virtual void UnloadArchiveWindow() {}
    // The window states and positions as ZOLT.INI keeps them, taken now.
    virtual WindowLayout CurrentLayout() { return {}; }
};

namespace exitroads {
QString QuestionText(ExitRoad road);
inline constexpr const char* QuestionTitle = "Dotaz";

// The switched-off current-data file: the time "hh:nn:ss dd.mm.yyyy", then "OFF".
QStringList OffFileLines(const QDateTime& now);
}  // namespace exitroads

// Saves ZOLT_PC.CFG, then asks (unless ask is false: nobody is there to answer a signal or
// the end of the session). On No returns false and the program goes on. On Yes sets
// RunState 5, marks the station switched off in DIDU.AKT, publishes it when sharing is on
// (waiting for the copy while the share moves it, no event running meanwhile: no window opens
// and no second stop takes part; given up once the share moved nothing for the stall limit),
// closes the UDP socket and the serial ports, saves ZOLT.INI on the menu and close-box roads,
// and returns true: the caller then ends the program at once. A step that fails is shown in
// the banner and the remaining steps still run.
bool RunExitRoad(Station& station, ExitRoad road, ExitWindows& windows, bool ask = true);
