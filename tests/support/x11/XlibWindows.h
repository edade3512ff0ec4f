#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// What the X server on a display holds, asked directly through Xlib: its shown top-level
// windows with their titles, a window's picture, and the close request a window manager
// sends when the operator clicks a title bar's close box. Without a window manager the
// program's windows are the root window's own children; under one, each is found inside its
// frame.
namespace xlib {

struct ShownWindow {
    quint64 id = 0;
    QString title;
};

// Bottom to top, as they are stacked.
QList<ShownWindow> ShownWindows(const QString& display);
// The window's own picture (Xvfb leaves out other top-level windows over it); null when the
// window is gone or not shown.
QImage Picture(const QString& display, quint64 window);
// The whole screen.
QImage ScreenPicture(const QString& display);
// Where a shown top-level window lies on the screen; empty when it is not shown.
QRect Geometry(const QString& display, quint64 window);
// The same with the window manager's frame around it (the window itself without one).
QRect FrameGeometry(const QString& display, quint64 window);
// The values of a window's property of 32-bit items (_MOTIF_WM_HINTS); empty without it.
QList<long> Values32(const QString& display, quint64 window, const char* property);
// The names of the atoms a window's property holds (_NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE).
QList<QByteArray> AtomsOf(const QString& display, quint64 window, const char* property);
// Whether a window manager has taken the screen (_NET_SUPPORTING_WM_CHECK on the root window).
bool WindowManagerRuns(const QString& display);
// WM_DELETE_WINDOW, as a close box sends it: the program decides what happens.
bool RequestClose(const QString& display, quint64 window);

}  // namespace xlib
