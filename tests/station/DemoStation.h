#pragma once
// The demonstration station as the station tests start it: its files in a test station's
// folder, and the windows a test leaves closed with its main window.
#include "shell/ui/MDI_hlavni.h"
#include "support/TempStation.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

inline void CopyDemonstrationStation(const TempStation& ts) {
    const QDir demo(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo"));
    const QStringList files = demo.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << demo.path().toStdString();
    for (const QString& name : files)
        ASSERT_TRUE(QFile::copy(demo.filePath(name), ts.File(name))) << name.toStdString();
}

inline void CloseStationWindows(std::unique_ptr<MDI_hlavni>& main) {
    main.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parent()) delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
