/*
 * Checks how a stored archive row becomes a chart point and six grid cell texts. The result
 * depends on the probe type, the configuration text, the block width and the data period. Each
 * case compares the whole-row conversion with the cell-by-cell and point-only calls, so all three
 * must agree. The later tests pin the number pictures the cells use and the axis-label pictures,
 * where a slash in a date picture comes out as a dot and nn stands for minutes.
 */
#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"
#include <gtest/gtest.h>

namespace {
using ExpectedCells = std::array<const char*, 6>;  // nullptr: cell not written

// Temperature and humidity default to empty, so only the radon cases need to pass them; the time
// is stored as a day count.
StoredRow RowAt(QDateTime t, std::optional<double> count, std::optional<qint64> measuring,
                 std::optional<double> tint, std::optional<double> temp = std::nullopt,
                 std::optional<qint64> hum = std::nullopt) {
    StoredRow r;
    r.Time = daycount::FromDateTime(t);
    r.Count = count;
    r.MeasuringTime = measuring;
    r.Tint = tint;
    r.T = temp;
    r.H = hum;
    return r;
}

// Defaults to noon, so most cases differ only in their date.
QDateTime On(int y, int m, int d, int h = 12, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

// One conversion case; `what` names it in the failure trace.
struct Case {
    const char* what;
    const char* type;
    const char* configuration;
    int blockWidth;
    StoredRow row;
    // The expected point value, compared to within 1e-12.
    double value;
    // Expected texts of cells 0 to 5 in order; a block of width 4 leaves cells 4 and 5 unwritten.
    ExpectedCells cells;
};

TEST(ArchiveRowValues, ValuesFollowTheProbeType) {
    // The current period is used where Tint is 0 or the row falls after the formula change. For
    // example, 3000 counts over 600 s give 3000*5/600 = 25, where the row's own 10 s gives
    // 3000*10/600 = 50.
    const double dataPeriod = 5;
    const Case cases[] = {
        {"group 1 before the formula change", "TRV4T", "", 4, RowAt(On(2013, 5, 1), 3000, 600, 10), 50,
         {"3", "01.05.2013 12:00:00", "5.000E+01", "600"}},
        {"group 1 after it: the current data period", "KOB3", "", 4, RowAt(On(2013, 7, 1), 3000, 600, 10), 25,
         {"3", "01.07.2013 12:00:00", "2.500E+01", "600"}},
        {"group 1 at the very moment: own period", "BLY_02", "", 4, RowAt(On(2013, 6, 18, 10, 0), 3000, 600, 10), 50,
         {"3", "18.06.2013 10:00:00", "5.000E+01", "600"}},
        {"group 1 not measured: the stored value", "QN_ELB8", "", 4, RowAt(On(2013, 5, 1), 3000, 0, 10), 3000,
         {"3", "01.05.2013 12:00:00", "3.000E+03", "0"}},
        {"Tint 1 means 10 s", "OV_1", "", 4, RowAt(On(2020, 1, 1), 3000, 600, 1), 50,
         {"3", "01.01.2020 12:00:00", "50.0", "600"}},
        {"empty Tint means 10 s", "OV_1", "", 4, RowAt(On(2020, 1, 1), 3000, 600, std::nullopt), 50,
         {"3", "01.01.2020 12:00:00", "50.0", "600"}},
        {"Tint 0 means the current period", "OV_1", "", 4, RowAt(On(2020, 1, 1), 3000, 600, 0), 25,
         {"3", "01.01.2020 12:00:00", "25.0", "600"}},
        {"thousandths", "TRV3D", "", 4, RowAt(On(2020, 1, 1), 12000, 600, 10), 0.2,
         {"3", "01.01.2020 12:00:00", "0.200", "600"}},
        {"thousandths not measured: not divided", "TRV3D", "", 4, RowAt(On(2020, 1, 1), 12000, 0, 10), 12000,
         {"3", "01.01.2020 12:00:00", "12000.000", "0"}},
        {"millionths", "QN_OJ1", "", 4, RowAt(On(2020, 1, 1), 36000, 600, 10), 0.0006,
         {"3", "01.01.2020 12:00:00", "0.0006", "600"}},
        {"module input scaled by its sensor", "VASK", "DAX2_ 1", 4, RowAt(On(2020, 1, 1), 36000, 600, 10), 0.0006,
         {"3", "01.01.2020 12:00:00", "0.001", "600"}},
        {"module input, sensor kind in lower case", "QN_ELB1", "dax2_ 1", 4, RowAt(On(2020, 1, 1), 36000, 600, 10), 600,
         {"3", "01.01.2020 12:00:00", "600.000", "600"}},
        {"module input, thousandths sensor", "QN_ELB2", "EWD_3", 4, RowAt(On(2020, 1, 1), 36000, 600, 10), 0.6,
         {"3", "01.01.2020 12:00:00", "0.600", "600"}},
        {"module input not measured", "VASK", "DAX2_", 4, RowAt(On(2020, 1, 1), 36000, 0, 10), 0,
         {"3", "01.01.2020 12:00:00", "ERROR", "-"}},
        {"radon with temperature, no humidity", "KORVIN", "", 6, RowAt(On(2020, 1, 1), 3000, 600, 10, 21.5, std::nullopt), 50,
         {"3", "01.01.2020 12:00:00", "5.000E+01", "21.5", nullptr, "600"}},
        {"radon with both", "KORVIN", "", 6, RowAt(On(2020, 1, 1), 3000, 600, 10, -3.25, 71), 50,
         {"3", "01.01.2020 12:00:00", "5.000E+01", "-3.25", "71", "600"}},
        {"flow", "GELMA", "", 4, RowAt(On(2020, 1, 1), 3000, 600, 10), 50,
         {"3", "01.01.2020 12:00:00", "50.0", "600"}},
        {"flow not measured: number and time only", "TEZA_10", "", 4, RowAt(On(2020, 1, 1), 3000, 0, 10), 3000,
         {"3", "01.01.2020 12:00:00", nullptr, nullptr}},
        {"any other type: the stored value", "TRV3D2", "", 4, RowAt(On(2020, 1, 1), 12345, 600, 10), 12345,
         {"3", "01.01.2020 12:00:00", "1.235E+04", "600"}},
        {"stored value, measuring time not tested", "HUR16", "", 4, RowAt(On(2020, 1, 1), 0, -5, 10), 0,
         {"3", "01.01.2020 12:00:00", "0.000E+00", "-5"}},
        {"XE02: value under its unit, nothing under D, Š, V", "XE02", "", 6, RowAt(On(2020, 1, 1), 7, 600, 10), 7,
         {"3", "01.01.2020 12:00:00", "7.000E+00", nullptr, nullptr, nullptr}},
        {"invalid: no measuring time", "TRV3D", "", 4, RowAt(On(2020, 1, 1), 7, std::nullopt, 10), 0,
         {nullptr, nullptr, nullptr, nullptr}},
        {"invalid: no value", "KORVIN", "", 6, RowAt(On(2020, 1, 1), std::nullopt, 600, 10), 0,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowContext context{c.type, c.configuration, c.blockWidth, dataPeriod};
        // The 3 passed here comes back as the text of cell 0 in every valid case.
        const ArchiveRowResult result = ConvertArchiveRow(c.row, context, 3);
        EXPECT_NEAR(result.Point.Value, c.value, 1e-12);
        // A case counts as valid when cell 0 is expected; an invalid row must carry point time 0,
        // not its stored time.
        const bool valid = c.cells[0] != nullptr;
        EXPECT_EQ(result.Point.Time, valid ? *c.row.Time : 0.0);
        for (size_t i = 0; i < 6; ++i) {
            // An expected null means the cell must hold no value at all, not an empty string.
            if (c.cells[i])
                EXPECT_EQ(result.Cells[i].value_or("<none>"), QString::fromUtf8(c.cells[i])) << "cell " << i;
            else
                EXPECT_FALSE(result.Cells[i].has_value()) << "cell " << i;
            // The grid makes its cells one at a time, as the view asks for them.
            EXPECT_EQ(ArchiveCellText(c.row, context, 3, int(i)), result.Cells[i]) << "cell " << i;
        }
        // The point alone, without building cells, must give the same value and time.
        EXPECT_EQ(ArchiveRowPoint(c.row, context).Value, result.Point.Value);
        EXPECT_EQ(ArchiveRowPoint(c.row, context).Time, result.Point.Time);
    }
}

// Scientific3 keeps three decimals and at least two exponent digits, with three for 1e123. Fixed
// rounds half away from zero, as 1234567.25 to 1234567.3 shows, and -0.0001 to three places prints
// with no minus sign.
TEST(ArchiveRowValues, NumberPictures) {
    EXPECT_EQ(archivetext::Scientific3(50), "5.000E+01");
    EXPECT_EQ(archivetext::Scientific3(0), "0.000E+00");
    EXPECT_EQ(archivetext::Scientific3(-0.00012346), "-1.235E-04");
    EXPECT_EQ(archivetext::Scientific3(1.5e123), "1.500E+123");
    EXPECT_EQ(archivetext::Fixed(0.2, 3), "0.200");
    EXPECT_EQ(archivetext::Fixed(-0.0001, 3), "0.000");
    EXPECT_EQ(archivetext::Fixed(1234567.25, 1), "1234567.3");
    // A 32-bit float as the archive's texts write one: seven significant digits, scientific with
    // a capital E below 1E-04 and from 1E+07 on, no trailing zeros.
    const struct {
        // The value is held as a double; 0.1f checks that a float widened to double still prints
        // as 0.1.
        double value;
        const char* text;
    } singles[] = {
        {21.5, "21.5"}, {0.1f, "0.1"}, {1e7, "1E+07"}, {1.5e-5, "1.5E-05"}, {123456, "123456"},
        {1234567, "1234567"}, {12345678, "1.234568E+07"}, {0.0001, "0.0001"}, {0, "0"}, {-0.0, "0"},
        {-2.25, "-2.25"}, {-3e-8, "-3E-08"}, {1e38, "1E+38"},
    };
    // The value is streamed on failure, so a mismatch shows its input.
    for (const auto& c : singles) EXPECT_EQ(archivetext::Single(c.value), c.text) << c.value;
}
}  // namespace

#include "archive/AxisLabelFormat.h"
namespace {
TEST(AxisLabels, DateAndNumberPictures) {
    // Despite its name, this time is 12:05:09, so the seconds picture has something to show.
    const double noon = daycount::FromDateTime(QDateTime(QDate(2026, 3, 7), QTime(12, 5, 9)));
    struct Case {
        double value;
        const char* picture;
        const char* text;
    } cases[] = {
        {noon, "dd/mm/yyyy hh:nn", "07.03.2026 12:05"},
        {noon, "hh:nn:ss", "12:05:09"},
        {1234.5678, "#0.0", "1234.6"},
        {0.00123, "0.000E+00", "1.230E-03"},
        {0, "0.00E+00", "0.00E+00"},
        {7.6, "0", "8"},
        {2.5, "", "2.5"},
        // The blank of the radon spectrum's and the scaled archive axis's picture stays.
        {2000, "0.0 E+00", "2.0 E+03"},
        {0.00015, "0.0 E+00", "1.5 E-04"},
        {0, "0.0 E+00", "0.0 E+00"},
        {-96, "0.0 E+00", "-9.6 E+01"},
        {99.96, "0.00E+00", "1.00E+02"},
        {1.5e123, "0.000E+00", "1.500E+123"},
        // Month names are Czech.
        {noon, "h:nn\nmmm dd", "12:05\nbře 07"},
    };
    // The picture is streamed on failure because several cases share one value.
    for (const Case& c : cases) EXPECT_EQ(axislabel::Format(c.value, c.picture), QString::fromUtf8(c.text)) << c.picture;
}
}  // namespace
