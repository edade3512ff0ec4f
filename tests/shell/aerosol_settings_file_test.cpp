/*
 * Tests reading and writing the station's AERO.CFG aerosol settings through
 * LoadOrWriteAerosolSettings and SaveAerosolSettings. In the file, bracketed header lines
 * alternate with value lines for the integral mode, the tape shift switch and the tape shift time,
 * and AeroFile builds such files cut short before any value line. Golden files fix the exact bytes
 * of the default file and of a filled-in one, and each case runs in its own TempStation. An empty
 * returned string means success; a non-empty one is the message meant for the banner.
 */
#include "shell/AerosolSettingsFile.h"
#include "support/TempStation.h"
#include "support/ShellGolden.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

using shellgolden::Golden;

// AERO.CFG with the three value lines given (nullptr: the file ends before that line).
QByteArray AeroFile(const char* mode, const char* shift, const char* time) {
    // Every header and value line ends in CR LF. Returning right after a header gives a file that
    // ends before the next value line.
    QByteArray out = "[mod AERO, =0 cps, =1 integral]\r\n";
    if (!mode) return out;
    out += QByteArray(mode) + "\r\n[Posun p\xE1sky TRUE/FALSE]\r\n";
    if (!shift) return out;
    out += QByteArray(shift) + "\r\n[Posun p\xE1sky CAS]\r\n";
    if (!time) return out;
    return out + time + "\r\n";
}

}  // namespace

TEST(AerosolSettingsFile, MissingFileIsWrittenWithTheStartValues) {
    TempStation t;
    // With no file present, the start values are written out and must match the default golden
    // file byte for byte.
    EXPECT_EQ(LoadOrWriteAerosolSettings(*t.station), QString());
    EXPECT_EQ(t.ReadFile("AERO.CFG"), Golden("AERO_default.CFG"));
}

TEST(AerosolSettingsFile, ReadsAndWritesTheGoldenFileByteForByte) {
    TempStation t;
    t.WriteFile("AERO.CFG", Golden("AERO.CFG"));
    EXPECT_EQ(LoadOrWriteAerosolSettings(*t.station), QString());
    const StationSettings& s = t.station->settings;
    EXPECT_EQ(s.AerosolIntegralMode, 1);
    EXPECT_TRUE(s.TapeShiftEnabled);
    EXPECT_EQ(s.TapeShiftTime, QTime(6, 30, 5));

    // The file is removed before saving, so the comparison shows that the save alone rebuilds the
    // golden bytes from the values that were read.
    QFile::remove(t.File("AERO.CFG"));
    EXPECT_EQ(SaveAerosolSettings(*t.station), QString());
    EXPECT_EQ(t.ReadFile("AERO.CFG"), Golden("AERO.CFG"));
}

TEST(AerosolSettingsFile, TheWindowsSaveReplacesTheFile) {
    TempStation t;
    t.WriteFile("AERO.CFG", Golden("AERO_default.CFG"));
    StationSettings& s = t.station->settings;
    s.AerosolIntegralMode = 1;
    s.TapeShiftEnabled = true;
    s.TapeShiftTime = QTime(6, 30, 5);
    // Saving over an existing default file replaces all of its content.
    EXPECT_EQ(SaveAerosolSettings(*t.station), QString());
    EXPECT_EQ(t.ReadFile("AERO.CFG"), Golden("AERO.CFG"));
}

// Each value line alone: what it gives and whether the banner hears of it. The start
// values are mode 7, shift on, 12:34:56, so that a value kept is told from one read.
TEST(AerosolSettingsFile, ValueLines) {
    struct Case {
        const char* what;
        QByteArray content;
        std::uint8_t mode;
        bool shift;
        QTime time;
        bool reported;
    };
    const QTime start(12, 34, 56);
    // For example, " 2.5 " rounds to even and gives 2, while " 256 " does not fit a byte, so 7 is
    // kept and a report is made. A shift of "Yes" or lower-case "true" reads as off and is
    // reported, while 1 and 0 pass silently. A time with a date keeps only its time of day, and a
    // date alone gives midnight.
    const Case cases[] = {
        {"plain", AeroFile(" 1 ", "False", "0:00:00"), 1, false, QTime(0, 0), false},
        {"shift as number 1", AeroFile(" 0 ", " 1 ", "6:30:00"), 0, true, QTime(6, 30), false},
        {"shift as number 0", AeroFile(" 0 ", "0", "6:30:00"), 0, false, QTime(6, 30), false},
        {"shift as another word", AeroFile(" 0 ", "Yes", "6:30:00"), 0, false, QTime(6, 30), true},
        {"shift in lower case", AeroFile(" 0 ", "true", "6:30:00"), 0, false, QTime(6, 30), true},
        {"mode with a half rounds to even", AeroFile(" 2.5 ", "True", "6:30"), 2, true, QTime(6, 30), false},
        {"mode above a byte", AeroFile(" 256 ", "True", "6:30"), 7, true, QTime(6, 30), true},
        {"mode garbled", AeroFile("integral", "True", "6:30"), 7, true, QTime(6, 30), true},
        {"time with a date", AeroFile(" 1 ", "True", "12.12.2026 6:30:05"), 1, true, QTime(6, 30, 5), false},
        {"date alone is midnight", AeroFile(" 1 ", "True", "12.12.2026"), 1, true, QTime(0, 0), false},
        {"two-digit hour", AeroFile(" 1 ", "True", "06:30:05"), 1, true, QTime(6, 30, 5), false},
        {"no time of day", AeroFile(" 1 ", "True", "25:00:00"), 1, true, start, true},
        {"time garbled", AeroFile(" 1 ", "True", "half past six"), 1, true, start, true},
        {"ends before the time", AeroFile(" 1 ", "False", nullptr), 1, false, start, true},
        {"ends before the switch", AeroFile(" 1 ", nullptr, nullptr), 1, true, start, true},
        {"header only", AeroFile(nullptr, nullptr, nullptr), 7, true, start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStation t;
        StationSettings& s = t.station->settings;
        // These start values differ from every value the cases read, so an expected 7, true or
        // 12:34:56 shows the value was kept rather than parsed.
        s.AerosolIntegralMode = 7;
        s.TapeShiftEnabled = true;
        s.TapeShiftTime = start;
        t.WriteFile("AERO.CFG", c.content);
        const QString result = LoadOrWriteAerosolSettings(*t.station);
        EXPECT_EQ(s.AerosolIntegralMode, c.mode);
        EXPECT_EQ(s.TapeShiftEnabled, c.shift);
        EXPECT_EQ(s.TapeShiftTime, c.time);
        EXPECT_EQ(!result.isEmpty(), c.reported) << result.toStdString();
        // Loading leaves an existing file byte for byte as it was, even when its lines are bad or
        // missing.
        EXPECT_EQ(t.ReadFile("AERO.CFG"), c.content);
    }
}

TEST(AerosolSettingsFile, AFileThatCannotBeWrittenIsReported) {
    TempStation t;
    // A directory named AERO.CFG stands where the file would be written, and the save must report
    // this rather than return empty.
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("AERO.CFG"));
    EXPECT_FALSE(SaveAerosolSettings(*t.station).isEmpty());
}
