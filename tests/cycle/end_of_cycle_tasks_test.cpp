/*
 * Tests the end-of-cycle decisions: whether a cycle triggers the daily tape shift, the status
 * letters and data telegrams sent to a display panel, and how a panel line names its probe slot.
 * PanelFeedTest sets a probe's type, its active flag and its bar row's value text, which is what
 * PanelStatusText and PanelDataTelegram read together with the alarm state.
 */
#include "comm/DecimalFloat16.h"
#include "cycle/EndOfCycleTasks.h"
#include "devices/PanelRecord.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds a time of a June 2026 day, so cases can cross midnight by changing the day.
QDateTime At(int day, int h, int m, int s) { return QDateTime(QDate(2026, 6, day), QTime(h, m, s)); }

// The table shows the shift is due when the moment three seconds before the shift time lies after
// the previous cycle's end and at or before this cycle's end. For example, 05:59:57 falls in
// (05:59:55, 06:00:02], so that case is due, while a cycle starting at 05:59:57 is not. With no
// previous cycle, an end from 3 s before to 2 s after the shift time counts, compared as times of
// day.
TEST(TapeShift, OnceADayInTheFirstCycleReachingThreeSecondsBeforeItsTime) {
    struct Case {
        const char* name;
        QDateTime previous, end;
        QTime shift;
        bool due;
    };
    const QTime six(6, 0, 0);
    const Case cases[] = {
        {"first cycle 2 s after", {}, At(1, 6, 0, 2), six, true},
        {"first cycle 4 s after", {}, At(1, 6, 0, 4), six, false},
        {"first cycle 3 s before", {}, At(1, 5, 59, 57), six, true},
        {"first cycle: times of day, not across midnight", {}, At(2, 0, 0, 1), QTime(23, 59, 59), false},
        {"10 s period reaching the time", At(1, 5, 59, 50), At(1, 6, 0, 0), six, true},
        {"10 s period before it", At(1, 5, 59, 40), At(1, 5, 59, 50), six, false},
        {"7 s period stepping over the window", At(1, 5, 59, 55), At(1, 6, 0, 2), six, true},
        {"the cycle after that one", At(1, 6, 0, 2), At(1, 6, 0, 9), six, false},
        {"1 s period: the first second only", At(1, 5, 59, 56), At(1, 5, 59, 57), six, true},
        {"1 s period: not again", At(1, 5, 59, 57), At(1, 5, 59, 58), six, false},
        {"1 s period: not at the time itself", At(1, 5, 59, 59), At(1, 6, 0, 0), six, false},
        {"a minute's period", At(1, 5, 59, 0), At(1, 6, 0, 0), six, true},
        {"across midnight", At(1, 23, 59, 50), At(2, 0, 0, 0), QTime(0, 0, 1), true},
        {"shift time 23:59:59 by a cycle ending after midnight", At(1, 23, 59, 51), At(2, 0, 0, 1), QTime(23, 59, 59), true},
        {"a cycle that started after the time", At(1, 6, 0, 1), At(1, 6, 0, 11), six, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TapeShiftDue(c.previous, c.end, c.shift), c.due) << c.name;
}

// Probe takes a copy of the bar row and writes it back with SetRow, so the caption is stored in
// the station's display.
class PanelFeedTest : public ::testing::Test {
protected:
    Station& st() { return *ts.station; }
    ProbeRecord& Probe(int slot, const char* type, bool active, const QString& caption) {
        ProbeRecord& p = st().probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Active = active;
        BarRow row = st().displays.BarGraph.Row(slot);
        row.ValueText = caption;
        st().displays.BarGraph.SetRow(slot, row);
        return p;
    }
    static PanelRecord Lines(std::initializer_list<const char*> named) {
        PanelRecord panel;
        for (QString& line : panel.Lines) line = QStringLiteral("?");
        int k = 1;
        for (const char* l : named) panel.Lines[std::size_t(k++)] = QString::fromLatin1(l);
        return panel;
    }
    TempStation ts;
};

// The result has one letter per line up to the count given. Lines naming an inactive probe, "?",
// slot 0 or slot 99 give 'P', and "ERROR" gives 'E'. Probe 3, whose alarm episode is 2, gives 'L'
// only while in alarm; probe 6, with episode 1, gives 'L' in both modes.
TEST_F(PanelFeedTest, StatusTextPerLine) {
    Probe(1, "TRV3D", false, "VYPNUTO");
    Probe(3, "TRV3D", true, "0.700").AlarmActive = true;
    Probe(4, "TRV3D", true, "0.100");
    Probe(5, "TRV3D", true, "ERROR");
    Probe(6, "TRV3D", true, "0.900").AlarmActive = true;
    st().cycle.AlarmEpisode[3] = 2;  // an alarm going on
    st().cycle.AlarmEpisode[6] = 1;  // pre-alarm record pending
    const PanelRecord lines = Lines({"01 : Sonda 1", "?", "03 : Sonda 3", "04 : Sonda 4",
                                     "05 : Sonda 5", "06 : Sonda 6", "00 : nic", "99 : mimo"});
    EXPECT_EQ(PanelStatusText(st(), lines, 16, AlarmShown::WhileInAlarm), "PPLAEL" + QString(10, 'P'));
    EXPECT_EQ(PanelStatusText(st(), lines, 8, AlarmShown::PreAlarmPending), "PPAAELPP");
}

// The value is the caption times a type-dependent scale: 1000 for TRV3D ("0,125" → 125), 1e6 for
// DAX2_ (0.00012 → 120), and 1 where the code is 4. Rounding goes half to even, so 12.5 gives 12,
// and a caption that is not a number gives 0.
TEST_F(PanelFeedTest, DataTelegramTypeCodesAndScales) {
    struct Case {
        const char* name;
        const char* type;
        const char* configuration;
        const char* caption;
        float limit;
        char code;
        qint64 value;
    };
    const Case cases[] = {
        {"TRV3D shown in micro-units", "TRV3D", "", "0,125", 250, 1, 125},
        {"QN_ELB2 DAX2_", "QN_ELB2", "DAX2_", "0.00012", 100, 3, 120},
        {"QN_ELB1 TRV3V", "QN_ELB1", "TRV3V", "1.50", 2000, 1, 1500},
        {"QN_ELB2 TRV3T", "QN_ELB2", "TRV3T", "40", 50, 2, 40},
        {"QN_ELB1 other kind", "QN_ELB1", "EWD_3", "7", 9, 4, 7},
        {"TRV3D2 halves to even", "TRV3D2", "", "12.5", 20, 4, 12},
        {"VASK is another type", "VASK", "TRV3_", "3", 20, 4, 3},
        {"a caption that is no number", "TRV3D", "", "ERROR", 250, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeRecord& p = Probe(9, c.type, true, QString::fromLatin1(c.caption));
        p.Configuration = QString::fromLatin1(c.configuration);
        p.Alarm1 = c.limit;
        // The expected telegram is "H", the byte 3 (the same number as the call's second
        // argument), the type code, then the two-byte encodings of limit 1 and of the value.
        QByteArray expected("H");
        expected.append(char(3)).append(c.code);
        expected.append(comm::EncodeDecimalFloat16(qint64(c.limit))->bytes);
        expected.append(comm::EncodeDecimalFloat16(c.value)->bytes);
        EXPECT_EQ(PanelDataTelegram(st(), 3, 9), expected);
    }
    // A value the two-byte number cannot carry is not sent as some other number.
    Probe(9, "TRV3D", true, "-1.0");
    EXPECT_FALSE(PanelDataTelegram(st(), 3, 9));
    // Nor a limit or a value beyond every whole number the station computes with.
    Probe(9, "TRV3D", true, "0.5").Alarm1 = 1e30f;
    EXPECT_FALSE(PanelDataTelegram(st(), 3, 9));
    Probe(9, "TRV3D", true, "1E+30").Alarm1 = 250;
    EXPECT_FALSE(PanelDataTelegram(st(), 3, 9));
}

// Value x scale and limit 1 become whole numbers only when the two-byte number can carry
// them; one that is too large, infinite or undefined gives no telegram at all.
TEST_F(PanelFeedTest, DataTelegramOnlyOfNumbersTheFieldCarries) {
    // 9E+14 × 1000 = 9e17 still fits, while 1E+15 × 1000 = 1e18 does not, so the field's limit
    // lies between these two.
    const float infinite = std::numeric_limits<float>::infinity();
    const float undefined = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const char* caption;  // of a TRV3D probe: scale 1000
        float limit;
        bool built;
    };
    const Case cases[] = {
        {"value and limit near the top of the field", "9E+14", 9e17f, true},
        {"value a power of ten beyond it", "1E+15", 250, false},
        {"value beyond 64 bits", "1E+30", 250, false},
        {"value beyond a single", "1E+39", 250, false},
        {"value negative beyond a single", "-1E+39", 250, false},
        {"limit beyond 64 bits", "0.125", 1e30f, false},
        {"infinite limit", "0.125", infinite, false},
        {"undefined limit", "0.125", undefined, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe(9, "TRV3D", true, QString::fromLatin1(c.caption)).Alarm1 = c.limit;
        EXPECT_EQ(PanelDataTelegram(st(), 3, 9).has_value(), c.built);
    }
}

// Only a non-negative two-digit start is a slot; "?", an empty line and "-3" all give 0.
TEST(PanelLines, SlotFromTheFirstTwoCharacters) {
    EXPECT_EQ(PanelLineSlot("07 : Sonda"), 7);
    EXPECT_EQ(PanelLineSlot("12"), 12);
    EXPECT_EQ(PanelLineSlot("?"), 0);
    EXPECT_EQ(PanelLineSlot(""), 0);
    EXPECT_EQ(PanelLineSlot("-3 : x"), 0);
}

}  // namespace
