/*
 * Checks the KOMIN.CFG functions. LoadOrWriteStackSettings reads the file if present and otherwise
 * writes the start values, while ReadStackSettings and WriteStackSettings each work in one
 * direction. The file holds six header/value pairs: four coefficients kept as double and two pipe
 * values as float. Every function returns an empty string on success and a message otherwise.
 * Settings are compared field by field through StackValues, and files byte for byte against golden
 * copies.
 */
#include "shell/StackSettingsFile.h"
#include "support/TempStation.h"
#include "support/ShellGolden.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

using shellgolden::Golden;

// Writes one header and one value for each given entry, in file order, so fewer values give a file
// that ends early.
QByteArray StackFile(const QList<QByteArray>& values) {
    const char* headers[] = {"[aX]", "[bX]", "[cX]", "[dX]", "[a_ROURA]", "[b_ROURA]"};
    QByteArray out;
    for (int i = 0; i < values.size(); ++i)
        out += QByteArray(headers[i]) + "\r\n" + values[i] + "\r\n";
    return out;
}

struct StackValues {
    double a, b, c, d;
    float pipeA, pipeB;
};

StackValues ValuesOf(const StationSettings& s) {
    return {s.StackCoefA, s.StackCoefB, s.StackCoefC, s.StackCoefD, s.StackPipeA, s.StackPipeB};
}

// Exact comparison: parsed values must equal the expected doubles and floats bit for bit.
void ExpectValues(const StationSettings& s, const StackValues& v) {
    EXPECT_EQ(s.StackCoefA, v.a);
    EXPECT_EQ(s.StackCoefB, v.b);
    EXPECT_EQ(s.StackCoefC, v.c);
    EXPECT_EQ(s.StackCoefD, v.d);
    EXPECT_EQ(s.StackPipeA, v.pipeA);
    EXPECT_EQ(s.StackPipeB, v.pipeB);
}

}  // namespace

TEST(StackSettingsFile, MissingFileIsWrittenWithTheStartValues) {
    TempStation t;
    EXPECT_EQ(LoadOrWriteStackSettings(*t.station), QString());
    EXPECT_EQ(t.ReadFile("KOMIN.CFG"), Golden("KOMIN_default.CFG"));
    // A TempStation starts with all six values at zero, and the written file must match the golden
    // default.
    ExpectValues(t.station->settings, {0, 0, 0, 0, 0, 0});
}

TEST(StackSettingsFile, ReadsAndWritesTheGoldenFileByteForByte) {
    TempStation t;
    t.WriteFile("KOMIN.CFG", Golden("KOMIN.CFG"));
    EXPECT_EQ(LoadOrWriteStackSettings(*t.station), QString());
    ExpectValues(t.station->settings, {1.25, -0.5, 0.125, 3, 0.85f, 1.2f});
    EXPECT_EQ(t.ReadFile("KOMIN.CFG"), Golden("KOMIN.CFG"));  // an existing file is only read

    QFile::remove(t.File("KOMIN.CFG"));
    // Writing the loaded values into a new file must reproduce the golden bytes.
    EXPECT_EQ(WriteStackSettings(*t.station), QString());
    EXPECT_EQ(t.ReadFile("KOMIN.CFG"), Golden("KOMIN.CFG"));
}

TEST(StackSettingsFile, CoefficientsCarrySinglePrecisionAndAcceptADecimalComma) {
    TempStation t;
    // A decimal comma, surrounding spaces and an exponent are all accepted.
    t.WriteFile("KOMIN.CFG", StackFile({"0,85", " 1.23456789 ", "2.5E-3", "-4", " 0,5 ", "7"}));
    EXPECT_EQ(ReadStackSettings(*t.station), QString());
    // Coefficients come out as the nearest float widened to double, so "0,85" reads as
    // double(0.85f), not as the double 0.85.
    ExpectValues(t.station->settings,
                 {double(0.85f), double(1.23456789f), double(2.5e-3f), -4, 0.5f, 7});
}

// Missing and garbled values keep their start values and are reported; a value is never
// taken from another line.
TEST(StackSettingsFile, DamagedFiles) {
    const StackValues start{9, 9, 9, 9, 9, 9};
    struct Case {
        const char* what;
        QByteArray content;
        StackValues expected;
    };
    // Traced: "middle of a pair" keeps 22 bytes; each pair such as "[aX]\r\n1\r\n" is 9 bytes, so
    // two pairs fill 18 and the rest is just "[cX]", leaving c at 9. A bad value, such as "two" or
    // "1E+50" beyond float range, keeps its start value while later ones are still read.
    const Case cases[] = {
        {"ends after the third value", StackFile({"1", "2", "3"}), {1, 2, 3, 9, 9, 9}},
        {"ends in the middle of a pair", StackFile({"1", "2", "3", "4"}).left(22), {1, 2, 9, 9, 9, 9}},
        {"empty file", QByteArray(), start},
        {"garbled second value", StackFile({"1", "two", "3", "4", "5", "6"}), {1, 9, 3, 4, 5, 6}},
        {"number with trailing text", StackFile({"1", "2", "3x", "4", "5", "6"}), {1, 2, 9, 4, 5, 6}},
        {"beyond single precision", StackFile({"1", "2", "3", "4", "1E+50", "6"}), {1, 2, 3, 4, 9, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStation t;
        StationSettings& s = t.station->settings;
        // Nine differs from the zero start values and from every value in the files, so a kept
        // value shows.
        s.StackCoefA = s.StackCoefB = s.StackCoefC = s.StackCoefD = 9;
        s.StackPipeA = s.StackPipeB = 9;
        t.WriteFile("KOMIN.CFG", c.content);
        EXPECT_FALSE(LoadOrWriteStackSettings(*t.station).isEmpty());
        ExpectValues(s, c.expected);
        EXPECT_EQ(t.ReadFile("KOMIN.CFG"), c.content);  // a damaged file is not rewritten
    }
}

TEST(StackSettingsFile, AFileThatCannotBeWrittenIsReported) {
    TempStation t;
    // Set to 1 so the kept values differ from the zero start values.
    t.station->settings.StackCoefA = 1;
    const StackValues before = ValuesOf(t.station->settings);
    // A folder named KOMIN.CFG makes both writing and reading fail, and the settings must stay as
    // they were.
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("KOMIN.CFG"));
    EXPECT_FALSE(WriteStackSettings(*t.station).isEmpty());
    EXPECT_FALSE(ReadStackSettings(*t.station).isEmpty());
    ExpectValues(t.station->settings, before);
}
