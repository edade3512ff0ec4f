/*
 * Checks LoadSavePcSettings, which reads the station's ZOLT_PC.CFG with mode 1 and writes it with
 * mode 0. The file holds an archive time range and two True/False switches, each under its header
 * line. Each test builds a TempStation with its own folder, clock and recording prompt, writes a
 * file into it and calls the function. It then checks the returned message, the settings, the
 * prompts asked and the bytes left on disk. An empty string means success; a failure returns a
 * message, asks the prompt once and resets the range around the station's clock.
 */
#include "shell/PcSettingsFile.h"
#include "support/TempStation.h"
#include "support/ShellGolden.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using shellgolden::Golden;

QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Joins lines as Latin-1 with CRLF after every one, the last included, matching what the writer
// emits; an empty list gives an empty file.
QByteArray PcFile(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) out += line.toLatin1() + "\r\n";
    return out;
}

}  // namespace

TEST(PcSettingsFile, ReadsAndWritesTheGoldenFileByteForByte) {
    TempStation t;
    t.WriteFile("ZOLT_PC.CFG", Golden("ZOLT_PC.CFG"));
    EXPECT_EQ(LoadSavePcSettings(*t.station, 1), QString());
    const StationSettings& s = t.station->settings;
    EXPECT_EQ(s.ArchiveFrom, At(2024, 2, 1, 10, 20, 30));
    EXPECT_EQ(s.ArchiveTo, At(2024, 2, 3, 8, 0, 5));
    EXPECT_TRUE(s.BurstRecordMode);
    EXPECT_FALSE(s.NetMapOption);
    EXPECT_TRUE(t.prompt.asked.isEmpty());

    // Removing the file first makes the second call create it from the loaded values, so the byte
    // comparison checks the writer and not a leftover copy.
    QFile::remove(t.File("ZOLT_PC.CFG"));
    EXPECT_EQ(LoadSavePcSettings(*t.station, 0), QString());
    EXPECT_EQ(t.ReadFile("ZOLT_PC.CFG"), Golden("ZOLT_PC.CFG"));
}

TEST(PcSettingsFile, MissingFileIsReportedAndWrittenWithADayEitherSideOfNow) {
    TempStation t;
    t.station->settings.NetMapOption = true;
    // A missing file counts as a failure: the message is returned and also asked once through the
    // prompt.
    EXPECT_FALSE(LoadSavePcSettings(*t.station, 1).isEmpty());
    ASSERT_EQ(t.prompt.asked.size(), 1);
    // The message names the file by its native path inside "( )", after a "ZOLT|" prefix.
    const QString path = QDir::toNativeSeparators(t.File("ZOLT_PC.CFG"));
    EXPECT_TRUE(t.prompt.asked[0].startsWith("ZOLT|"));
    EXPECT_TRUE(t.prompt.asked[0].endsWith("( " + path + " )")) << t.prompt.asked[0].toStdString();

    // 2026-12-12 10:00:00 is the station's clock.
    EXPECT_EQ(t.station->settings.ArchiveFrom, At(2026, 12, 11, 10, 0, 0));
    EXPECT_EQ(t.station->settings.ArchiveTo, At(2026, 12, 13, 10, 0, 0));
    // NetMapOption was set before the call and is written as True, BurstRecordMode keeps its start
    // value and is written as False, and both dates appear as dd.MM.yyyy hh:mm:ss.
    EXPECT_EQ(t.ReadFile("ZOLT_PC.CFG"),
              PcFile({"[Casove zobrazeni archivu Od.. Do..]", "11.12.2026 10:00:00",
                      "13.12.2026 10:00:00", "[Nastaveni modu BREN]", "False",
                      "[Nacteni mapy a poloh z NET]", "True"}));
}

// What a damaged or unusual file gives: the values read before the damage stay, a failure
// resets the range to a day either side of now and rewrites the file, and no value is ever
// taken from another line.
TEST(PcSettingsFile, DamagedFiles) {
    // Must match the TempStation clock, as the missing-file test shows, because failures are
    // expected to land a day either side of it.
    const QDateTime now = At(2026, 12, 12, 10, 0, 0);
    const QDateTime dayBefore = now.addDays(-1), dayAfter = now.addDays(1);
    struct Case {
        const char* what;
        QStringList lines;
        bool fails;
        QDateTime from, to;
        bool burst, netMap;  // the switches start as burst = false, netMap = true
    };
    const QString h1 = "[Casove zobrazeni archivu Od.. Do..]", h2 = "[Nastaveni modu BREN]",
                  h3 = "[Nacteni mapy a poloh z NET]";
    const Case cases[] = {
        {"short line 2 means now", {h1, "", "03.02.2024 08:00:05", h2, "True", h3, "True"},
         false, now, At(2024, 2, 3, 8, 0, 5), true, true},
        {"nine characters mean now", {h1, "01.02.202", "01.02.202", h2, "False", h3, "False"},
         false, now, now, false, false},
        {"date without time", {h1, "01.02.2024", "03.02.2024 8:00", h2, "False", h3, "True"},
         false, At(2024, 2, 1, 0, 0, 0), At(2024, 2, 3, 8, 0, 0), false, true},
        {"switch in lower case is off", {h1, "", "", h2, "true", h3, "TRUE"},
         false, now, now, false, false},
        {"impossible date", {h1, "32.13.2024 10:00:00", "", h2, "True", h3, "False"},
         true, dayBefore, dayAfter, false, true},
        {"garbled line 3", {h1, "01.02.2024 10:20:30", "yesterday at noon", h2, "True", h3, "False"},
         true, dayBefore, dayAfter, false, true},
        {"ends after the first switch", {h1, "01.02.2024 10:20:30", "", h2, "True"},
         true, dayBefore, dayAfter, true, true},
        {"ends after line 2", {h1, "01.02.2024 10:20:30"}, true, dayBefore, dayAfter, false, true},
        {"empty file", {}, true, dayBefore, dayAfter, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStation t;
        // Set to true so a switch the reader never reached is told apart from one read as False.
        t.station->settings.NetMapOption = true;
        t.WriteFile("ZOLT_PC.CFG", PcFile(c.lines));
        const QString result = LoadSavePcSettings(*t.station, 1);
        // The returned text is empty exactly when the case succeeds; printing it shows what went
        // wrong in a failing case.
        EXPECT_EQ(!result.isEmpty(), c.fails) << result.toStdString();
        EXPECT_EQ(t.prompt.asked.size(), c.fails ? 1 : 0);
        const StationSettings& s = t.station->settings;
        EXPECT_EQ(s.ArchiveFrom, c.from);
        EXPECT_EQ(s.ArchiveTo, c.to);
        EXPECT_EQ(s.BurstRecordMode, c.burst);
        EXPECT_EQ(s.NetMapOption, c.netMap);
        if (c.fails) {  // rewritten whole, so the next start reads it without a message
            TempStation again;
            // A second station reads the rewritten bytes, proving the rewrite holds the values the
            // first station kept.
            again.WriteFile("ZOLT_PC.CFG", t.ReadFile("ZOLT_PC.CFG"));
            EXPECT_EQ(LoadSavePcSettings(*again.station, 1), QString());
            EXPECT_EQ(again.station->settings.ArchiveFrom, c.from);
            EXPECT_EQ(again.station->settings.BurstRecordMode, c.burst);
        }
    }
}

TEST(PcSettingsFile, LoneLineFeedsAndALowerCaseNameAreRead) {
    TempStation t;
    // Only a lower-case name exists and every CRLF has become LF; the reader must still find and
    // parse the file.
    t.WriteFile("zolt_pc.cfg", Golden("ZOLT_PC.CFG").replace("\r\n", "\n"));
    EXPECT_EQ(LoadSavePcSettings(*t.station, 1), QString());
    EXPECT_EQ(t.station->settings.ArchiveFrom, At(2024, 2, 1, 10, 20, 30));
    EXPECT_TRUE(t.station->settings.BurstRecordMode);
}

TEST(PcSettingsFile, AFileThatCannotBeWrittenIsReported) {
    TempStation t;
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("ZOLT_PC.CFG"));  // a folder in the file's place
    // Set far from the clock so the reset to a day before it shows, even though the call only
    // writes.
    t.station->settings.ArchiveFrom = At(2024, 1, 1, 0, 0, 0);
    // Writing into a folder fails, is returned and asked once, and the range is still reset around
    // the clock.
    EXPECT_FALSE(LoadSavePcSettings(*t.station, 0).isEmpty());
    EXPECT_EQ(t.prompt.asked.size(), 1);
    EXPECT_EQ(t.station->settings.ArchiveFrom, At(2026, 12, 11, 10, 0, 0));
}

TEST(PcSettingsFile, OtherModesDoNothing) {
    TempStation t;
    // Only modes 0 and 1 act; others return success without touching disk or prompt.
    EXPECT_EQ(LoadSavePcSettings(*t.station, 2), QString());
    EXPECT_EQ(LoadSavePcSettings(*t.station, -1), QString());
    EXPECT_FALSE(QFile::exists(t.File("ZOLT_PC.CFG")));
    EXPECT_TRUE(t.prompt.asked.isEmpty());
}
