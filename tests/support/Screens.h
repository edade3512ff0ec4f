#pragma once
#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QHash>
#include <algorithm>
#include <cstdlib>

// Renders a window into build/screens/<name>.png, for a person to look at.
inline bool SaveScreen(QWidget* window, const QString& name) {
    const QString dir = QStringLiteral(ZOLT_SCREENS_DIR);
    QDir().mkpath(dir);
    return window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// What the picture of a window shows, so that a screen test also fails for a window that
// draws nothing where its content belongs.
namespace screen {

// Where a child lies in the picture of `window` (window->grab()).
inline QRect AreaOf(const QWidget* window, const QWidget* child) {
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// Pixels of the area within `tolerance` of the colour in each of red, green and blue.
inline int PixelsOf(const QImage& picture, const QRect& area, const QColor& colour,
                    int tolerance = 40) {
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// Pixels of the area that differ from its most common colour: the ink of text, lines and
// pictures on a plain ground.
inline int InkPixels(const QImage& picture, const QRect& area) {
    const QRect inside = area.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y)];
    int ground = 0;
    for (int n : counts) ground = std::max(ground, n);
    return int(inside.width()) * int(inside.height()) - ground;
}

// A child's text drawn: its area holds ink in the child's text colour.
inline bool ShowsText(const QImage& picture, const QWidget* window, const QWidget* child,
                      int atLeast = 8) {
    const QColor text = child->palette().color(child->foregroundRole());
    return PixelsOf(picture, AreaOf(window, child), text, 60) >= atLeast &&
           InkPixels(picture, AreaOf(window, child)) >= atLeast;
}

}  // namespace screen
