#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include "support/TestLife.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QMultiMap>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// A test process killed by SIGKILL at any moment of starting its children, alone (a crash, a
// kill by hand) or with every process below it (as ctest ends a test at its time limit),
// leaves none of them running, a child started with a cleared environment included, and
// nothing in its temporary folder or in memory. Named rather than anonymous: the e2e files are
// built as one unit.
namespace testlife_check {

// Set for the test process the test kills, so that it starts its children.
const char* const ProbeVariable = "ZOLT_TEST_LIFE_PROBE";
const char* const ChildrenTest = "TestLife.DISABLED_StartsTheKindsOfChildrenTheTestsStartAndWaits";

// What the test process is killed after: each line it says once that child runs.
const char* const Moments[] = {"a busy loop", "a disk flooder in a session of its own", "a forked child",
                               "a child with a cleared environment",
                               "a detached process", "the simulator", "the station starting",
                               "the station running"};

void Say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// Run only by the test below, in a process of its own that it kills.
TEST(TestLife, DISABLED_StartsTheKindsOfChildrenTheTestsStartAndWaits) {
    if (!qEnvironmentVariableIsSet(ProbeVariable)) GTEST_SKIP() << "run by AKilledTestLeavesNoProcessAndNoFolder";
    // Files in the test's folder in memory, and those libfaketime keeps under the pid of a
    // program it runs in, which a killed program leaves.
    const QString memory = QString::fromStdString(testlife::MemoryFolder());
    e2e::WriteAll(memory + QStringLiteral("/kept"), "kept");
    QProcess busy;
    busy.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    ASSERT_TRUE(busy.waitForStarted(-1));
    const QString fakeTimeMemory = QStringLiteral("/dev/shm/faketime_shm_%1").arg(busy.processId());
    e2e::WriteAll(fakeTimeMemory, "kept");
    std::printf("memory %s %s\n", qPrintable(memory), qPrintable(fakeTimeMemory));
    Say(Moments[0]);
    QTemporaryDir work;
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("setsid"),
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("while :; do dd if=/dev/zero of='%1' bs=64k count=16 conv=fsync status=none; done")
             .arg(work.filePath(QStringLiteral("flood")))}));
    Say(Moments[1]);
    if (::fork() == 0)
        for (;;) ::pause();
    Say(Moments[2]);
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("env"), {QStringLiteral("-i"), QStringLiteral("/bin/sh"),
                                                                QStringLiteral("-c"), QStringLiteral("while :; do sleep 1; done")}));
    Say(Moments[3]);
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("100000")}));
    Say(Moments[4]);
    e2e::WriteAll(work.filePath(QStringLiteral("devices.sim")), "udp net 127.0.0.2 0\n");
    e2e::Simulator devices(work.filePath(QStringLiteral("devices.sim")));
    ASSERT_GT(devices.WaitReady(QStringLiteral("net")), 0) << devices.Output().toStdString();
    Say(Moments[5]);
    QTemporaryDir station;
    e2e::Row probe{.type = "TRV3D", .name = "Areal", .connection = "RANDOM", .normalPeriod = "2"};
    e2e::WriteAll(station.filePath(QStringLiteral("DIDU.CFG")), e2e::ProbeConfig({{1, probe}}, 500, 2));
    e2e::WriteAll(station.filePath(QStringLiteral("IP_adresa_S.ini")), "127.0.0.1\r\n0\r\n");
    StationProcess zolt(station.path(), work.filePath(QStringLiteral("prompts.log")));
    Say(Moments[6]);
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    Say(Moments[7]);
    for (;;) ::pause();
}

// The control group (cgroup v2) a process runs in, as the kernel names it; empty when none.
QString GroupPathOf(const QString& pid) {
    QFile groups(QStringLiteral("/proc/%1/cgroup").arg(pid));
    if (groups.open(QIODevice::ReadOnly))
        for (const QByteArray& line : groups.readAll().split('\n'))
            if (line.startsWith("0::")) return QString::fromLocal8Bit(line.mid(3));
    return {};
}

// The control group a process runs in, as a folder: beside this test's own.
QString ControlGroupOf(pid_t pid) {
    const QString own = QString::fromStdString(testlife::ControlGroup());
    const QString ownPath = GroupPathOf(QStringLiteral("self"));
    return own.left(own.size() - ownPath.size()) + GroupPathOf(QString::number(pid));
}

// A process's start, in clock ticks since boot: with its pid, it names one process.
QByteArray StartOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 && fields[0] != "Z" ? fields[19] : QByteArray();
}

// The processes of a control group, as "pid command" lines, with their starts.
QMap<pid_t, QByteArray> Members(const QString& group) {
    QMap<pid_t, QByteArray> members;
    QFile table(group + QStringLiteral("/cgroup.procs"));
    if (table.open(QIODevice::ReadOnly))
        for (const QByteArray& pid : table.readAll().split('\n'))
            if (!pid.isEmpty()) members.insert(pid_t(pid.toInt()), StartOf(pid_t(pid.toInt())));
    return members;
}

QString Command(pid_t pid) {
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return QString::number(pid) + u' ' +
           QString::fromLocal8Bit(command.open(QIODevice::ReadOnly) ? command.readAll().replace('\0', ' ') : "");
}

// The processes below `top`, from each process's parent.
QList<pid_t> Below(pid_t top) {
    QMultiMap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) children.insert(pid_t(fields[1].toInt()), pid_t(entry.toInt()));
    }
    QList<pid_t> below = children.values(top);
    for (qsizetype i = 0; i < below.size(); ++i) below += children.values(below[i]);
    return below;
}

// How the test process is killed: alone, as a crash or a kill by hand ends it, or with every
// process below it, stopped first, as ctest ends a test at its time limit.
enum class Kill { TheTestAlone, TheTestAndAllBelowIt };

void KillTheTest(QProcess& test, Kill how) {
    const pid_t top = pid_t(test.processId());
    if (how == Kill::TheTestAndAllBelowIt) {
        ::kill(top, SIGSTOP);
        const QList<pid_t> below = Below(top);
        for (pid_t pid : below) ::kill(pid, SIGSTOP);
        for (pid_t pid : below) ::kill(pid, SIGKILL);
    }
    test.kill();
    test.waitForFinished(-1);
}

TEST(TestLife, AKilledTestLeavesNoProcessAndNoFolder) {
    const struct {
        const char* startedLast;
        Kill how;
    } cases[] = {
        {Moments[0], Kill::TheTestAlone},          {Moments[1], Kill::TheTestAndAllBelowIt},
        {Moments[3], Kill::TheTestAlone},          {Moments[5], Kill::TheTestAlone},
        {Moments[6], Kill::TheTestAndAllBelowIt},  {Moments[7], Kill::TheTestAlone},
    };
    if (!testlife::KernelEndsTheTestsProcesses()) GTEST_SKIP() << "no control group of its own for this user";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("killed once it started ") + c.startedLast +
                     (c.how == Kill::TheTestAlone ? ", alone" : ", with all below it"));
        QTemporaryDir tmp;
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ProbeVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        test.setProcessEnvironment(environment);
        test.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + ChildrenTest, QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray said;
        const QByteArray awaited = QByteArray(c.startedLast) + '\n';
        const bool reached = WaitPatiently([&] { return said.contains(awaited) || test.state() == QProcess::NotRunning; },
                                           PatientWait::DefaultRestLimitMs, [&](int ms) {
                                               test.waitForReadyRead(ms);
                                               said += test.readAllStandardOutput();
                                           }) &&
                             said.contains(awaited);
        const QString group = ControlGroupOf(pid_t(test.processId()));
        const QMap<pid_t, QByteArray> members = Members(group);
        KillTheTest(test, c.how);
        EXPECT_TRUE(reached) << said.toStdString() << test.readAllStandardError().toStdString();
        EXPECT_GT(members.size(), 1) << "the test ran in no group of its own: " << group.toStdString();

        // The killed test's watcher ends its children, its group and its folder, then itself.
        EXPECT_TRUE(WaitPatiently([&] { return !QFileInfo::exists(group); })) << "the group is still there";
        QStringList left;
        for (auto it = members.begin(); it != members.end(); ++it)
            if (!it.value().isEmpty() && StartOf(it.key()) == it.value()) left << Command(it.key());
        EXPECT_TRUE(left.isEmpty()) << "left running:\n" << left.join(u'\n').toStdString();
        const QStringList folders = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(folders.isEmpty()) << "left in the temporary folder: " << folders.join(u' ').toStdString();
        const QList<QByteArray> memory = said.mid(said.indexOf("memory ")).split('\n').value(0).split(' ');
        EXPECT_EQ(memory.size(), 3) << "the test named no files in memory: " << said.toStdString();
        for (const QByteArray& kept : memory.mid(1))
            EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(kept))) << "left in memory: " << kept.toStdString();
        // Whatever the killed test left ends here, so that no run of this test leaves it either.
        for (auto it = members.begin(); it != members.end(); ++it)
            if (StartOf(it.key()) == it.value()) ::kill(it.key(), SIGKILL);
    }
}

}  // namespace testlife_check
