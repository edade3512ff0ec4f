#pragma once
#include "cycle/StatusColours.h"
#include <QColor>
#include <QPalette>
#include <QWidget>

// The colours of the station's rows (r + 256 g + 65536 b) on the widgets that show them.
inline QColor ToQColor(ColourValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Without fill the widget's own background is not painted: the parent's shows through.
inline void SetColours(QWidget* w, ColourValue back, ColourValue fore, bool fill = true) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(back));
    p.setColor(QPalette::WindowText, ToQColor(fore));
    w->setPalette(p);
    w->setAutoFillBackground(fill);
}

// For widgets coloured on every refresh: a widget whose colours already match is left alone,
// since setting a palette repaints it.
inline void SetColoursIfChanged(QWidget* w, ColourValue back, ColourValue fore) {
    QPalette p = w->palette();
    const QColor b = ToQColor(back), f = ToQColor(fore);
    if (p.color(QPalette::Window) == b && p.color(QPalette::WindowText) == f && w->autoFillBackground())
        return;
    p.setColor(QPalette::Window, b);
    p.setColor(QPalette::WindowText, f);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
