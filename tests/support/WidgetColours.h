#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace widgetcolours {

// The colours a window's control is painted in, as its palette holds them.
inline QColor Back(const QWidget* w) { return w->palette().color(QPalette::Window); }
inline QColor Fore(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

}  // namespace widgetcolours
