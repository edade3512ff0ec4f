#include <gtest/gtest.h>
#ifdef ZOLT_GUI_TEST
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ZOLT_BIN")) qputenv("ZOLT_BIN", ZOLT_BIN_PATH);
    if (qEnvironmentVariableIsEmpty("ZOLT_SIM_BIN")) qputenv("ZOLT_SIM_BIN", ZOLT_SIM_BIN_PATH);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
