#pragma once
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DisplayedStation;

// The child windows the station's main window shows, as the window driver preloaded into the
// station reports them (support/windowdriver): what the X display alone cannot tell, since
// child windows are drawn inside the main window.
struct ShownChild {
    QString name;   // its form's objectName
    QString state;  // "normal", "maximised" or "minimised"
    QRect place;    // in the main window's pixels
    QSize form;     // the form inside the frame
    QPoint closeBox;  // the middle of its title bar's close box; (-1, -1) without one
    QPoint maximiseBox;  // the same of its maximise box
    QPoint minimiseBox;  // and of its minimise box
    QMap<QString, QRect> buttons;  // its named buttons shown, by objectName
    bool HasCloseBox() const { return closeBox.x() >= 0; }
    bool HasMinimiseBox() const { return minimiseBox.x() >= 0; }
};

// The widget with the keyboard focus; a line edit's cursor and text.
struct ShownFocus {
    QString name;
    int cursor = -1;
    QString text;
};

struct ShownChildren {
    QList<ShownChild> children;
    std::optional<QPoint> restoreBox;  // a maximised child's restore box, on the menu bar
    // The part of the MDI area a child window is seen in, its scroll bars and the warning
    // banner, each while shown.
    std::optional<QRect> area, hscroll, vscroll, banner;
    QString bannerText;
    QStringList bannersSeen;  // each showing of the banner since the start, its text, the latest last
    std::optional<ShownFocus> focus;
    // What each text box of the windows ReportTexts named shows, by "<window>/<box>" (objectNames).
    QMap<QString, QString> texts;
    // Whether each named menu item (objectName) can be chosen now.
    QMap<QString, bool> items;
    // Each window of its own (objectName) minimised since the start, in turn.
    QStringList minimisedSeen;
    // The named menu items that show a tick.
    QStringList ticked;
    // The menus dropped down now (objectNames; "-" for one without a name).
    QStringList menus;

    std::optional<ShownChild> Find(const QString& name) const;
};

// Makes the station report its child windows; before DisplayedStation::Start().
void ReportChildWindows(DisplayedStation& station);
// Makes the report hold what the text boxes of these windows show (objectNames); with
// ReportChildWindows.
void ReportTexts(DisplayedStation& station, const QStringList& windows);
// What the station shows now: the report is asked for afresh and read once the station has
// written it, so that it holds everything the station did before the call (a report written
// before, read at once, may not yet hold a window moved or shown a moment ago). Empty when no
// report comes before the test's processes rested timeoutMs (PatientWait).
ShownChildren ReadShownChildren(const DisplayedStation& station, int timeoutMs = 10000);
// Waits until the report satisfies `done`, at most until the test's processes rested timeoutMs;
// the report then, or nothing.
std::optional<ShownChildren> WaitForChildren(const DisplayedStation& station,
                                             const std::function<bool(const ShownChildren&)>& done,
                                             int timeoutMs = 5000);
