#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

using XWindow = quint64;  // an X window id; 0 is none

// The operator's eyes and hands on an X display, with or without a window manager: shown top-level
// windows found by their exact title, their pictures, keys and clicks through xdotool (as a
// keyboard and a mouse give them, to the window that has the keyboard), and the close box's
// request. Every wait is bounded, its timeoutMs counting only the time the test's processes
// rested (PatientWait): a busy machine, however slow, never makes a wait give up.
class XDesktop {
public:
    explicit XDesktop(QString display) : display_(std::move(display)) {}

    // The shown top-level windows titled exactly `title`, or whose whole title `pattern`
    // matches, bottom to top.
    QList<XWindow> Windows(const QString& title) const;
    QList<XWindow> Windows(const QRegularExpression& pattern) const;
    // The topmost such window within timeoutMs, or 0.
    XWindow WaitForWindow(const QString& title, int timeoutMs = 10000) const;
    XWindow WaitForWindow(const QRegularExpression& pattern, int timeoutMs = 10000) const;
    // True once the window is no longer shown, within timeoutMs.
    bool WaitUntilGone(XWindow window, int timeoutMs = 5000) const;
    // Where a shown top-level window lies on the screen; empty when it is not shown.
    QRect Place(XWindow window) const;
    // The same with a window manager's frame (title bar, border) around it.
    QRect Frame(XWindow window) const;
    // What a window manager lets the operator do with the window (_NET_WM_ALLOWED_ACTIONS:
    // "_NET_WM_ACTION_MINIMIZE", ...); empty without one.
    QList<QByteArray> AllowedActions(XWindow window) const;
    // The boxes and functions the program asks a window manager to offer for the window
    // (_MOTIF_WM_HINTS: flags, functions, decorations); empty when it asks nothing.
    QList<long> MotifHints(XWindow window) const;
    // Whether a window manager runs on the display.
    bool HasWindowManager() const;
    // The window that has the keyboard as the X server sees it (the program's window, not a
    // frame), or 0.
    XWindow Focused() const;
    // The shown top-level windows: a menu that opens, or gives way to another, changes them.
    QList<XWindow> ShownIds() const;
    // The titles of every shown top-level window, for a failure to say what the screen held.
    QStringList ShownTitles() const;

    // Gives the window the keyboard, then presses each key (xdotool's names: "alt+s",
    // "Down", "Return", "Escape") one after another.
    bool Keys(XWindow window, const QStringList& keys) const;
    // As Keys, but a key that opens a menu ("alt+s", "Right" to the next menu or into a
    // submenu) is followed by a wait until that menu shows before the next key goes: a busy
    // program takes keys later than they come, and a key that came before its menu opened
    // would go to the window under it. Once the last key is given, waits until the menus the
    // walk opened (a pop-up shown since `shownBefore` included) have closed: the chosen item
    // has then acted. False when a menu did not show, or did not close, within timeoutMs.
    bool MenuKeys(XWindow window, const QStringList& keys, const QList<XWindow>& shownBefore,
                  int timeoutMs = 10000) const;
    // A click as Click, followed by a wait until the pop-up menu it opens shows.
    bool PopUpClick(XWindow window, QPoint at, int timeoutMs = 10000) const;
    // Presses the keys where the keyboard is now, as an operator does, giving it to no window.
    bool KeysWhereTheKeyboardIs(const QStringList& keys) const;
    // Asks the window manager to minimise the window, as its window list or a key of its own does.
    bool Minimise(XWindow window) const;
    // Gives the window the keyboard and types the text.
    bool Type(XWindow window, const QString& text) const;
    // A click at `at`, counted from the window's top left corner.
    bool Click(XWindow window, QPoint at, Qt::MouseButton button = Qt::LeftButton) const;
    // What a click on the title bar's close box asks of the window.
    bool RequestClose(XWindow window) const;

    // The window as the program drew it (other top-level windows over it left out); null on
    // failure.
    QImage Capture(XWindow window) const;
    // The whole screen.
    QImage CaptureScreen() const;
    // Waits until the window's picture differs from `before` in at least `share` of its
    // pixels and then stays still, within timeoutMs. The picture then, or a null one.
    QImage WaitForChange(XWindow window, const QImage& before, double share, int timeoutMs = 5000) const;
    // A window just shown holds what the screen showed there (`screenBefore`) until the
    // program draws it: waits until it is drawn and stays still, within timeoutMs.
    QImage WaitUntilDrawn(XWindow window, const QImage& screenBefore, int timeoutMs = 5000) const;
    // As above, for the topmost window titled `title` at each look: a program may make its
    // window anew while it starts (a web view takes a surface of its own), and the window
    // first shown is then gone.
    QImage WaitUntilDrawn(const QString& title, const QImage& screenBefore, int timeoutMs) const;
    // Waits until the window's picture satisfies `shows` and then stays still, within
    // timeoutMs. The picture then, or a null one.
    QImage WaitUntilShows(XWindow window, const std::function<bool(const QImage&)>& shows, int timeoutMs = 5000) const {
        return WaitUntilStill(window, timeoutMs, shows);
    }
    // Saves the whole screen, as the operator sees it, into build/screens/<name>.png, for a
    // person to look at.
    bool SaveScreen(const QString& name) const { return SavePicture(CaptureScreen(), name); }
    // Saves a picture taken before into build/screens/<name>.png.
    static bool SavePicture(const QImage& picture, const QString& name);

private:
    // Looks every StillMs until `ready` takes a picture and the next look agrees with it.
    QImage WaitUntilStill(XWindow window, int timeoutMs, const std::function<bool(const QImage&)>& ready) const;
    // As above, for the window `find` gives at each look.
    QImage WaitUntilStill(const std::function<XWindow()>& find, int timeoutMs,
                          const std::function<bool(XWindow, const QImage&)>& ready) const;
    // The topmost shown window whose whole title `pattern` matches, or 0.
    XWindow Topmost(const QRegularExpression& pattern) const;
    // Whether the window's picture `now` is its program's own drawing, not what lay beneath.
    bool Drawn(XWindow window, const QImage& now, const QImage& screenBefore) const;
    // Runs xdotool on the display; what it printed goes to `output` when one is given.
    bool Xdotool(const QStringList& arguments, QByteArray* output = nullptr) const;
    // The windows shown that were not `before`, once there is one; empty after timeoutMs.
    QList<XWindow> WaitForNewWindows(const QList<XWindow>& before, int timeoutMs) const;
    QString display_;
};

// The share of pixels in which two pictures of a window differ, the bottom `leftOut` rows
// left out; 1 for pictures of different sizes.
double ChangedShare(const QImage& a, const QImage& b, int leftOut = 0);
// The share of dark pixels (text's ink on a light ground) within `area` of the picture.
double InkShare(const QImage& picture, const QRect& area);
// Whether the main window's status line is what differs: its clock ticks every second.
constexpr int StatusLineRows = 40;
