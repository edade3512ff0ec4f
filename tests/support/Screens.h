#pragma once
#include "support/ScreenContent.h"
#include <QDir>
#include <QString>
#include <QWidget>

// Renders a window into build/screens/<name>.png, for a person to look at.
inline bool SaveScreen(QWidget* window, const QString& name) {
    const QString dir = QStringLiteral(ZOLT_SCREENS_DIR);
    QDir().mkpath(dir);
    return window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
