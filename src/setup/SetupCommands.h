#pragma once
#include <QString>
#include <optional>

class SetupWindowHost;
class Station;

// The buttons of the setup window's left panel, by their index in the window's button row
// (0 "&Měření", 1 "&Zápis do sond", 2 "&Načti CFG", 3 "QN-HU16", 4 "QN-YK4T",
// 5 "&Uložit CFG", 6 "E-mail", 7 "U&ložit CFG jako", 8 "Xport").
namespace setupcommands {

enum Button : int {
    Measure = 0,
    WriteProbes = 1,
    LoadFile = 2,
    Panels = 3,
    DataPanels = 4,
    Save = 5,
    Email = 6,
    SaveAs = 7,
    Export = 8,
};

// The refusal a level gets for a button ("" when allowed); title "Nastavení".
QString RightsRefusal(int accessLevel, int button);

// Failures of a button show this text followed by the reason.
QString FailureText(const QString& reason);

// The texts the boxes " DATA " and "TIMEOUT" show.
struct TimingTexts {
    QString answerTimeout;
    QString dataPeriod;
};
TimingTexts CurrentTimingTexts(const Station& station);

// Whether the buttons take a click now: not while a row import holds the grid, when a save
// would lack the rows it brings, and a load, a write into the probes or measuring would work
// on a grid about to change.
bool TakesButtons(const Station& station);

// The full path of the station's own configuration file, in whatever letter case it has.
QString StationConfigPath(const Station& station);

// "&Uložit CFG" and "U&ložit CFG jako" after the rights test: the time-out and period typed
// in the boxes are taken (a period below 1 s becomes 1, a time-out not above 0 is saved as
// 1000 ms), the grid is saved to path and the probe table rebuilt. The boxes then show what
// was saved. Returns "" or the reason the file could not be written; while a row import
// holds the grid nothing is taken or written and the hold's reason is returned.
QString SaveConfig(Station& station, const QString& timeoutText, const QString& periodText,
                   const QString& path, TimingTexts& shown);

// "&Načti CFG" with a chosen file: the grid emptied and loaded, the probe table rebuilt, the
// time-out and period with the floors the start-up gives them. Returns "" or the reason;
// while a row import holds the grid nothing changes and the hold's reason is returned.
QString LoadConfig(Station& station, const QString& path, TimingTexts& shown);

// The dialog set-ups of the two file buttons.
struct DialogSetup {
    QString title;
    QString filter;
    QString fileName;
};
DialogSetup SaveAsDialog();
DialogSetup LoadDialog();

// "&Měření": the window put away, counters and device codes of every slot reset, the codes
// asked again, menus unlocked, the bar graph laid out again, the monitor panes cleared and
// at last the cycle resumed, so that the next due tick measures.
void ResumeMeasuring(Station& station, SetupWindowHost& host);

// The window a button opens ("" for the others).
QString WindowOf(int button);

}  // namespace setupcommands
