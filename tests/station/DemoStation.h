#pragma once
// The demonstration station as the station tests start it: its files in a test station's
// folder, and the windows a test leaves closed with its main window.
#include "app/ui/WindowCommands.h"
#include "cycle/DataCycle.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/TempStation.h"
#include <QAction>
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

// The station of the test's folder started in its main window as the program starts it, the
// administrator logged in; cycles run when the test says so, not at the timer's whim.
inline std::unique_ptr<MDI_hlavni> StartStationWindow(Station& st) {
    auto main = std::make_unique<MDI_hlavni>(st, [&st](int first) { RunDataCycle(st, first); });
    RegisterWindowCommands(*main, st);
    StartupSequence startup(st, *main, [&st](int first) { RunDataCycle(st, first); });
    startup.Run();
    main->LongTimer1().SetEnabled(false);
    st.AccessLevel = 1;
    main->ApplyAccessRights();
    main->show();
    QCoreApplication::processEvents();
    return main;
}

// The setup window opened as the operator opens it, from the toolbar.
inline void OpenSetupWindow(MDI_hlavni& main) {
    QAction* setup = main.Item(QStringLiteral("Toolbar1_setup"));
    ASSERT_TRUE(setup && setup->isEnabled());
    setup->trigger();
    QCoreApplication::processEvents();
}

inline void CloseStationWindows(std::unique_ptr<MDI_hlavni>& main) {
    main.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parent()) delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
