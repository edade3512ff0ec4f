#include "support/TestLife.h"
#include <gtest/gtest.h>
#include <cstdlib>
#ifdef ZOLT_GUI_TEST
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef ZOLT_WEB_ENGINE_TEST
#include "shell/ui/frm_Browser.h"
#endif

int main(int argc, char** argv) {
    // Before anything starts a thread or a process: what the test starts ends with it. What it
    // left in its temporary folder is named last, after the static objects that hold files.
    testlife::Begin();
    std::atexit(testlife::ReportLeftFiles);
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ZOLT_WEB_ENGINE_TEST
    // The engine starts as the browser program starts it (as root too, which CI is).
    // Nothing outside the test's own loopback server may be asked for.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--disable-background-networking --disable-component-update --disable-sync "
            "--no-first-run --disable-gpu");
    frm_Browser::PrepareEngine();
#endif
    if (qEnvironmentVariableIsEmpty("ZOLT_BIN")) qputenv("ZOLT_BIN", ZOLT_BIN_PATH);
    if (qEnvironmentVariableIsEmpty("ZOLT_SIM_BIN")) qputenv("ZOLT_SIM_BIN", ZOLT_SIM_BIN_PATH);
    if (qEnvironmentVariableIsEmpty("ZOLT_SLOWFS_BIN")) qputenv("ZOLT_SLOWFS_BIN", ZOLT_SLOWFS_BIN_PATH);
    if (qEnvironmentVariableIsEmpty("ZOLT_WINDOW_DRIVER"))
        qputenv("ZOLT_WINDOW_DRIVER", ZOLT_WINDOW_DRIVER_PATH);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
