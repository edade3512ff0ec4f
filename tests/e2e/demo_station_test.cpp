#include "support/PatientWait.h"
#include "support/StationProcess.h"
#include "support/DemoStation.h"
#include "support/E2eFiles.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <utility>

// The demonstration station as the run command starts it: its groups, maps and site plan.
namespace {

using e2e::ReadAll;

// The archive query range of ZOLT_PC.CFG (lines 2 and 3); invalid times when unreadable.
std::pair<QDateTime, QDateTime> ArchiveRange(const QString& folder) {
    const QList<QByteArray> lines = ReadAll(folder + QStringLiteral("/ZOLT_PC.CFG")).split('\n');
    auto time = [&](int index) {
        if (index >= lines.size()) return QDateTime();
        return QDateTime::fromString(QString::fromLatin1(lines[index].trimmed()),
                                     QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    };
    return {time(1), time(2)};
}

TEST(DemoStation, CopyOpensTheArchiveQueryOnTheDaysAroundTheStart) {
    QTemporaryDir station;
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(PrepareDemoStation(station.path()));
    const QDateTime after = QDateTime::currentDateTime();
    const QDir demo(QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo"));
    for (const QString& name : demo.entryList(QDir::Files))
        if (name != QLatin1String("ZOLT_PC.CFG"))
            EXPECT_EQ(ReadAll(station.filePath(name)), ReadAll(demo.filePath(name))) << name.toStdString();

    const auto [from, to] = ArchiveRange(station.path());
    ASSERT_TRUE(from.isValid() && to.isValid());
    // Whole seconds: the stored times may lie up to a second before the moment taken.
    EXPECT_GE(from, before.addDays(-1).addSecs(-1));
    EXPECT_LE(from, after.addDays(-1));
    EXPECT_GE(to, before.addDays(1).addSecs(-1));
    EXPECT_LE(to, after.addDays(1));
    // The rest of the file as the example has it, in CR LF lines.
    const QList<QByteArray> lines = ReadAll(station.filePath("ZOLT_PC.CFG")).split('\n');
    const QList<QByteArray> example = ReadAll(demo.filePath("ZOLT_PC.CFG")).split('\n');
    ASSERT_EQ(lines.size(), example.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (i != 1 && i != 2) EXPECT_EQ(lines[i], example[i]) << i;
        if (i + 1 < lines.size()) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    }
}

TEST(DemoStation, StartsWithoutBannerRunsCyclesAndLeavesItsGroupsAlone) {
    QTemporaryDir station, logs;
    ASSERT_TRUE(PrepareDemoStation(station.path()));
    const auto range = ArchiveRange(station.path());
    const QByteArray groups = ReadAll(station.filePath("DIDU.SKU"));
    ASSERT_FALSE(groups.isEmpty());

    StationProcess zolt(station.path(), logs.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    QList<QByteArray> lines;
    WaitPatiently(
        [&] {
            const QByteArray now = ReadAll(station.filePath("DIDU.AKT"));
            if (!now.isEmpty() && (lines.isEmpty() || lines.last() != now)) lines << now;
            return lines.size() >= 3 || !zolt.Running();
        },
        60000, {}, 50);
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
    // The station read the prepared range and kept it.
    EXPECT_EQ(ArchiveRange(station.path()), range);
    // Its own address, to which its UDP socket is bound, is the loopback address it came with.
    EXPECT_TRUE(ReadAll(station.filePath("IP_adresa_S.ini")).startsWith("127.0.0.1\r\n"))
        << ReadAll(station.filePath("IP_adresa_S.ini")).toStdString();
}

}  // namespace
