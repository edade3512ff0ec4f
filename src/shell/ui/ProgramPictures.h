#pragma once
#include <QImage>
#include <QPixmap>

// The program's own pictures, drawn rather than shipped: the icon (a radiation sign) and the
// splash window's background.
QPixmap ProgramIcon(int size = 32);
QImage SplashBackground(const QSize& size);
