/*
 * Checks the one-line current-data text and its file: a 19-character day-first stamp, 64 status
 * characters, then a "|" and a value in four-decimal exponent form for each of the 64 slots,
 * written as one CRLF-ended line that replaces the file. Values keep a decimal point even when the
 * C library's numeric locale uses a comma.
 */
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "cycle/CurrentDataLine.h"
#include "support/PatientWait.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <clocale>
#include <cstdlib>

namespace {
const QDateTime Stamp(QDate(2026, 3, 7), QTime(9, 5, 3));

// The line's first 83 characters are the stamp (19) and the status (64), so the rest starts with
// "|"; splitting it leaves an empty first part, and slot n is part n. For example, "|a|b" splits
// to "", "a", "b", so slot 2 is "b".
QString Field(const QString& line, int slot) {
    return line.mid(83).split(QLatin1Char('|')).at(slot);
}
}  // namespace

TEST(CurrentDataLine, EmptyStationHasZeroStatusAndValues) {
    std::array<double, 64> values{};
    const QString line =
        currentdata::CurrentDataLine(Stamp, QString(64, QLatin1Char('0')), values);
    // 19 + 64 + 64 × 11 ("|" plus the ten characters of "0.0000E+00") = 787.
    ASSERT_EQ(line.size(), 787);
    EXPECT_EQ(line.left(19), "07.03.2026 09:05:03");
    EXPECT_EQ(line.mid(19, 64), QString(64, QLatin1Char('0')));
    for (int p = 1; p <= 64; ++p) {
        // The positions are counted from 1, hence the -1. Slot 1's "|" is at index 83 and its
        // value at 84..93, and each later slot sits 11 characters further on.
        EXPECT_EQ(line.mid(84 + 11 * (p - 1) - 1, 1), "|");
        EXPECT_EQ(line.mid(85 + 11 * (p - 1) - 1, 10), "0.0000E+00") << p;
    }
}

// A minus sign or a three-digit exponent lengthens its field, so only slot 3, which comes before
// them, is read at a fixed offset; later slots are found through Field.
TEST(CurrentDataLine, ValuesAtFixedPositionsUntilANegativeOneShiftsThem) {
    std::array<double, 64> values{};
    values[2] = 250;      // slot 3
    values[4] = -12.5;    // slot 5
    values[5] = 123.456;  // slot 6
    values[6] = -0.0;     // slot 7: minus zero is published as zero
    values[7] = 1E-120;   // slot 8
    values[8] = 0.05;     // slot 9
    QString status(64, QLatin1Char('0'));
    status[2] = QLatin1Char('S');
    const QString line = currentdata::CurrentDataLine(Stamp, status, values);
    EXPECT_EQ(line.at(21), QLatin1Char('S'));  // character 22
    EXPECT_EQ(line.mid(85 + 11 * 2 - 1, 10), "2.5000E+02");
    EXPECT_EQ(Field(line, 5), "-1.2500E+01");
    EXPECT_EQ(Field(line, 6), "1.2346E+02");
    EXPECT_EQ(Field(line, 7), "0.0000E+00");
    EXPECT_EQ(Field(line, 8), "1.0000E-120");
    EXPECT_EQ(Field(line, 9), "5.0000E-02");
    // A minus sign (slot 5) and a three-digit exponent (slot 8) each add one character; minus zero
    // adds none.
    EXPECT_EQ(line.size(), 787 + 1 + 1);  // one minus sign, one three-digit exponent
    // The separator count stays at 64 whatever the field widths.
    EXPECT_EQ(line.mid(83).count(QLatin1Char('|')), 64);
}

// A short status is padded with '0' up to 64 characters, and one of 70 characters is cut to 64, so
// the line keeps 787 characters.
TEST(CurrentDataLine, StatusIsAlwaysSixtyFourCharacters) {
    std::array<double, 64> values{};
    EXPECT_EQ(currentdata::CurrentDataLine(Stamp, "M1", values).mid(19, 64),
              "M1" + QString(62, QLatin1Char('0')));
    EXPECT_EQ(currentdata::CurrentDataLine(Stamp, QString(70, QLatin1Char('M')), values).size(),
              787);
}

// The stale two-line content is replaced by the given text with CRLF appended.
TEST(CurrentDataFile, ReplacesTheFileWithOneCrLfLineAndNoLeftovers) {
    TempStation temp;
    temp.WriteFile("didu.akt", "old\r\nOFF\r\n");
    ASSERT_TRUE(currentdata::WriteCurrentDataFile(temp.station->folder, "LINE"));
    EXPECT_EQ(temp.ReadFile("didu.akt"), QByteArray("LINE\r\n"));
    // Only the one file: no second spelling and no temporary left beside it.
    EXPECT_EQ(QDir(temp.dir.path()).entryList(QDir::Files), QStringList{"didu.akt"});
}

// An unwritable folder makes the call return false and fill the error text.
TEST(CurrentDataFile, FailsWhenTheFolderIsGone) {
    StationFolder folder(QStringLiteral("/nonexistent-zolt-folder"));
    QString error;
    EXPECT_FALSE(currentdata::WriteCurrentDataFile(folder, "LINE", &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// A locale whose only definition is a decimal comma, built into a temporary folder, so the
// check needs no locale installed on the machine. Restores the "C" numbers when done.
class DecimalCommaLocale {
public:
    // Each step can fail: no localedef, no temporary folder, an unwritable source, a build that
    // does not end, or a setlocale that returns null. Any of these leaves active_ false, so the
    // test skips instead of failing. The source defines only LC_NUMERIC, and LOCPATH points
    // setlocale at the folder the locale was compiled into.
    DecimalCommaLocale() {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !dir_.isValid()) return;
        QFile source(dir_.filePath(QStringLiteral("comma.src")));
        if (!source.open(QIODevice::WriteOnly)) return;
        source.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                     "grouping -1\nEND LC_NUMERIC\n");
        source.close();
        QProcess build;
        build.start(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), source.fileName(),
                                QStringLiteral("-f"), QStringLiteral("ANSI_X3.4-1968"),
                                dir_.filePath(QStringLiteral("comma"))});
        // A build that does not end in time is killed and waited for, so no process outlives the
        // temporary folder.
        if (!WaitForEnd(build)) {
            build.kill();
            build.waitForFinished(-1);
            return;
        }
        ::setenv("LOCPATH", QFile::encodeName(dir_.path()).constData(), 1);
        active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    }
    // Resets only LC_NUMERIC and LOCPATH, the two things the constructor may have changed; this
    // also runs when Active() was false.
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
    }
    bool Active() const { return active_; }

private:
    // Holds the source and the compiled locale; it is removed with the object, after the
    // destructor has restored "C".
    QTemporaryDir dir_;
    bool active_ = false;
};

}  // namespace

// The snprintf probe confirms the C library really writes a comma, so a passing check below shows
// the line's own formatting ignores the locale.
TEST(CurrentDataLine, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    DecimalCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the C library now writes a comma

    std::array<double, 64> values{};
    values[0] = 123.456;
    values[1] = -2;
    const QString line = currentdata::CurrentDataLine(Stamp, QString(64, QLatin1Char('M')), values);
    EXPECT_EQ(Field(line, 1), "1.2346E+02");
    EXPECT_EQ(Field(line, 2), "-2.0000E+00");
    // 787 plus the one character of slot 2's minus sign.
    EXPECT_EQ(line.size(), 788);
    // The station's other number texts follow the same rule.
    EXPECT_EQ(numbers::PrintNumber(1.25), " 1.25 ");
    EXPECT_EQ(numbers::NumberText(0.5), ".5");
}
