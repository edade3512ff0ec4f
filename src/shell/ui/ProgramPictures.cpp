/*
 * Paints the program's pictures at run time with QPainter: the icon and the splash background both
 * use the shared trefoil painter, while the arrow and arrangement pictures are drawn on
 * transparent squares of their own. Each function makes its own pixmap or image and painter, so
 * calls share no state.
 */
#include "shell/ui/ProgramPictures.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace {
// The trefoil: three blades and a hub, centred in rect.
void DrawTrefoil(QPainter& p, const QRectF& rect, const QColor& colour) {
    const QPointF c = rect.center();
    const double r = rect.width() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QRectF outer(c.x() - r, c.y() - r, 2 * r, 2 * r);
    const QRectF inner(c.x() - r * 0.3, c.y() - r * 0.3, r * 0.6, r * 0.6);
    for (int blade = 0; blade < 3; ++blade) {
        QPainterPath path;
        // Qt counts degrees anticlockwise from three o'clock, so the blades span 120° to 180°,
        // 240° to 300° and 360° to 420° (0° to 60°). Each blade is the ring between 0.3 r and r,
        // closed back along the inner arc.
        const double start = 90 + 30 + blade * 120;  // blades at 120° apart, 60° wide
        path.arcMoveTo(inner, start);
        path.arcTo(outer, start, 60);
        path.arcTo(inner, start + 60, -60);
        path.closeSubpath();
        p.drawPath(path);
    }
    // The hub's radius of 0.2 r is under the blades' inner 0.3 r, so a ring of background shows
    // between the hub and the blades.
    p.drawEllipse(c, r * 0.2, r * 0.2);
}
}  // namespace

QPixmap ProgramIcon(int size) {
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 204, 0));
    p.setPen(QPen(Qt::black, std::max(1, size / 16)));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    DrawTrefoil(p, QRectF(size * 0.12, size * 0.12, size * 0.76, size * 0.76), Qt::black);
    return icon;
}

QImage SplashBackground(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(10, 40, 90));
    sky.setColorAt(1, QColor(30, 90, 150));
    p.fillRect(image.rect(), sky);
    // For a 400 x 300 image the sign is 225 square and sits 37.5 from the top and right edges, so
    // its left is 400 − 225 − 37.5 = 137.5.
    const int side = size.height() * 3 / 4;
    p.setOpacity(0.25);
    DrawTrefoil(p, QRectF(size.width() - side - size.height() / 8.0, size.height() / 8.0, side, side),
                QColor(255, 204, 0));
    return image;
}

QPixmap ArrowPicture(Qt::ArrowType direction, int heads, int size, const QColor& colour) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    // Drawn pointing right, then turned.
    p.translate(size / 2.0, size / 2.0);
    // Any other direction, Qt::NoArrow included, keeps the right-pointing drawing.
    const double turn = direction == Qt::LeftArrow ? 180 : direction == Qt::UpArrow ? -90 : direction == Qt::DownArrow ? 90 : 0;
    p.rotate(turn);
    heads = std::clamp(heads, 1, 2);
    const double half = size * 0.38;
    const double depth = heads == 1 ? size * 0.6 : size * 0.4;
    // The heads are centred as a group. At size 20 one head is 12 deep, from x −6 to its tip at 6;
    // two heads are 8 deep each, from −8 to 0 and from 0 to 8.
    const double left = -depth * heads / 2.0;
    for (int h = 0; h < heads; ++h) {
        const double x = left + h * depth;
        const QPointF tip(x + depth, 0);
        QPolygonF head;
        head << QPointF(x, -half) << tip << QPointF(x, half);
        p.drawPolygon(head);
    }
    return picture;
}

QPixmap ArrangementPicture(Qt::Orientation orientation, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const double gap = size / 8.0;
    // At size 16 the gap is 2 and each frame is 5 along, placed at 2 and 9, and 12 across; the
    // blue title strip is at least 2 pixels high.
    const double along = (size - 3 * gap) / 2;
    for (int i = 0; i < 2; ++i) {
        const double offset = gap + i * (along + gap);
        const QRectF frame = orientation == Qt::Horizontal
                                 ? QRectF(offset, gap, along, size - 2 * gap)
                                 : QRectF(gap, offset, size - 2 * gap, along);
        p.fillRect(frame, Qt::white);
        p.fillRect(QRectF(frame.left(), frame.top(), frame.width(), std::max(2.0, size / 8.0)),
                   QColor(0, 90, 170));
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    return picture;
}
