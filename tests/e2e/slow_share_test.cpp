#include "SharingStation.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/QStringPrinter.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The real station with many recording probes publishing into a share that answers slowly,
// as one whose server is far away: every database must reach the share, none starved by the
// others, and the end must still say "OFF" there and leave no scratch files behind, in the
// share or in the temporary folder.
// Named rather than anonymous: the e2e files are built as one unit.
namespace slowshare {
using namespace e2e;

constexpr int Probes = 20;
constexpr int Period = 1;
constexpr int ShareDelayMs = 400;  // each create, open, rename, write and mkdir on the share
constexpr qint64 CatchUpMs = 45000;

qint64 SizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

// The slots whose shared database was seen as large as the station's own, watched until all
// were or the time is up. The station's grow on: a slot counts once sizes met.
QSet<int> SlotsCaughtUp(const QString& station, const QString& backing, int year) {
    QSet<int> caughtUp;
    QElapsedTimer waited;
    waited.start();
    while (caughtUp.size() < Probes && waited.elapsed() < CatchUpMs) {
        for (int slot = 1; slot <= Probes; ++slot) {
            const qint64 shared = SizeOf(archivefiles::DbFile(backing, slot, year));
            if (shared > 0 && shared == SizeOf(archivefiles::DbFile(station, slot, year))) caughtUp.insert(slot);
        }
        QThread::msleep(200);
    }
    return caughtUp;
}

// What the share holds beside the files it is meant to: the current data, the configuration
// and this year's databases.
// What stands in the share and is neither a file the station publishes (its databases are
// every one it keeps, caught up at start) nor a copy the end cut off under a temporary name of
// the station's own, which its next copy of that file removes.
QStringList LeftoversIn(const QString& station, const QString& backing, int year) {
    QSet<QString> meant = {"didu.akt", "didu.cfg", "DATABASE", "DATABASE/" + QString::number(year)};
    const QString ownYear = archivefiles::YearFolder(station, year);
    for (const QString& db : QDir(ownYear).entryList(QDir::Files))
        meant << "DATABASE/" + QString::number(year) + "/" + db;
    const QRegularExpression cutCopy(QStringLiteral("\\.zolt-[A-Za-z0-9]{6}$"));
    QStringList left;
    QDirIterator entries(backing, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString name = QDir(backing).relativeFilePath(entries.next());
        if (meant.contains(name)) continue;
        if (cutCopy.match(name).hasMatch() && meant.contains(name.left(name.size() - 12))) continue;
        left << name;
    }
    return left;
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TEST(SlowShare, EveryDatabaseReachesTheShareAndTheEndLeavesOnlyItsFiles) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(ShareDelayMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work, temporary;
    ASSERT_TRUE(station.isValid() && work.isValid() && temporary.isValid());
    const int year = QDate::currentDate().year();
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.Backing(), year)));
    WriteSharingStation(station.path(), Probes, Period, share.Path());

    // The station's temporary folder is the test's own, so that what it leaves there shows;
    // the runtime folder, which Qt and the sound server otherwise put there, is apart.
    const QString runtime = work.filePath("runtime");
    ASSERT_TRUE(QDir().mkdir(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    StationProcess zolt(station.path(), work.filePath("prompts.log"),
                        {{"TMPDIR", temporary.path()}, {"XDG_RUNTIME_DIR", runtime}});
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QSet<int> caughtUp = SlotsCaughtUp(station.path(), share.Backing(), year);
    for (int slot = 1; slot <= Probes; ++slot)
        EXPECT_TRUE(caughtUp.contains(slot)) << "S" << slot << " never reached the share whole";

    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    EXPECT_TRUE(ReadAll(QDir(share.Backing()).filePath("didu.akt")).endsWith("\r\nOFF\r\n"));
    EXPECT_EQ(EntriesOf(temporary.path()), QStringList());
    EXPECT_EQ(LeftoversIn(station.path(), share.Backing(), year), QStringList());
}

}  // namespace slowshare
