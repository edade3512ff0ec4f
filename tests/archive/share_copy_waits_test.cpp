#include "archive/CopyFileWithStatus.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeConfigFile.h"
#include "shell/MainTick.h"
#include "shell/ShutdownRoads.h"
#include "shell/Station.h"
#include "support/HangingShare.h"
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

// How long each caller waits for its copy into the shared folder: the cycle a quarter of its
// period, the saved configuration and the end's "OFF" to the copy's end, while the share moves
// it. The program ends at once after its exit road, so the end's "OFF" reaches the share only if
// the road itself waited for it.
namespace {

const QByteArray SharedLine = "12.12.2026 09:59:59 the station's last line\r\n";

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A station with a 1 s period publishing into a share that still holds its last line.
struct SharingStation {
    SharingStation(Clock& clock, const ShareCopier::Writer& writer)
        : station(std::make_unique<Station>(dir.path(), clock, prompt)) {
        Station& st = *station;
        st.archive.SharePath = share.path();
        st.archive.SharePathCopy = share.path();
        st.archive.ShareEnabled[0] = 1;
        st.cycle.DataPeriod = 1;
        st.shareCopier.UseWriter(writer);
        QFile line(share.filePath("didu.akt"));
        if (line.open(QIODevice::WriteOnly)) line.write(SharedLine);
    }
    QByteArray Local(const char* name) const { return ReadAll(dir.filePath(name)); }
    QByteArray Shared(const char* name) const { return ReadAll(share.filePath(name)); }
    bool Banner(const char* text) const {
        for (const QString& shown : station->status.WarningHistory())
            if (shown.contains(QString::fromUtf8(text))) return true;
        return false;
    }

    QTemporaryDir dir, share;
    ScriptedPrompt prompt;
    std::unique_ptr<Station> station;
};

// Each caller's copy into a share that takes 600 ms a file: what the caller reports, and
// whether the share holds the file when the caller goes on. The cycle goes on before the copy
// ends, and reports the share as answering while the limit has not passed: its copy is held in
// the share until the cycle went on, however long the machine's load holds the cycle back.
TEST(ShareCopyWaits, OnASlowShareEachCallerWaitsAsItNeeds) {
    constexpr int SlowMs = 600;  // longer than the 1 s period's quarter
    struct Case {
        const char* what;
        const char* local;  // the station's file, and its name in the share
        const char* shared;
        bool copied;
        bool heldWhenGoingOn;  // the share holds the file when the caller goes on
        // Runs the caller; the result it got (1 copied, 0 not).
        std::function<int(SharingStation&)> run;
    } cases[] = {
        {"the menu road's OFF", "DIDU.AKT", "didu.akt", true, true,
         [](SharingStation& s) {
             ExitWindows windows;
             s.prompt.answers = {true};
             EXPECT_TRUE(RunExitRoad(*s.station, ExitRoad::Menu, windows));
             EXPECT_TRUE(s.Shared("didu.akt").endsWith("\r\nOFF\r\n"));
             EXPECT_TRUE(s.Banner(" byl překopírován do "));
             return int(s.station->archive.ShareCopyResult);
         }},
        {"the unattended unload's OFF", "DIDU.AKT", "didu.akt", true, true,
         [](SharingStation& s) {
             ExitWindows windows;
             EXPECT_TRUE(RunExitRoad(*s.station, ExitRoad::Unload, windows, /*ask=*/false));
             EXPECT_TRUE(s.Shared("didu.akt").endsWith("\r\nOFF\r\n"));
             return int(s.station->archive.ExitCopyResult);
         }},
        {"the saved DIDU.CFG", "DIDU.CFG", "didu.cfg", true, true,
         [](SharingStation& s) {
             EXPECT_EQ(LoadSaveProbeConfig(*s.station, probeconfig::Save, "DIDU.CFG"), "");
             EXPECT_FALSE(s.Banner(" nelze kopírovat !"));
             return s.Banner(" byl překopírován do ") ? 1 : 0;
         }},
        {"the cycle's current data", "DIDU.AKT", "didu.akt", true, false,
         [](SharingStation& s) {
             int first = 0;
             RunDataCycle(*s.station, first);
             EXPECT_FALSE(s.Banner("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"));
             return int(s.station->archive.ShareCopyResult);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemClock clock;
        HangingShare heldUntilTheCallerWentOn;
        SharingStation s(clock, c.heldWhenGoingOn ? SlowShareWriter(SlowMs) : heldUntilTheCallerWentOn.Writer());
        EXPECT_EQ(c.run(s), c.copied ? 1 : 0);
        EXPECT_EQ(s.station->status.PanelVisible(5), c.copied);  // "NET ON"
        EXPECT_EQ(s.station->status.PanelVisible(6), !c.copied);  // "NET OFF"
        // Whether the share holds the file as the caller goes on.
        EXPECT_EQ(s.Shared(c.shared) == s.Local(c.local), c.heldWhenGoingOn) << s.Shared(c.shared).toStdString();
        heldUntilTheCallerWentOn.Release();
    }
}

// A clock that moves a step each time it is read: a wait that runs no events sees the time
// pass all the same.
class SteppingClock final : public Clock {
public:
    static constexpr qint64 StepMs = 1000;
    QDateTime Now() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)).addMSecs(monotonic_); }
    qint64 MonotonicMs() const override { return monotonic_ += StepMs; }

private:
    mutable std::atomic<qint64> monotonic_{0};
};

// A share that does not answer: each end road waits for its "OFF" until the share moved nothing
// for the stall limit on the station's clock, not less, not for ever, and then ends with the
// copy counted as failed. No event runs meanwhile: a timer due in the wait, which could open a
// window or stop the station a second time, does not fire while the copy hangs.
TEST(ShareCopyWaits, OnAHungShareTheEndLeavesTheCopyAfterTheLimitAndRunsNoEventMeanwhile) {
    struct Case {
        ExitRoad road;
        std::int32_t ArchiveState::*result;
    } cases[] = {{ExitRoad::Menu, &ArchiveState::ShareCopyResult},
                 {ExitRoad::CloseBox, &ArchiveState::ExitCopyResult},
                 {ExitRoad::Unload, &ArchiveState::ExitCopyResult}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.road));
        SteppingClock clock;
        HangingShare hung;
        SharingStation s(clock, hung.Writer());
        s.station->archive.*c.result = 1;
        s.prompt.answers = {true};
        int firedWhileHung = 0;
        QTimer due;
        QObject::connect(&due, &QTimer::timeout, [&] {
            if (hung.Hanging() > 0) ++firedWhileHung;
        });
        due.start(1);
        ExitWindows windows;
        const qint64 start = clock.MonotonicMs();
        EXPECT_TRUE(RunExitRoad(*s.station, c.road, windows));
        const qint64 waited = clock.MonotonicMs() - start;
        due.stop();
        EXPECT_EQ(firedWhileHung, 0);
        EXPECT_GE(waited, ForeignFolderStallLimitMs);
        EXPECT_LE(waited, ForeignFolderStallLimitMs + 4 * SteppingClock::StepMs);
        EXPECT_EQ(s.station->archive.*c.result, 0);
        EXPECT_TRUE(s.station->status.PanelVisible(6));  // "NET OFF"
        EXPECT_EQ(s.Shared("didu.akt"), SharedLine);
        EXPECT_FALSE(hung.Expired());
        hung.Release();
    }
}

// The end taken between two cycles: the main tick goes on while the end waits for its
// "OFF" copy, and a cycle started then would write its line over "OFF", in the station's
// folder and in the share.
TEST(ShareCopyWaits, NoCycleStartsWhileTheEndWaitsForItsOffCopy) {
    constexpr int SlowMs = 1500;  // a due second of the 1 s period falls inside the wait
    SystemClock clock;
    SharingStation s(clock, SlowShareWriter(SlowMs));
    MainTick tick(*s.station, [&](int first) { RunDataCycle(*s.station, first); }, nullptr);
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { tick.Tick(); });
    ticking.start(50);
    ExitWindows windows;
    ASSERT_TRUE(RunExitRoad(*s.station, ExitRoad::Unload, windows, false));
    ticking.stop();
    EXPECT_TRUE(s.Local("DIDU.AKT").endsWith("\r\nOFF\r\n")) << s.Local("DIDU.AKT").left(40).toStdString();
    s.station.reset();  // the copier finishes whatever was handed to it
    EXPECT_TRUE(s.Shared("didu.akt").endsWith("\r\nOFF\r\n")) << s.Shared("didu.akt").left(40).toStdString();
}

}  // namespace
