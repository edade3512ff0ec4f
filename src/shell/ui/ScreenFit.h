#pragma once

class QWidget;

// Every window of the station of its own (not a child of the main window's area) lies on its
// screen with its title bar's boxes and its controls in reach, also on a small screen
// (1024 x 768): a window larger than the screen's free area is made as large as that area
// (its contents follow its size), and one reaching past an edge is moved inside. A window
// manager's frame counts once it is known: the window is fitted again when it has one.
void KeepWindowsOnScreen(QWidget* mainWindow);

namespace screenfit {
// Fits one window as above, now.
void Fit(QWidget& window);
}  // namespace screenfit
