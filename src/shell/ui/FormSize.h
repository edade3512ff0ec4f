#pragma once
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// A form's size, as its twips give it, is its client area: the child window around it adds
// its own title bar and frame, so that nothing the form places inside its size is cut off.
// Every child window opened at its form's size takes its size from here.
namespace formsize {

// The size of the child window whose form gets `inner`.
QSize OuterFor(const QMdiSubWindow* sub, QSize inner);
// The form gets `inner`; the operator may resize the window afterwards.
void Resize(QMdiSubWindow* sub, QSize inner);
// The form gets `inner`, and the window keeps that size.
void Fix(QMdiSubWindow* sub, QSize inner);
// The room the area gives its child windows: its inside without the scroll bars that only
// windows reaching beyond it bring, so that windows laid out in it need none. Measured while
// a scroll bar shows for a moment (a banner that has just gone), the viewport alone would
// leave a strip the width of the bar empty once it goes.
QSize Room(const QMdiArea* area);
// Moves the window, where it can, wholly inside its area: a window that starts beyond the
// area's right or bottom edge hides its title bar and close box until the operator scrolls
// to them. A window larger than the area keeps its top left corner inside.
void KeepInArea(QMdiSubWindow* sub);

}  // namespace formsize
