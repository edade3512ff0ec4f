#include "SharedDatabases.h"
#include "SharingStation.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/QStringPrinter.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The real station ended while it copies a database into a share that crawls (zolt-slowfs at
// 2 kB a second, as a share over a poor link): the end gives the copy its time, cuts it, and
// leaves no name the copy wrote under in the share, whether a service manager stops the
// station (SIGTERM) or the operator ends it from its menu ("Konec programu", then Yes). The
// share says "OFF" afterwards. Ten stations at a time, each publishing into its own folder of
// one share, so that ten ends cost the time of one.
// Named rather than anonymous: the e2e files are built as one unit.
namespace crawlingshareend {
using namespace e2e;

constexpr int Stations = 10;
constexpr int Period = 1;
constexpr qint64 Rate = 2000;      // bytes a second into the share
constexpr int DatabaseRows = 600;  // some 30 kB: more than the end's ten seconds at that rate
// The end gives the databases ten seconds, then cuts them; the rest is the way out of the
// process. Counted as the test's processes' own time (RestWatch): a loaded machine never counts,
// and an end waiting for the crawling share rests all the while.
constexpr qint64 EndBoundRestMs = 10000 + 20000;

enum class EndRoad { Signal, Menu };

// Ten stations, each with a recording probe whose database takes the share longer than the
// end gives it, publishing into a folder of its own in one crawling share.
struct CrawlingShareStations {
    explicit CrawlingShareStations(EndRoad road) : road(road) {}

    void Start() {
        ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
        share.SetBytesPerSecond(Rate);
        const int year = QDate::currentDate().year();
        for (int i = 0; i < Stations; ++i) {
            auto& s = stations.emplace_back(std::make_unique<One>());
            ASSERT_TRUE(s->folder.isValid() && s->work.isValid());
            s->shareName = QStringLiteral("s%1").arg(i + 1);
            ASSERT_TRUE(QDir().mkpath(Backing(*s) + "/DATABASE"));
            WriteSharingStation(s->folder.path(), 1, Period, share.Path() + '/' + s->shareName);
            // Settings of an earlier run: the start asks nothing of a station attended.
            WriteAll(s->folder.filePath("ZOLT_PC.CFG"),
                     "[Casove zobrazeni archivu Od.. Do..]\r\n01.12.2026 00:00:00\r\n"
                     "02.12.2026 00:00:00\r\n[Nastaveni modu BREN]\r\nFalse\r\n"
                     "[Nacteni mapy a poloh z NET]\r\nFalse\r\n");
            StoreRows(archivefiles::DbFile(s->folder.path(), 1, year), DatabaseRows);
            ASSERT_GT(QFileInfo(archivefiles::DbFile(s->folder.path(), 1, year)).size(), 12 * Rate);
        }
        for (auto& s : stations) {
            // By the menu the station is attended (its question waits for a click, which the
            // window driver gives); stopped by the signal it answers nobody.
            if (road == EndRoad::Menu)
                s->zolt = std::make_unique<StationProcess>(
                    s->folder.path(), QString(),
                    QMap<QString, QString>{{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                                           {"ZOLT_DRIVER_PRESS", Press(*s)},
                                           {"ZOLT_DRIVER_REPORT", s->work.filePath("driver.log")}});
            else
                s->zolt = std::make_unique<StationProcess>(s->folder.path(), s->work.filePath("prompts.log"));
        }
        for (auto& s : stations) ASSERT_TRUE(s->zolt->WaitRunning()) << s->zolt->Errors().toStdString();
        // Each copies its database into the share, under a name of its own until it is whole.
        for (auto& s : stations)
            ASSERT_TRUE(Reached([&] { return !ScratchNamesUnder(Backing(*s) + "/DATABASE").isEmpty(); }))
                << s->shareName.toStdString() << ": no database copy under way; " << s->zolt->Errors().toStdString();
    }

    // Ends every station by its road, all at once, and waits until they have ended: each with
    // exit code 0, all within the end's bound.
    void EndAll() {
        RestWatch ending(50);
        QElapsedTimer endWall;
        endWall.start();
        for (auto& s : stations) {
            if (road == EndRoad::Signal)
                s->zolt->Terminate();
            else
                AskDriver(Press(*s), "m115");
        }
        // The question comes once the menu item has run: "Yes" is pressed until it is answered
        // (pressed before it shows, it finds no box and is dropped). The station answered runs
        // no event until it ends, and leaves the last press where it is.
        if (road == EndRoad::Menu) {
            const auto allEnded = [&] {
                bool ended = true;
                for (auto& s : stations) {
                    if (!s->zolt->Running()) continue;
                    ended = false;
                    if (!QFileInfo::exists(Press(*s))) AskDriver(Press(*s), "Yes");
                }
                return ended;
            };
            EXPECT_TRUE(Reached(allEnded)) << "a station asked was not ended by its answer";
        }
        for (auto& s : stations) EXPECT_EQ(s->zolt->Finish(), 0) << s->shareName.toStdString() << ": "
                                                                  << s->zolt->Errors().toStdString();
        const qint64 restedMs = ending.Stop();
        EXPECT_LT(restedMs, EndBoundRestMs) << "the ends rested " << restedMs << " ms";
        ::testing::Test::RecordProperty("endRestMs", int(restedMs));
        // As the clock went, a busy machine's delays included.
        ::testing::Test::RecordProperty("endMs", int(endWall.elapsed()));
    }

    void ExpectNoScratchNameAndOff() {
        for (auto& s : stations) {
            SCOPED_TRACE(s->shareName.toStdString());
            EXPECT_EQ(ScratchNamesUnder(Backing(*s)), QStringList());
            EXPECT_TRUE(ReadAll(Backing(*s) + "/didu.akt").endsWith("\r\nOFF\r\n"))
                << ReadAll(Backing(*s) + "/didu.akt").toStdString();
        }
    }

    struct One {
        QTemporaryDir folder, work;
        QString shareName;
        std::unique_ptr<StationProcess> zolt;
    };
    QString Backing(const One& s) const { return share.Backing() + '/' + s.shareName; }
    static QString Press(One& s) { return s.work.filePath("press"); }

    const EndRoad road;
    SlowShare share;
    std::vector<std::unique_ptr<One>> stations;
};

class CrawlingShareEnd : public ::testing::TestWithParam<EndRoad> {};

TEST_P(CrawlingShareEnd, TheEndLeavesNoScratchNameAndOff) {
    SKIP_WITHOUT_SLOW_SHARE();
    CrawlingShareStations s(GetParam());
    s.Start();
    if (HasFatalFailure()) return;
    s.EndAll();
    s.ExpectNoScratchNameAndOff();
}

INSTANTIATE_TEST_SUITE_P(Roads, CrawlingShareEnd, ::testing::Values(EndRoad::Signal, EndRoad::Menu),
                         [](const ::testing::TestParamInfo<EndRoad>& road) {
                             return road.param == EndRoad::Signal ? "StoppedBySignal" : "EndedFromTheMenu";
                         });

}  // namespace crawlingshareend
