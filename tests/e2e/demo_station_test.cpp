#include "support/StationProcess.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The demonstration station as the run command starts it: its groups, maps and site plan.
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DemoStation, StartsWithoutBannerRunsCyclesAndLeavesItsGroupsAlone) {
    QTemporaryDir station, logs;
    const QDir demo(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo"));
    ASSERT_TRUE(demo.exists());
    for (const QString& name : demo.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(demo.filePath(name), station.filePath(name))) << name.toStdString();
    const QByteArray groups = ReadAll(station.filePath("DIDU.SKU"));
    ASSERT_FALSE(groups.isEmpty());

    StationProcess zolt(station.path(), logs.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QElapsedTimer t;
    t.start();
    QList<QByteArray> lines;
    while (t.elapsed() < 60000 && lines.size() < 3 && zolt.Running()) {
        const QByteArray now = ReadAll(station.filePath("DIDU.AKT"));
        if (!now.isEmpty() && (lines.isEmpty() || lines.last() != now)) lines << now;
        QThread::msleep(50);
    }
    EXPECT_GE(lines.size(), 3);
    // The five demonstration probes have a status, the other slots none.
    ASSERT_FALSE(lines.isEmpty());
    const QByteArray status = lines.last().mid(19, 64);
    EXPECT_FALSE(status.left(5).contains('0')) << status.toStdString();
    EXPECT_EQ(status.mid(5), QByteArray(59, '0'));
    EXPECT_EQ(zolt.Stop(), 0);
    // No banner (every banner text also goes to the error output as "zolt: ...").
    for (const QByteArray& line : zolt.Errors().split('\n'))
        EXPECT_FALSE(line.startsWith("zolt: ")) << line.toStdString();
    EXPECT_EQ(ReadAll(station.filePath("DIDU.SKU")), groups);
    EXPECT_TRUE(ReadAll(station.filePath("DIDU.AKT")).endsWith("OFF\r\n"));
    EXPECT_TRUE(ReadAll(logs.filePath("prompts.log")).isEmpty());
}

}  // namespace
