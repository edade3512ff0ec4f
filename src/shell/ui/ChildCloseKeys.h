#pragma once

class QMdiArea;

// Ctrl+F4 and Ctrl+W each close the active child window of the area, on every desktop: the
// keys belong to the close command of the child window's system menu (where its close box
// comes from), and the desktop's own key scheme may name only one of them for it (an X
// desktop names Ctrl+W alone). A window that refuses to close refuses the keys as it refuses
// its close box.
void GiveChildWindowsCloseKeys(QMdiArea* area);
