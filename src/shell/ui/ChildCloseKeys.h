#pragma once

class QMdiArea;
class QMdiSubWindow;

// Ctrl+F4 and Ctrl+W each close the active child window of the area, on every desktop: the
// keys belong to the close command of the child window's system menu (where its close box
// comes from), and the desktop's own key scheme may name only one of them for it (an X
// desktop names Ctrl+W alone). A window that refuses to close refuses the keys as it refuses
// its close box.
void GiveChildWindowsCloseKeys(QMdiArea* area);

// The keyboard into the child, unless it is there already: the area may activate a child, or
// keep one active, without taking the focus from where it was (the menu bar, a window closed),
// and the keys go where the keyboard is. The form takes it where it can, else its window.
void GiveChildTheKeyboard(QMdiSubWindow* sub);
