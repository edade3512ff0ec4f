#include "shell/StartupSequence.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/FileCopy.h"
#include "support/TempStation.h"
#include "support/QStringPrinter.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

// Records what the start-up asks of the windows, interleaved with the cycle, in order.
struct RecordingWindows : StartupWindows {
    QStringList calls;
    Station* station = nullptr;
    bool setupSawPcSettings = false;
    void ShowSplash() override { calls << "ShowSplash"; }
    void CloseSplash() override { calls << "CloseSplash"; }
    void ShowMainWindow() override { calls << "ShowMainWindow"; }
    bool HasSoundDevice() override { calls << "HasSoundDevice"; return true; }
    QString LoadSetupForm() override {
        calls << "LoadSetupForm";
        // The setup window shows the switches of ZOLT_PC.CFG, so that file is read first.
        setupSawPcSettings = QFileInfo::exists(station->folder.File("ZOLT_PC.CFG"));
        return {};
    }
    void ApplyAccessRights() override { calls << QStringLiteral("ApplyAccessRights(%1)").arg(station->AccessLevel); }
    void ShowMap(int g) override { calls << QStringLiteral("ShowMap(%1)").arg(g); }
    void EnableGroupMenu(int g) override { calls << QStringLiteral("EnableGroupMenu(%1)").arg(g); }
    void ApplyWindowLayout(const WindowLayout&) override { calls << "ApplyWindowLayout"; }
    void ArrangeWindows(int a) override { calls << QStringLiteral("ArrangeWindows(%1)").arg(a); }
    void EnableMainTimer() override { calls << "EnableMainTimer"; }
};

struct StartupFixture : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    RecordingWindows windows;
    QStringList steps;
    int firstCycles = 0;

    void RunStartup() {
        windows.station = &st;
        StartupSequence startup(st, windows, [this](int firstCycle) {
            EXPECT_EQ(firstCycle, 1);
            windows.calls << "RunDataCycle(1)";
            ++firstCycles;
        });
        startup.onStep = [this](const QString& s) { steps << s; };
        startup.Run();
    }
    bool IsDir(const QString& name) const { return QFileInfo(ts.File(name)).isDir(); }
};

TEST_F(StartupFixture, AnEmptyFolderGetsItsFoldersAndDefaultFilesAndTheStationRuns) {
    ts.prompt.answers.clear();
    RunStartup();

    for (const char* folder : {"PRUBEH", "AERO", "EXPORT", "DATABASE", "DATABASE/2026"})
        EXPECT_TRUE(IsDir(folder)) << folder;
    for (const char* file : {"PASSWORD.CFG", "KOMIN.CFG", "AERO.CFG", "IP_adresa_S.ini",
                             "ZOLT_PC.CFG", "CESTY.CFG", "DIDU.SKU"})
        EXPECT_TRUE(QFileInfo::exists(ts.File(file))) << file;
    EXPECT_TRUE(QFileInfo::exists(ts.File("DATABASE/2026/S01_2026.MDB")));
    EXPECT_TRUE(QFileInfo::exists(ts.File("DATABASE/2026/S64_2026.MDB")));
    EXPECT_EQ(QFileInfo(ts.File("PASSWORD.CFG")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(ts.ReadFile("KOMIN.CFG"),
              "[aX]\r\n 0 \r\n[bX]\r\n 0 \r\n[cX]\r\n 0 \r\n[dX]\r\n 0 \r\n[a_ROURA]\r\n 0 \r\n"
              "[b_ROURA]\r\n 0 \r\n");
    // ZOLT_PC.CFG was missing: its reader said so in a message box and wrote it.
    ASSERT_FALSE(ts.prompt.asked.isEmpty());
    EXPECT_TRUE(ts.prompt.asked.first().contains("ZOLT_PC.CFG"));

    EXPECT_EQ(st.AccessLevel, 3);
    EXPECT_TRUE(st.HasSoundDevice);
    EXPECT_EQ(st.probes.ProbeSlotCount, 64);
    EXPECT_EQ(st.probes[64].DeviceCode, "?");
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_FALSE(st.status.PanelVisible(5));
    EXPECT_FALSE(st.status.PanelVisible(6));
    EXPECT_EQ(firstCycles, 1);
    EXPECT_TRUE(windows.setupSawPcSettings);
    // Nothing failed: no banner, the splash was not closed by a failure.
    EXPECT_TRUE(st.status.WarningHistory().isEmpty()) << st.status.WarningHistory().join("; ").toStdString();

    // No groups have names: no map is shown and both entries stay off.
    const QStringList expected{"ShowSplash",        "ShowMainWindow",     "HasSoundDevice",
                               "LoadSetupForm",     "ApplyAccessRights(3)", "ApplyWindowLayout",
                               "ArrangeWindows(0)", "RunDataCycle(1)",    "EnableMainTimer"};
    EXPECT_EQ(windows.calls, expected);
}

TEST_F(StartupFixture, StepsRunInTheirFixedOrder) {
    RunStartup();
    const QStringList expected{
        "splash",     "main window",  "users",        "PRUBEH",        "AERO",
        "sound",      "KOMIN.CFG",    "AERO.CFG",     "IP_adresa_S.ini", "DATABASE",
        "ZOLT_PC.CFG", "frm_SETUP",   "access rights", "CESTY.CFG",    "device codes",
        "DIDU.SKU",   "map 2",        "map 1",        "ZOLT.INI",      "arrange",
        "remote probe settings", "panels", "PANEL.CFG", "PANEL_S.CFG", "first cycle",
        "main timer"};
    EXPECT_EQ(steps, expected);
}

TEST_F(StartupFixture, AFailingStepIsShownForThreeSecondsAndTheStartUpGoesOn) {
    // Neither file can be read or written: a folder stands where each should be.
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("KOMIN.CFG"));
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("IP_adresa_S.ini"));
    RunStartup();

    const QStringList& banner = st.status.WarningHistory();
    ASSERT_EQ(banner.size(), 2) << banner.join("; ").toStdString();
    EXPECT_TRUE(banner[0].contains("KOMIN.CFG")) << banner[0].toStdString();
    EXPECT_TRUE(banner[1].contains("IP_adresa_S.ini")) << banner[1].toStdString();
    // Whether the last one is still up depends on how long the rest of the start-up took
    // (64 databases on a loaded machine can take longer than its 3 s).
    EXPECT_EQ(st.status.WarningIntervalMs(), 3000);
    EXPECT_EQ(windows.calls.count("CloseSplash"), 2);
    // The steps after the failures still ran.
    EXPECT_TRUE(QFileInfo::exists(ts.File("AERO.CFG")));
    EXPECT_TRUE(IsDir("DATABASE/2026"));
    EXPECT_EQ(firstCycles, 1);
    EXPECT_EQ(windows.calls.last(), "EnableMainTimer");
}

// Damaged settings files: what they hold whole is used, the rest keeps its start value,
// and the banner says which file it was; the start-up goes on.
TEST_F(StartupFixture, DamagedSettingsFilesAreShownInTheBanner) {
    ts.WriteFile("ZOLT_PC.CFG", "[Casove zobrazeni archivu Od.. Do..]\r\n01.02.2024 10:20:30\r\n");
    ts.WriteFile("AERO.CFG", "[mod AERO, =0 cps, =1 integral]\r\n 1 \r\n[Posun p\xe1sky TRUE/FALSE]\r\n");
    ts.WriteFile("ZOLT.INI", "[FRM_hlavni WINDOWSTATE]\r\n 2 \r\n[FRM_hlavni TOP]\r\nnahore\r\n");
    RunStartup();
    const QString banner = st.status.WarningHistory().join("; ");
    for (const char* file : {"ZOLT_PC.CFG", "AERO.CFG", "ZOLT.INI"})
        EXPECT_TRUE(banner.contains(file)) << file << ": " << banner.toStdString();
    EXPECT_EQ(st.settings.AerosolIntegralMode, 1);
    EXPECT_FALSE(st.settings.TapeShiftEnabled);
    // ZOLT_PC.CFG also told its message box and was written anew.
    EXPECT_TRUE(ts.prompt.asked.join("; ").contains("ZOLT_PC.CFG"));
    EXPECT_TRUE(ts.ReadFile("ZOLT_PC.CFG").endsWith("[Nacteni mapy a poloh z NET]\r\nFalse\r\n"));
    EXPECT_EQ(firstCycles, 1);
    EXPECT_EQ(windows.calls.last(), "EnableMainTimer");
}

TEST_F(StartupFixture, AFolderWhosePlaceIsTakenIsReportedAndTheRestGoesOn) {
    ts.WriteFile("PRUBEH", "not a folder");
    RunStartup();
    ASSERT_FALSE(st.status.WarningHistory().isEmpty());
    EXPECT_TRUE(st.status.WarningHistory().first().contains("PRUBEH"));
    EXPECT_TRUE(IsDir("AERO"));
    EXPECT_EQ(firstCycles, 1);
}

TEST_F(StartupFixture, NamedGroupsShowMapTwoThenMapOne) {
    // Group 1 "Areál" with one probe, group 2 "Okolí" without members.
    ts.WriteFile("DIDU.SKU", QByteArray("Are\xe1l\r\nmapa1.bmp\r\n 1 \r\n 5 \r\n 100 \r\n 200 \r\n"
                                        " 800 \r\n 600 \r\nOkol\xed\r\nmapa2.bmp\r\n 0 \r\n 800 \r\n 600 \r\n"));
    RunStartup();
    const qsizetype map2 = windows.calls.indexOf("ShowMap(2)");
    const qsizetype map1 = windows.calls.indexOf("ShowMap(1)");
    ASSERT_GE(map2, 0);
    ASSERT_GT(map1, map2);
    EXPECT_EQ(st.groups.CurrentMap, 1);
    EXPECT_EQ(st.groups.MenuCaption[1], QString::fromUtf8("1 Areál"));
    EXPECT_EQ(st.groups.MenuCaption[2], QString::fromUtf8("2 Okolí"));
    // A named group's entry is enabled by the start-up even without members.
    EXPECT_TRUE(st.groups.MenuEnabled[1]);
    EXPECT_TRUE(st.groups.MenuEnabled[2]);
    EXPECT_EQ(st.groups[1].Members[1].ProbeNumber, 5);
    EXPECT_EQ(st.groups[1].RefWidth, 800);
}

TEST_F(StartupFixture, AnExistingPasswordFileIsReadNotRewritten) {
    RunStartup();
    const QByteArray first = ts.ReadFile("PASSWORD.CFG");
    TempStation again;  // a second start on the same files
    for (const char* f : {"PASSWORD.CFG"}) again.WriteFile(f, ts.ReadFile(f));
    const QByteArray before = again.ReadFile("PASSWORD.CFG");
    RecordingWindows w2;
    w2.station = again.station.get();
    StartupSequence(*again.station, w2, nullptr).Run();
    EXPECT_EQ(again.ReadFile("PASSWORD.CFG"), before);
    EXPECT_EQ(again.station->users[1].Name, "KVINTELO");
    EXPECT_FALSE(first.isEmpty());
}

// A station that ended, or crashed, before its databases reached the share makes that good at
// start, for every year it keeps: each database of slots 1 to 64 whose shared copy is missing
// or holds other content (another size, or SQLite's change counter says another transaction:
// a copy made one record short keeps the size and may well be newer) is copied; one the share
// holds as it is stays untouched whatever the times say, and what copies of it cut off left
// beside it is removed. Files of no slot are not the share's.
TEST_F(StartupFixture, DatabasesTheShareMissedAreFoundByContentAndCopiedAtStart) {
    using archivetest::StoredRecord;
    QTemporaryDir share;
    const QString sharedYear = archivefiles::YearFolder(share.path(), 2026);
    ASSERT_TRUE(QDir().mkpath(sharedYear));
    ts.WriteFile("CESTY.CFG", QFile::encodeName(share.path()) + "\r\n 1 \r\n");
    ASSERT_EQ(EnsureYearDatabases(st, 2026), QString());  // the station's databases, as a run left them
    const auto local = [&](int slot, int year = 2026) { return archivefiles::DbFile(ts.dir.path(), slot, year); };
    const auto shared = [&](int slot, int year = 2026) { return archivefiles::DbFile(share.path(), slot, year); };
    const auto setModified = [](const QString& path, std::time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
    };
    const auto records = [](int count) {
        std::vector<StoredRecord> rows(static_cast<std::size_t>(count), StoredRecord{});
        for (int i = 0; i < count; ++i) rows[std::size_t(i)].time = archivetest::At(2026, 3, 1, 0, i);
        return rows;
    };
    // Slot 3 recorded 69 rows, was copied, then recorded its 70th: the same size.
    archivetest::StoreRecords(local(3), records(69));
    const std::time_t now = std::time(nullptr);
    for (int slot = 1; slot <= 64; ++slot) {
        ASSERT_TRUE(QFile::copy(local(slot), shared(slot)));
        setModified(shared(slot), now - 3600);  // older than the station's: no reason to copy
    }
    archivetest::StoreRecords(local(3), records(1));
    ASSERT_EQ(QFileInfo(local(3)).size(), QFileInfo(shared(3)).size());
    setModified(shared(3), now + 60);  // the copy finished after the 70th record
    ASSERT_TRUE(QFile::remove(shared(1)));                                   // missing
    ASSERT_TRUE(QFile::resize(shared(2), QFileInfo(shared(2)).size() / 2));  // shorter
    setModified(shared(2), now + 60);
    archivetest::StoreRecords(local(5, 2025), records(3));  // a year the share never got
    for (const int slot : {0, 65}) ASSERT_TRUE(QFile::copy(local(4), archivefiles::DbFile(ts.dir.path(), slot, 2026)));
    archivetest::WriteBytes(shared(6) + ".zolt-AbC123", "half a copy cut off");
    struct Stamp {
        ino_t inode;
        timespec modified;
        bool operator==(const Stamp& o) const {
            return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
        }
    };
    const auto stamp = [&](int slot) {
        struct stat info{};
        ::stat(QFile::encodeName(shared(slot)).constData(), &info);
        return Stamp{info.st_ino, info.st_mtim};
    };
    std::map<int, Stamp> before;
    for (int slot = 4; slot <= 64; ++slot) before[slot] = stamp(slot);
    const auto written = std::make_shared<std::pair<std::mutex, QStringList>>();
    st.shareCopier.UseWriter([written](int snapshot, const QString& destination, const filecopy::ChunkWritten& current, QString* error) {
        {
            std::lock_guard<std::mutex> lock(written->first);
            written->second << QFileInfo(destination).fileName();
        }
        return filecopy::WriteReplacing(snapshot, destination, current, error);
    });

    RunStartup();
    ASSERT_TRUE(st.shareCopier.WaitIdle(30000));
    std::lock_guard<std::mutex> lock(written->first);
    QStringList copied = written->second;
    copied.sort();
    EXPECT_EQ(copied, QStringList({"S01_2026.MDB", "S02_2026.MDB", "S03_2026.MDB", "S05_2025.MDB"}));
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (int slot = 1; slot <= 64; ++slot) EXPECT_TRUE(read(shared(slot)) == read(local(slot))) << slot;
    EXPECT_EQ(archivetest::ReadRows(shared(3)).size(), 70u);
    EXPECT_EQ(read(shared(5, 2025)), read(local(5, 2025)));
    for (int slot = 4; slot <= 64; ++slot) EXPECT_TRUE(stamp(slot) == before[slot]) << slot << " was written again";
    EXPECT_EQ(QDir(sharedYear).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 64);
}

// The last run ended while it copied into the share: its copies' scratch names are left there,
// for files the start copies again or never (the probe configuration, a file "NET" copied from
// the archive folder, a database the share holds as it is, a year the station no longer keeps).
// The start removes every one of them; names that only look alike stay.
TEST_F(StartupFixture, EveryScratchNameTheLastRunLeftInTheShareIsGoneAfterTheStart) {
    QTemporaryDir share;
    ts.WriteFile("CESTY.CFG", QFile::encodeName(share.path()) + "\r\n 1 \r\n");
    const struct Name {
        const char* path;
        bool left;  // a copy's scratch name, else another's file
    } names[] = {
        {"didu.cfg.zolt-AbC123", true},
        {"didu.akt.zolt-x9Y8z7", true},
        {"DATABASE/poznamky.txt.zolt-Qq1Ww2", true},
        {"DATABASE/2026/S01_2026.MDB.zolt-000000", true},
        {"DATABASE/2019/S07_2019.MDB.zolt-ZZZZZZ", true},
        {"didu.cfg", false},
        {"didu.cfg.zolt-AbC12", false},     // five letters
        {"didu.cfg.zolt-AbC1234", false},   // seven
        {"didu.cfg.zolt-AbC-12", false},    // not a letter or digit
        {".zolt-AbC123", false},            // no file it was for
        {"Jine/didu.cfg.zolt-AbC123", false},  // not the station's folder in the share
    };
    for (const Name& name : names) archivetest::WriteBytes(share.filePath(name.path), "bytes");

    RunStartup();
    ASSERT_TRUE(st.shareCopier.WaitIdle(30000));
    for (const Name& name : names)
        EXPECT_EQ(QFileInfo::exists(share.filePath(name.path)), !name.left) << name.path;
}

}  // namespace
