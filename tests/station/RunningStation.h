#pragma once
// The station as an operator meets it running: the real main window started as the program
// starts it, its main timer on the real clock, the administrator logged in. A station that
// publishes into a slow share waits there in each cycle, so a menu click often comes while a
// cycle waits; the tests count the main timer's cycles meanwhile.
#include "DemoStation.h"
#include "app/ui/WindowCommands.h"
#include "cycle/DataCycle.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/PatientWait.h"
#include "support/TempStation.h"
#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class RunningStation : public ::testing::Test {
protected:
    void SetUp() override {
        CopyDemonstrationStation(ts);
        main = std::make_unique<MDI_hlavni>(st, [this](int first) {
            ++cyclesRun;
            inCyclePass = true;
            RunDataCycle(st, first);
            inCyclePass = false;
        });
        RegisterWindowCommands(*main, st);
        StartupSequence startup(st, *main, [this](int first) { RunDataCycle(st, first); });
        startup.Run();
        st.AccessLevel = 1;
        main->ApplyAccessRights();
        main->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        main->LongTimer1().SetEnabled(false);
        CloseStationWindows(main);
    }

    // Publishing into `folder` as "CESTY.CFG" says and the station holds it, a cycle a second.
    void PublishEverySecondInto(const QString& folder) {
        ts.WriteFile(QStringLiteral("CESTY.CFG"), QFile::encodeName(folder) + "\r\n 1 \r\n");
        st.archive.SharePath = st.archive.SharePathCopy = folder;
        st.archive.ShareDatabasePath = folder + QStringLiteral("/DATABASE");
        st.archive.ShareEnabled[0] = 1;
        st.cycle.DataPeriod = 1;
        main->LongTimer1().SetEnabled(true);
    }

    // The visible window of its own named so, if one is open.
    static QWidget* TopLevel(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }

    // Runs the window's events until `reached` says so; false once the test's processes
    // rested the limit first (PatientWait).
    static bool RunEventsUntil(const std::function<bool()>& reached, int limitMs) {
        return WaitPatiently(reached, limitMs, [](int ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, ms);
        }, 50);
    }

    SystemClock clock;  // the main timer's cycles fall on the real one
    TempStation ts;
    Station st{ts.dir.path(), clock, ts.prompt};
    std::unique_ptr<MDI_hlavni> main;
    int cyclesRun = 0;  // by the main timer's due ticks
    // Inside a cycle's pass, counted already: a cycle marked running has a moment of window
    // events before its pass, in which it is not counted yet.
    bool inCyclePass = false;
};
