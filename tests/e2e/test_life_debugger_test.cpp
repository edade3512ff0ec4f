#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

// A test runs under a debugger as it runs alone: the test process is the one the debugger
// started, never run again, so valgrind sees its heap and its errors and gdb its code. With
// the end-to-end tests for their time limit: two runs under valgrind take minutes of a busy
// machine. Named rather than anonymous: the e2e files are built as one unit.
namespace testlife_debugger {

const char* const InnerVariable = "ZOLT_TEST_LIFE_INNER";

// Run only by the test below, in a process of its own under the tool.
TEST(TestLife, DISABLED_DoesLittle) {
    if (!qEnvironmentVariableIsSet(InnerVariable)) GTEST_SKIP() << "run by ATestRunsUnderADebuggerAsAlone";
    std::vector<int> values(16, 1);
    EXPECT_EQ(values.back(), 1);
}

// A read past the end of an allocation, which only a memory checker sees.
TEST(TestLife, DISABLED_ReadsPastItsMemory) {
    if (!qEnvironmentVariableIsSet(InnerVariable)) GTEST_SKIP() << "run by ATestRunsUnderADebuggerAsAlone";
    int* values = new int[4]{1, 2, 3, 4};
    volatile int past = values[4];
    (void)past;
    delete[] values;
}

TEST(TestLife, ATestRunsUnderADebuggerAsAlone) {
    const QString self = QCoreApplication::applicationFilePath();
    const auto filter = [](const char* test) { return QStringLiteral("--gtest_filter=TestLife.") + QLatin1String(test); };
    const struct {
        const char* tool;
        QStringList arguments;
        int exitCode;
        QStringList said;
    } cases[] = {
        {"valgrind", {"--error-exitcode=1", self, filter("DISABLED_DoesLittle"), "--gtest_also_run_disabled_tests"}, 0,
         {"HEAP SUMMARY", "ERROR SUMMARY: 0 errors", "[  PASSED  ] 1 test"}},
        {"valgrind", {"--error-exitcode=1", self, filter("DISABLED_ReadsPastItsMemory"), "--gtest_also_run_disabled_tests"}, 1,
         {"HEAP SUMMARY", "Invalid read", "[  PASSED  ] 1 test"}},
        {"gdb",
         {"-batch", "-nx", "-ex", "break testlife::ReportLeftFiles", "-ex", "run", "-ex", "continue", "--args", self,
          filter("DISABLED_DoesLittle"), "--gtest_also_run_disabled_tests"},
         0, {"Breakpoint 1, ", "testlife::ReportLeftFiles()", "[  PASSED  ] 1 test", "exited normally"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + (u' ' + c.arguments.join(u' ')).toStdString());
        if (QStandardPaths::findExecutable(QLatin1String(c.tool)).isEmpty()) {
            std::printf("%s is not installed: not tried\n", c.tool);
            continue;
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(InnerVariable), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QLatin1String(c.tool), c.arguments);
        // The tool works on a processor all the while: the limit counts that too.
        ASSERT_TRUE(WaitForEnd(run, 600000));
        const QByteArray said = run.readAll();
        EXPECT_EQ(run.exitCode(), c.exitCode) << said.toStdString();
        for (const QString& line : c.said) EXPECT_TRUE(said.contains(line.toUtf8())) << line.toStdString() << " not in\n" << said.toStdString();
    }
}

}  // namespace testlife_debugger
