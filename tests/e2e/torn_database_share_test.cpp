#include "SharingStation.h"
#include "archive/ArchiveAppend.h"
#include "archive/ArchiveDbFiles.h"
#include "comm/ShareSetup.h"
#include "support/E2eFiles.h"
#include "support/KilledWriter.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include "support/TempStation.h"
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>

// A station killed while it wrote a past year's database (a data-logger import of last year's
// records) left the main file half changed with the hot journal beside it. Whatever road the
// database takes into the share, a client opening the shared copy must find it whole, holding
// exactly the records that were committed, and no journal may reach the share or stay there.
namespace torndatabase {
using namespace e2e;

constexpr int Committed = 200;
constexpr int Torn = 5000;  // pages enough for a cache of one page to spill into the file

// The journals standing anywhere under the folder.
QStringList JournalsUnder(const QString& folder) {
    QStringList journals;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next();
        if (name.endsWith("-journal") || name.endsWith("-wal") || name.endsWith("-shm"))
            journals << QDir(folder).relativeFilePath(name);
    }
    return journals;
}

// The database left torn, as the station would find it at its next start.
void LeaveTornDatabase(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    killedwriter::LeaveTorn(path, Committed, Torn);
    ASSERT_GT(QFileInfo(path + "-journal").size(), 0) << "no hot journal beside the file";
    const killedwriter::Content alone = killedwriter::MainFileAlone(path);
    ASSERT_FALSE(alone.integrity == "ok" && alone.rows == Committed) << "the main file alone is whole";
}

// In the station's own process, each road a database takes into a plain share folder.
TEST(TornDatabase, EachRoadIntoTheShareGivesAWholeCopyOfTheCommittedRowsAndNoJournal) {
    const int year = QDate::currentDate().year() - 1;
    const struct Road {
        const char* name;
        std::function<void(Station&, const QString& database)> copy;
    } roads[] = {
        {"the catch-up at start",
         [](Station& st, const QString&) {
             CatchUpSharedCopies(st);
             EXPECT_TRUE(st.shareCopier.WaitIdle(60000));
         }},
        {"NET",
         [](Station& st, const QString&) {
             sharesetup::ShareForm form{st.archive.SharePath, true};
             EXPECT_TRUE(sharesetup::Net(st, form));
             EXPECT_EQ(st.status.PanelText(1), "Archiv je nakopírován do adresáře " + st.archive.ShareDatabasePath);
         }},
        {"the cycle's copy after records",
         [year](Station& st, const QString& database) {
             NoteSharedCopy(st, database, year);
             EXPECT_TRUE(PublishArchiveCopiesNow(st, 60000));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TempStation ts;
        QTemporaryDir share;
        ts.WriteFile("DIDU.CFG", "TRV3D\r\n");
        ts.WriteFile("DIDU.AKT", "13.12.2026 00:00:00MMM\r\n");
        const QString database = archivefiles::DbFile(ts.dir.path(), 1, year);
        LeaveTornDatabase(database);
        Station& st = *ts.station;
        st.archive.SharePath = st.archive.SharePathCopy = share.path();
        st.archive.ShareDatabasePath = share.path() + "/DATABASE";
        st.archive.ShareEnabled[0] = 1;
        ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.path(), year)));
        // What an earlier copy of the journal left in the share: one that opened the shared copy
        // for writing would play it into the whole copy.
        ASSERT_TRUE(QFile::copy(database + "-journal", archivefiles::DbFile(share.path(), 1, year) + "-journal"));

        road.copy(st, database);

        const killedwriter::Content shared = killedwriter::AsClientsOpenIt(archivefiles::DbFile(share.path(), 1, year));
        EXPECT_EQ(shared.integrity, "ok");
        EXPECT_EQ(shared.rows, Committed);
        EXPECT_EQ(JournalsUnder(share.path()), QStringList());
    }
}

// The real station started after the kill, publishing into a share on a file system of its
// own: its catch-up gives the share the past year's database whole.
TEST(TornDatabase, TheStationsCatchUpGivesTheShareTheWholeDatabase) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    const int year = QDate::currentDate().year() - 1;
    WriteSharingStation(station.path(), 1, 1, share.Path());
    LeaveTornDatabase(archivefiles::DbFile(station.path(), 1, year));
    ASSERT_TRUE(QDir().mkpath(archivefiles::YearFolder(share.Backing(), year)));

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QString shared = archivefiles::DbFile(share.Backing(), 1, year);
    // The copy appears under its name only once whole.
    WaitPatiently([&] { return QFileInfo::exists(shared); }, 40000, {}, 200);
    ASSERT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

    const killedwriter::Content copy = killedwriter::AsClientsOpenIt(shared);
    EXPECT_EQ(copy.integrity, "ok");
    EXPECT_EQ(copy.rows, Committed);
    EXPECT_EQ(JournalsUnder(share.Backing()), QStringList());
}

}  // namespace torndatabase
