#include "common/StationFolder.h"
#include "cycle/CurrentDataLine.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>
#include <array>

namespace {
const QDateTime Stamp(QDate(2026, 3, 7), QTime(9, 5, 3));

QString Field(const QString& line, int slot) {
    return line.mid(83).split(QLatin1Char('|')).at(slot);
}
}  // namespace

TEST(CurrentDataLine, EmptyStationHasZeroStatusAndValues) {
    std::array<double, 64> values{};
    const QString line =
        currentdata::CurrentDataLine(Stamp, QString(64, QLatin1Char('0')), values);
    ASSERT_EQ(line.size(), 787);
    EXPECT_EQ(line.left(19), "07.03.2026 09:05:03");
    EXPECT_EQ(line.mid(19, 64), QString(64, QLatin1Char('0')));
    for (int p = 1; p <= 64; ++p) {
        EXPECT_EQ(line.mid(84 + 11 * (p - 1) - 1, 1), "|");
        EXPECT_EQ(line.mid(85 + 11 * (p - 1) - 1, 10), "0.0000E+00") << p;
    }
}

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
    EXPECT_EQ(line.size(), 787 + 1 + 1);  // one minus sign, one three-digit exponent
    EXPECT_EQ(line.mid(83).count(QLatin1Char('|')), 64);
}

TEST(CurrentDataLine, StatusIsAlwaysSixtyFourCharacters) {
    std::array<double, 64> values{};
    EXPECT_EQ(currentdata::CurrentDataLine(Stamp, "M1", values).mid(19, 64),
              "M1" + QString(62, QLatin1Char('0')));
    EXPECT_EQ(currentdata::CurrentDataLine(Stamp, QString(70, QLatin1Char('M')), values).size(),
              787);
}

TEST(CurrentDataFile, ReplacesTheFileWithOneCrLfLineAndNoLeftovers) {
    TempStation temp;
    temp.WriteFile("didu.akt", "old\r\nOFF\r\n");
    ASSERT_TRUE(currentdata::WriteCurrentDataFile(temp.station->folder, "LINE"));
    EXPECT_EQ(temp.ReadFile("didu.akt"), QByteArray("LINE\r\n"));
    // Only the one file: no second spelling and no temporary left beside it.
    EXPECT_EQ(QDir(temp.dir.path()).entryList(QDir::Files), QStringList{"didu.akt"});
}

TEST(CurrentDataFile, FailsWhenTheFolderIsGone) {
    StationFolder folder(QStringLiteral("/nonexistent-zolt-folder"));
    QString error;
    EXPECT_FALSE(currentdata::WriteCurrentDataFile(folder, "LINE", &error));
    EXPECT_FALSE(error.isEmpty());
}
