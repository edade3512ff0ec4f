/*
 * Checks RunExitRoad, which closes the station along one of three roads after a yes/no question,
 * or without one when ask is false. Each road saves ZOLT_PC.CFG before asking. On yes, it writes
 * DIDU.AKT with the clock time and OFF and sets RunState to 5; depending on the road, it also
 * saves the window layout to ZOLT.INI, stops the main timer or unloads the archive window.
 * RecordingExitWindows logs what a road asks of the windows, and kRoads holds each road's expected
 * question and side effects. A file that cannot be written is reported in the warning history or a
 * prompt, and the exit goes on.
 */
#include "shell/ShutdownRoads.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include "support/QStringPrinter.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Logs each window call by name; CurrentLayout returns a fixed layout with window state 2, so
// ZOLT.INI's first value can be checked as " 2 ".
struct RecordingExitWindows : ExitWindows {
    QStringList calls;
    void CloseSplash() override { calls << "CloseSplash"; }
    void StopMainTimer() override { calls << "StopMainTimer"; }
    void UnloadArchiveWindow() override { calls << "UnloadArchiveWindow"; }
    WindowLayout CurrentLayout() override {
        calls << "CurrentLayout";
        WindowLayout l;
        l.MainWindowState = 2;
        l.MainTop = 0;
        l.MainLeft = 0;
        l.MainWidth = 15360;
        l.MainHeight = 11520;
        return l;
    }
};

// What each road is expected to do: the question it asks, and on yes whether it writes ZOLT.INI,
// stops the main timer and unloads the archive window.
struct Road {
    ExitRoad road;
    const char* question;
    bool writesWindowLayout;
    bool stopsTimer;
    bool unloadsArchive;
};

// Only the menu road names the program ZOLT and unloads the archive window, and it does not stop
// the timer; unload is the one road that writes no ZOLT.INI.
const Road kRoads[] = {
    {ExitRoad::Menu, "Přejete si ukončit program ZOLT ?", true, false, true},
    {ExitRoad::CloseBox, "Přejete si ukončit program ZOLT-PC ?", true, true, false},
    {ExitRoad::Unload, "Přejete si ukončit program ZOLT-PC ?", false, true, false},
};

struct ShutdownFixture : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    RecordingExitWindows windows;
    ShutdownFixture() {
        // The fixed clock reappears in DIDU.AKT as "14:03:27 11.12.2026", and the fixed range in
        // ZOLT_PC.CFG as 01.12.2026 and 02.12.2026 08:00:00.
        ts.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27)));
        st.settings.ArchiveFrom = QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0));
        st.settings.ArchiveTo = QDateTime(QDate(2026, 12, 2), QTime(8, 0, 0));
    }
};

TEST_F(ShutdownFixture, OnNoEachRoadHasSavedItsSettingsAndGoesOn) {
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.question);
        // The file and the prompt log are reset each pass so every road has to write and ask on
        // its own.
        QFile::remove(ts.File("ZOLT_PC.CFG"));
        ts.prompt.asked.clear();
        ts.prompt.answers = {false};
        // Answering No returns false, yet the settings file is already written; there is no OFF
        // file and no layout, and RunState stays 1.
        EXPECT_FALSE(RunExitRoad(st, r.road, windows));
        ASSERT_EQ(ts.prompt.asked.size(), 1);
        EXPECT_EQ(ts.prompt.asked[0], QStringLiteral("Dotaz|") + QString::fromUtf8(r.question));
        EXPECT_EQ(ts.ReadFile("ZOLT_PC.CFG"),
                  "[Casove zobrazeni archivu Od.. Do..]\r\n01.12.2026 08:00:00\r\n"
                  "02.12.2026 08:00:00\r\n[Nastaveni modu BREN]\r\nFalse\r\n"
                  "[Nacteni mapy a poloh z NET]\r\nFalse\r\n");
        EXPECT_FALSE(QFileInfo::exists(ts.File("DIDU.AKT")));
        EXPECT_FALSE(QFileInfo::exists(ts.File("ZOLT.INI")));
        EXPECT_EQ(st.RunState, 1);
    }
    // One windows object serves all three roads, so three CloseSplash calls and nothing else means
    // a declined exit touches only the splash.
    EXPECT_EQ(windows.calls, QStringList({"CloseSplash", "CloseSplash", "CloseSplash"}));
}

TEST_F(ShutdownFixture, OnYesEachRoadMarksTheStationOffAndSavesWhatItShould) {
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.question);
        // A fresh station per road, because yes leaves files and RunState 5 that would carry into
        // the next road.
        TempStation fresh;
        fresh.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27)));
        RecordingExitWindows w;
        fresh.prompt.answers = {true};
        EXPECT_TRUE(RunExitRoad(*fresh.station, r.road, w));
        EXPECT_EQ(fresh.ReadFile("DIDU.AKT"), "14:03:27 11.12.2026\r\nOFF\r\n");
        EXPECT_TRUE(QFileInfo::exists(fresh.File("ZOLT_PC.CFG")));
        EXPECT_EQ(QFileInfo::exists(fresh.File("ZOLT.INI")), r.writesWindowLayout);
        EXPECT_EQ(w.calls.contains("StopMainTimer"), r.stopsTimer);
        EXPECT_EQ(w.calls.contains("UnloadArchiveWindow"), r.unloadsArchive);
        EXPECT_EQ(fresh.station->RunState, 5);
        if (r.writesWindowLayout)
            EXPECT_TRUE(fresh.ReadFile("ZOLT.INI").startsWith("[FRM_hlavni WINDOWSTATE]\r\n 2 \r\n"));
    }
}

TEST_F(ShutdownFixture, AnUnattendedUnloadAsksNothing) {
    // With ask false no question is asked and the road goes on as if answered yes.
    EXPECT_TRUE(RunExitRoad(st, ExitRoad::Unload, windows, /*ask=*/false));
    EXPECT_TRUE(ts.prompt.asked.isEmpty());
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "14:03:27 11.12.2026\r\nOFF\r\n");
    EXPECT_FALSE(QFileInfo::exists(ts.File("ZOLT.INI")));
}

// A stop by signal must never wait for somebody to close a message box.
TEST_F(ShutdownFixture, AnUnattendedUnloadReportsAnUnwritableSettingsFileWithoutAMessageBox) {
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("ZOLT_PC.CFG"));  // a folder in the file's place
    EXPECT_TRUE(RunExitRoad(st, ExitRoad::Unload, windows, /*ask=*/false));
    EXPECT_TRUE(ts.prompt.asked.isEmpty()) << ts.prompt.asked.join("; ").toStdString();
    // Without a prompt, the failed save lands in the warning history naming the file, and the exit
    // still completes.
    ASSERT_FALSE(st.status.WarningHistory().isEmpty());
    EXPECT_TRUE(st.status.WarningHistory().first().contains("ZOLT_PC.CFG"));
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "14:03:27 11.12.2026\r\nOFF\r\n");
    EXPECT_EQ(st.RunState, 5);

    // Asked on screen, the same failure is a message box, as at every other exit.
    ts.prompt.answers = {false};
    EXPECT_FALSE(RunExitRoad(st, ExitRoad::CloseBox, windows));
    // Two prompts in this order show the settings save runs before the question.
    ASSERT_EQ(ts.prompt.asked.size(), 2);
    EXPECT_TRUE(ts.prompt.asked[0].contains("ZOLT_PC.CFG"));
    EXPECT_TRUE(ts.prompt.asked[1].startsWith("Dotaz|"));
}

TEST_F(ShutdownFixture, WithSharingOnTheOffFileIsPublished) {
    QTemporaryDir share;
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.question);
        // Removing the previous road's copy makes each road publish its own.
        QFile::remove(share.filePath("didu.akt"));
        st.archive.SharePath = share.path();
        st.archive.SharePathCopy = share.path();
        // Both share paths set and ShareEnabled[0] = 1 turn sharing on; the OFF file lands in the
        // share as lower-case didu.akt.
        st.archive.ShareEnabled[0] = 1;
        ts.prompt.answers = {true};
        // Hiding the banner first makes WarningVisible reflect only this road's report.
        st.status.HideWarning();
        ASSERT_TRUE(RunExitRoad(st, r.road, windows));
        QFile copy(share.filePath("didu.akt"));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "14:03:27 11.12.2026\r\nOFF\r\n");
        EXPECT_TRUE(st.status.PanelVisible(5));
        EXPECT_FALSE(st.status.PanelVisible(6));
        // Only the menu road reports the copy in the banner.
        EXPECT_EQ(st.status.WarningVisible(), r.road == ExitRoad::Menu);
    }
}

TEST_F(ShutdownFixture, WithSharingOffNothingIsCopiedAndThePanelsStayAsTheyWere) {
    // A value of 2 leaves sharing off, so the panels hidden just below must stay hidden after the
    // exit.
    st.archive.ShareEnabled[0] = 2;
    st.status.SetPanelVisible(5, false);
    st.status.SetPanelVisible(6, false);
    ts.prompt.answers = {true};
    ASSERT_TRUE(RunExitRoad(st, ExitRoad::Menu, windows));
    EXPECT_FALSE(st.status.PanelVisible(5));
    EXPECT_FALSE(st.status.PanelVisible(6));
}

TEST_F(ShutdownFixture, AnOffFileThatCannotBeWrittenIsReportedAndTheExitGoesOn) {
    // A folder in place of DIDU.AKT makes the OFF file fail; the warning starts with its name, and
    // the ZOLT.INI and RunState checks show later steps still ran.
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("DIDU.AKT"));
    ts.prompt.answers = {true};
    EXPECT_TRUE(RunExitRoad(st, ExitRoad::CloseBox, windows));
    ASSERT_FALSE(st.status.WarningHistory().isEmpty());
    EXPECT_TRUE(st.status.WarningHistory().first().startsWith("DIDU.AKT"));
    EXPECT_TRUE(QFileInfo::exists(ts.File("ZOLT.INI")));
    EXPECT_EQ(st.RunState, 5);
}

}  // namespace
