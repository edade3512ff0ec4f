#include "SharedDatabases.h"
#include "SharingStation.h"
#include "support/E2eFiles.h"
#include "support/QStringPrinter.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include "support/TestUsers.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// The real station stopped by SIGTERM while "NET", clicked in its window, copies the archive
// into a new share over a slow link: the folder the operator chose is the station's share from
// the moment "NET" took it, so the station publishes there after a restart, and no scratch
// name of a copy stays behind in either share.
// Named rather than anonymous: the e2e files are built as one unit.
namespace netend {
using namespace e2e;

constexpr int Period = 1;
constexpr qint64 ShareRate = 200 * 1000;  // bytes a second into the new share

bool EndsOff(const QByteArray& currentData) { return currentData.endsWith("\r\nOFF\r\n"); }

// The station publishes into A (a folder that answers at once) and holds a large database of an
// earlier year. "NET" into B, on zolt-slowfs at 200 kB a second, copies it for seconds; SIGTERM
// comes while its copy is under way. "CESTY.CFG" then names B, the end leaves no scratch name
// in B, and the station, started again, publishes into B and copies it the database; A gets
// nothing after the end and holds no scratch name.
TEST(NetEnd, StoppedWhileNetCopiesTheStationKeepsTheChosenShareAndNoScratchNameStays) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare b;
    ASSERT_TRUE(b.Mounted()) << b.Error().toStdString();
    QTemporaryDir station, work, a;
    ASSERT_TRUE(station.isValid() && work.isValid() && a.isValid());
    WriteSharingStation(station.path(), 1, Period, a.path());
    WriteAll(station.filePath(QStringLiteral("USERS.DEFAULT")), TestDefaults());
    const QString large = QStringLiteral("DATABASE/2020/S40_2020.MDB");
    QDir().mkpath(station.filePath(QStringLiteral("DATABASE/2020")));
    WriteAll(station.filePath(large), QByteArray(2 * 1000 * 1000, 'x'));
    const QString press = work.filePath(QStringLiteral("press"));
    const QMap<QString, QString> driven{{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                                        {"ZOLT_DRIVER_PRESS", press},
                                        {"ZOLT_DRIVER_REPORT", work.filePath(QStringLiteral("driver.log"))}};
    {
        StationProcess zolt(station.path(), work.filePath(QStringLiteral("prompts.log")), driven);
        ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
        ASSERT_TRUE(Reached([&] { return !ReadAll(a.filePath("didu.akt")).isEmpty(); })) << "nothing published into A";
        b.SetBytesPerSecond(ShareRate);
        // Logged in at level 1; the shared-folder window from its menu item, then B typed,
        // publishing ticked and "NET".
        AskDriver(press, "m110");
        ASSERT_TRUE(Reached([&] { return !QFileInfo::exists(press); })) << zolt.Errors().toStdString();
        AskDriver(press, "txtPassword=" + kFirst.toUtf8() + "\nCommand1(0)\n");
        ASSERT_TRUE(Reached([&] { return !QFileInfo::exists(press); })) << zolt.Errors().toStdString();
        AskDriver(press, "m117");
        ASSERT_TRUE(Reached([&] { return !QFileInfo::exists(press); })) << zolt.Errors().toStdString();
        AskDriver(press, "Text1=" + b.Path().toUtf8() + "\nCheck1=1\nCommand1(1)\n");
        ASSERT_TRUE(Reached([&] { return !ScratchNamesUnder(b.Backing() + "/DATABASE/2020").isEmpty(); }))
            << "\"NET\" never copied the large database; the driver: "
            << ReadAll(work.filePath(QStringLiteral("driver.log"))).toStdString() << "; the prompts: "
            << ReadAll(work.filePath(QStringLiteral("prompts.log"))).toStdString() << "; CESTY.CFG: "
            << ReadAll(station.filePath(QStringLiteral("CESTY.CFG"))).toStdString() << "; " << zolt.Errors().toStdString();
        ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    }
    EXPECT_EQ(ReadAll(station.filePath("CESTY.CFG")), b.Path().toUtf8() + "\r\n 1 \r\n");
    EXPECT_TRUE(EndsOff(ReadAll(b.Backing() + "/didu.akt")));
    EXPECT_EQ(ScratchNamesUnder(a.path()), QStringList());
    // The end cut "NET"'s copy, which took its scratch name with it.
    EXPECT_EQ(ScratchNamesUnder(b.Backing()), QStringList());
    const QByteArray aAtTheEnd = ReadAll(a.filePath("didu.akt"));

    b.SetBytesPerSecond(0);
    StationProcess again(station.path(), work.filePath(QStringLiteral("prompts2.log")));
    ASSERT_TRUE(again.WaitRunning()) << again.Errors().toStdString();
    const auto publishedIntoB = [&] {
        const QByteArray current = ReadAll(b.Backing() + "/didu.akt");
        return !current.isEmpty() && !EndsOff(current);
    };
    EXPECT_TRUE(Reached(publishedIntoB)) << "the station, started again, did not publish into B";
    EXPECT_TRUE(Reached([&] { return ReadAll(b.Backing() + "/" + large) == ReadAll(station.filePath(large)); }))
        << "B did not get the database \"NET\" was copying";
    EXPECT_EQ(ReadAll(a.filePath("didu.akt")), aAtTheEnd) << "the station published into A again";
    EXPECT_EQ(ScratchNamesUnder(a.path()), QStringList());
    EXPECT_EQ(again.Stop(), 0) << again.Errors().toStdString();
}

}  // namespace netend
