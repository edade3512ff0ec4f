#include "devices/AerosolSpectrumFile.h"
#include "devices/AerosolSpectrumScale.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::array<qint32, 100> WithMaximum(qint32 maximum) {
    std::array<qint32, 100> counts{};
    counts[50] = maximum;
    return counts;
}

// Successive spectra of one measurement: the top follows a spectrum only when it outgrows
// the remembered scale, which then doubles from it.
TEST(AerosolSpectrumScale, TopGrowsOnlyWhenOutgrown) {
    struct Step { qint32 maximum; double top; double scale; };
    const Step steps[] = {
        {1000, 1000, 2000},  // after START: own maximum, scale doubled
        {1500, 2000, 2000},  // kept
        {2500, 2500, 5000},  // outgrown
        {0, 5000, 5000},
    };
    double scale = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.maximum);
        const double maximum = aerosolscale::SpectrumMaximum(WithMaximum(s.maximum));
        EXPECT_EQ(aerosolscale::DrawingTop(maximum, scale), s.top);
        EXPECT_EQ(scale, s.scale);
    }
}

TEST(AerosolSpectrumScale, FirstTwoChannelsNeverSetTheMaximum) {
    std::array<qint32, 100> counts{};
    counts[0] = 60000;
    counts[1] = 50000;
    counts[2] = 7;
    counts[99] = 9;
    EXPECT_EQ(aerosolscale::SpectrumMaximum(counts), 9);
    double scale = 0;
    EXPECT_EQ(aerosolscale::DrawingTop(0, scale), 0);  // an empty spectrum after START
    EXPECT_EQ(scale, 0);
}

TEST(AerosolSpectrumFile, NameFromTheClock) {
    EXPECT_EQ(aerosolspectrumfile::FileName(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9))),
              "Sp_04_03_26__07_05_09.TXT");
    EXPECT_EQ(aerosolspectrumfile::FileName(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))),
              "Sp_31_12_26__23_59_58.TXT");
}

TEST(AerosolSpectrumFile, MeasuringTimeThenOneLinePerChannel) {
    QTemporaryDir dir;
    aerosolspectrumfile::Spectra spectra{};
    spectra[0][0] = 12;
    spectra[1][0] = 7;
    spectra[0][99] = 65535;
    const QDateTime now(QDate(2026, 3, 4), QTime(7, 5, 9));
    const QString folder = dir.filePath("AERO");  // missing: created
    QString path, error;
    ASSERT_TRUE(aerosolspectrumfile::Write(folder, now, 600, spectra, &path, &error)) << error.toStdString();
    EXPECT_EQ(path, QDir(folder).filePath("Sp_04_03_26__07_05_09.TXT"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 102);  // 101 lines and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], " 600 \r");
    EXPECT_EQ(lines[1], " 12 \t 7 \r");
    EXPECT_EQ(lines[2], " 0 \t 0 \r");
    EXPECT_EQ(lines[100], " 65535 \t 0 \r");
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // A second save within the same second replaces the first.
    spectra[0][0] = 1;
    ASSERT_TRUE(aerosolspectrumfile::Write(folder, now, 600, spectra));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\r\n 1 \t 7 \r\n"));
}

TEST(AerosolSpectrumFile, UnwritableFolderIsReported) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("AERO"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(aerosolspectrumfile::Write(dir.filePath("AERO"), QDateTime::currentDateTime(), 1, {}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
