#pragma once
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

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

// The colour a child draws its text in: boxes, lists and tables their Text role, the rest
// their foreground role.
inline QColor TextColourOf(const QWidget* child) {
    const bool box = child->inherits("QLineEdit") || child->inherits("QAbstractItemView") ||
                     child->inherits("QAbstractSpinBox") || child->inherits("QTextEdit") ||
                     child->inherits("QPlainTextEdit") ||
                     (child->inherits("QComboBox") && child->property("editable").toBool());
    return child->palette().color(box ? QPalette::Text : child->foregroundRole());
}

// A child's text drawn: its area holds ink in the child's text colour.
inline bool ShowsText(const QImage& picture, const QWidget* window, const QWidget* child,
                      int atLeast = 4) {
    return PixelsOf(picture, AreaOf(window, child), TextColourOf(child), 60) >= atLeast &&
           InkPixels(picture, AreaOf(window, child)) >= atLeast;
}

// The names of the children (by object name) whose text the window's picture does not show:
// missing, hidden, or drawn without ink of their text colour.
inline QStringList NotShown(QWidget* window, const QStringList& names) {
    const QImage picture = window->grab().toImage();
    QStringList missing;
    for (const QString& name : names) {
        const QWidget* child = window->findChild<QWidget*>(name);
        if (!child || !child->isVisibleTo(window) || !ShowsText(picture, window, child)) missing << name;
    }
    return missing;
}

// The controls of a window whose content its picture does not show: a label's or a box's
// text without ink of its text colour, a button or a picture without any ink. `checked`
// counts the controls looked at, so that a window without controls is noticed too.
struct Unshown {
    int checked = 0;
    QStringList controls;  // "objectName: text" of each control not shown
};
inline Unshown ControlsNotShown(QWidget* window) {
    const QImage picture = window->grab().toImage();
    Unshown result;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window) || child->width() < 4 || child->height() < 4) continue;
        const QString text = child->property("text").toString();
        const bool picturedLabel = child->inherits("QLabel") && text.isEmpty() &&
                                   !child->property("pixmap").value<QPixmap>().isNull();
        const bool button = child->inherits("QAbstractButton");
        // Texts of a letter or digit at least: a lone "." is too small to tell from nothing.
        const bool textual = (child->inherits("QLabel") || child->inherits("QLineEdit")) &&
                             std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (!picturedLabel && !button && !textual) continue;
        ++result.checked;
        const bool shown = textual && !button ? ShowsText(picture, window, child)
                                              : InkPixels(picture, AreaOf(window, child)) >= 8;
        if (!shown) result.controls << child->objectName() + QStringLiteral(": ") + text;
    }
    return result;
}

// The rows of pixels in which two pictures of one size differ.
inline int DifferingRows(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            if (x.pixel(column, row) != y.pixel(column, row)) {
                ++rows;
                break;
            }
    return rows;
}

// How many rows of pixels the marks of `marked` add to `plain` ("Čas" to "Cas") when both
// are drawn whole in the font, with room around them. A caption that cuts the marks off
// shows fewer; where the text stands across the caption does not change the count.
inline int MarkRows(const QFont& font, const QString& marked, const QString& plain) {
    const QFontMetrics metrics(font);
    const QSize page(metrics.horizontalAdvance(marked) + 2 * metrics.height(), 3 * metrics.height());
    const auto draw = [&](const QString& text) {
        QImage picture(page, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(metrics.height(), 2 * metrics.height(), text);
        return picture;
    };
    return DifferingRows(draw(marked), draw(plain));
}

// Every control of the window shows its content, and there is at least one.
inline void ExpectControlsShown(QWidget* window) {
    const Unshown unshown = ControlsNotShown(window);
    EXPECT_GT(unshown.checked, 0) << window->objectName().toStdString();
    EXPECT_EQ(unshown.controls.join(QStringLiteral(" | ")).toStdString(), "")
        << window->objectName().toStdString();
}

}  // namespace screen
