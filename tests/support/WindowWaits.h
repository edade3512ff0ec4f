#pragma once
#include "support/PatientWait.h"
#include <QApplication>
#include <QWidget>
#include <QWindow>

// Waits for what the platform does to a test's window as it runs the queued events (exposes
// it, makes it active), however late a busy machine lets them run: never within a real-time
// bound.

// Asks for `widget`'s window to be made active and runs events until the application has made
// it its active window, the one keys and shortcuts go to. The platform window is no measure of
// it: it counts itself active while the focus is still with a window of its own, such as a
// dialog just hidden whose focus goes back only when the queued activation runs, and a key sent
// then reaches no shortcut.
inline bool ActivatePatiently(QWidget& widget) {
    QWidget* window = widget.window();
    window->activateWindow();
    return RunEventsPatiently([window] { return QApplication::activeWindow() == window; });
}

// Runs events until `widget`'s window, shown, is exposed: drawn and given its size.
inline bool ExposedPatiently(QWidget& widget) {
    QWidget* window = widget.window();
    return RunEventsPatiently([window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
}
