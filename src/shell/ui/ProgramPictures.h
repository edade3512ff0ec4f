#pragma once
#include <QImage>
#include <QColor>
#include <QPixmap>
#include <Qt>

// The program's own pictures, drawn rather than shipped: the icon (a radiation sign) and the
// splash window's background.
QPixmap ProgramIcon(int size = 32);
QImage SplashBackground(const QSize& size);

// A filled arrow pointing in `direction`, `heads` (1 or 2) arrow heads one behind the other,
// on a transparent square of `size` pixels: the pictures of move and step buttons.
QPixmap ArrowPicture(Qt::ArrowType direction, int heads, int size, const QColor& colour = QColor(0, 90, 170));

// Two window frames on a transparent square of `size` pixels, side by side (Qt::Horizontal)
// or one above the other (Qt::Vertical): the pictures of the arrangement commands.
QPixmap ArrangementPicture(Qt::Orientation orientation, int size);
