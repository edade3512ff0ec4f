/*
 * Paints the archive chart's toolbar icons in code rather than loading files. Every picture starts
 * from a transparent 16 x 16 pixmap and is drawn with QPainter, and ArchiveToolbarPicture maps a
 * text key to one of them, building a new pixmap on each call.
 */
#include "archive/ui/ArchiveToolbarPictures.h"
#include "shell/ui/ProgramPictures.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {
constexpr int Size = 16;

QPixmap Blank() {
    QPixmap picture(Size, Size);
    // A new QPixmap's pixels are undefined, so the fill is what makes the unpainted parts
    // see-through.
    picture.fill(Qt::transparent);
    return picture;
}

// Y axis with an arrow beside it: the range goes up or down.
QPixmap Range(Qt::ArrowType direction) {
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, 1, 2, 14);
    p.drawLine(2, 14, 15, 14);
    // Tick marks sit across the axis at y 3, 6, 9 and 12.
    for (int y = 3; y <= 12; y += 3) p.drawLine(1, y, 3, y);
    // The arrow is painted right of the axis, starting at x 4.
    p.drawPixmap(4, 0, ArrowPicture(direction, 1, 12));
    return picture;
}

// Axes with a curve that rises steeply and flattens: the logarithmic axis.
QPixmap LogAxis() {
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // With antialiasing on, the half-pixel coordinates put the 1-pixel axis lines on pixel centres
    // so they stay sharp.
    p.drawLine(QPointF(1.5, 1), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(15, 14.5));
    QPainterPath curve;
    curve.moveTo(2.5, 13.5);
    // The curve is y = 13.5 - 4.2 ln(x - 1.5): x 3 gives about 11.8 and x 15 about 2.6, so it
    // rises inside the pixmap.
    for (int x = 3; x <= 15; ++x) curve.lineTo(x, 13.5 - 4.2 * std::log(double(x - 1.5)));
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    p.drawPath(curve);
    return picture;
}

QPixmap Clipboard() {
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.setBrush(QColor(180, 130, 60));
    p.drawRect(2, 2, 11, 13);
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 4, 7, 9);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(150, 150, 150));
    // The clip is drawn last so it overlaps the top edge of the board.
    p.drawRect(5, 0, 5, 3);
    // Text lines on the sheet at y 6, 8 and 10.
    for (int y = 6; y <= 11; y += 2) p.drawLine(5, y, 9, y);
    return picture;
}

// A framed landscape: a picture file.
QPixmap PictureFile() {
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(170, 215, 255));
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 0));
    p.drawEllipse(QPointF(11.5, 5.5), 1.8, 1.8);
    p.setBrush(QColor(40, 140, 40));
    QPolygonF hills;
    hills << QPointF(1, 13) << QPointF(5.5, 6.5) << QPointF(9, 10.5) << QPointF(11, 8.5) << QPointF(15, 13);
    p.drawPolygon(hills);
    return picture;
}

QPixmap Printer() {
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);  // paper going in
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(1, 6, 14, 6);  // the body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 5);  // the printed sheet
    p.drawLine(6, 12, 10, 12);
    p.setPen(QColor(0, 170, 0));
    p.drawPoint(13, 8);
    return picture;
}
}  // namespace

// Keys are compared case-sensitively; any other key, including lower case, yields a null icon.
QIcon ArchiveToolbarPicture(const QString& key) {
    if (key == QLatin1String("UP")) return QIcon(Range(Qt::UpArrow));
    if (key == QLatin1String("DOWN")) return QIcon(Range(Qt::DownArrow));
    if (key == QLatin1String("LOG")) return QIcon(LogAxis());
    if (key == QLatin1String("CLIP")) return QIcon(Clipboard());
    if (key == QLatin1String("PIC")) return QIcon(PictureFile());
    if (key == QLatin1String("PRINT")) return QIcon(Printer());
    return {};
}
