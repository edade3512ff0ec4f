#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// Renders a window into build/screens/<name>.png (the tests run in build/tests), for a
// person to look at; not committed.
inline bool SaveScreen(QWidget& window, const QString& name) {
    QDir screens(QCoreApplication::applicationDirPath() + QStringLiteral("/../screens"));
    if (!screens.exists() && !QDir().mkpath(screens.absolutePath())) return false;
    return window.grab().save(screens.filePath(name + QStringLiteral(".png")));
}
