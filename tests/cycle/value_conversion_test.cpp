/*
 * Checks ConvertValue, which turns one probe reading into a shown value, a caption and, for some
 * types, a recorded or summed value. Most cases run through ExpectConversions, where each case
 * gets a fresh CycleState. The other tests reuse one CycleState across calls, because smoothing
 * and per-slot state carry from one conversion to the next. The aerosol cases also share an
 * AerosolMonitorMemory, which holds the last counts and times per monitor channel. The last test
 * covers the text helpers KfFactor, ParseLeadingNumber and IsDoseUnit.
 */
#include "common/Numbers.h"
#include "cycle/CycleState.h"
#include "cycle/RateFilters.h"
#include "cycle/ValueConversion.h"
#include <gtest/gtest.h>

namespace {

// Fixed slot 4 and rangeMin 0, so a case only sets what differs; every other field keeps the
// ConversionInput default.
ConversionInput Input(const char* type, float reading, const char* unit = "") {
    ConversionInput in;
    in.slot = 4;
    in.type = QString::fromLatin1(type);
    in.unit = QString::fromLatin1(unit);
    in.reading = reading;
    in.rangeMin = 0;
    return in;
}

// One reading converted on a fresh cycle state: the value and the caption it shows.
struct Case {
    const char* name;
    ConversionInput in;
    double value;
    const char* caption;
};

// N is deduced from the array, so each table can hold any number of cases without giving a count.
template <std::size_t N>
void ExpectConversions(const Case (&cases)[N], double relativeTolerance) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new CycleState per case keeps smoothing state from one row out of the next.
        CycleState cycle;
        const ConversionResult r = ConvertValue(cycle, c.in);
        EXPECT_TRUE(r.converted);
        // The tolerance is relative above 1 and absolute below it: with 1e-6, a value of 25000 may
        // be off by 0.025, a value of 0.5 only by 1e-6.
        EXPECT_NEAR(r.value, c.value, relativeTolerance * std::max(1.0, std::abs(c.value)));
        // A fatal failure here returns from ExpectConversions, so the rows after a missing caption
        // are not checked.
        ASSERT_TRUE(r.caption);
        EXPECT_EQ(*r.caption, QString::fromLatin1(c.caption));
    }
}

}  // namespace

TEST(ValueConversion, PerTypeFormulasAndCaptions) {
    // Takes the input by value, lets the lambda change the copy and returns it, so a table row can
    // adjust fields inline.
    auto with = [](ConversionInput in, auto change) {
        change(in);
        return in;
    };
    // Worked rows: TRV3D2 gives 300 - 100 = 200, captioned 0.200; TRV4T gives 600 / 60 - 0.5 =
    // 9.5; QN_ELB8 gives 50 / 10 - 1 = 4; KOB3 gives 700 - 200 - 100 = 400; OV_1 with "KF2,5"
    // gives (12 - 2) x 2.5 = 25, and from a file road 12 x 2.5 = 30 with no background. A count
    // unit such as cps is not raised to rangeMin, a dose unit is: 3 becomes 10. 999.99995f is
    // stored as 999.99993896484375, which is why that row expects that value.
    const Case cases[] = {
        {"TRV3D dose band B", Input("TRV3D", 1234.5f, "uSv/h"), 1234.5, "1.23"},
        {"TRV3D between bands", Input("TRV3D", 999.99995f, "uSv/h"), 999.99993896484375, "1.000"},
        {"TRV3D dose band A", Input("TRV3D", 120, "uGy/h"), 120, "0.120"},
        {"TRV3D dose band C", Input("TRV3D", 25000, "uSv/h"), 25000, "25.0"},
        {"TRV3D2 background", with(Input("TRV3D2", 300, "nSv/h"), [](auto& i) { i.background = 100; }), 200, "0.200"},
        {"XE14 count unit unclamped", with(Input("XE14", 3, "cps"), [](auto& i) { i.rangeMin = 10; }), 3, "3"},
        {"QN_OMRA dose clamped", with(Input("QN_OMRA", 3, "uSv/h"), [](auto& i) { i.rangeMin = 10; }), 10, "0.010"},
        {"TRV3D negative fallback", with(Input("TRV3D", 5, "uSv/h"), [](auto& i) { i.background = 2005; i.rangeMin = -5000; }), -2000, "-2.000"},
        {"TRV4T rate", with(Input("TRV4T", 600), [](auto& i) { i.measuringTime = 60; i.background = 0.5; }), 9.5, "9.5"},
        {"TRV4T band C", with(Input("TRV4T", 9000), [](auto& i) { i.measuringTime = 60; }), 150, "150.0"},
        {"TRV4T file road", with(Input("TRV4T", 42), [](auto& i) { i.fileRoad = true; i.measuringTime = 60; i.background = 2; }), 42, "42.0"},
        {"QN_ELB8 per period", with(Input("QN_ELB8", 50), [](auto& i) { i.dataPeriod = 10; i.background = 1; }), 4, "4.0"},
        {"QN_ELB8 zero skips background", with(Input("QN_ELB8", 0), [](auto& i) { i.background = 1; i.rangeMin = 0.5; }), 0.5, "0.5"},
        {"QN_OJ1 dose", Input("QN_OJ1", 2500000, "uSv/h"), 2500000, "2.500"},
        {"QN_OJ1 count unit", Input("QN_OJ1", 2500000, "imp"), 2500000, "2500000"},
        {"DAX2 micro5 band A", Input("DAX2", 500000), 500000, "0.50000"},
        {"DAX2 micro5 band B", Input("DAX2", 5000000), 5000000, "5.00"},
        {"GELMA", with(Input("GELMA", 1234.56f), [](auto& i) { i.background = 0.06; }), 1234.5, "1234.5"},
        {"TEZA_10 file road", with(Input("TEZA_10", 12), [](auto& i) { i.fileRoad = true; i.background = 2; }), 12, "12.0"},
        {"KORVIN file road subtracts", with(Input("KORVIN", 300), [](auto& i) { i.fileRoad = true; i.background = 50; }), 250, "250"},
        {"KOB2_K1", with(Input("KOB2_K1", 40), [](auto& i) { i.background = 5; }), 35, "35.0"},
        {"KOB3 difference", with(Input("KOB3", 0), [](auto& i) { i.spectroK1 = 700; i.spectroK2 = 200; i.background = 100; }), 400, "400.0"},
        {"OV_1 without KF", with(Input("OV_1", 12), [](auto& i) { i.background = 2; }), 10, "10.0"},
        {"OV_1 with KF", with(Input("OV_1", 12), [](auto& i) { i.background = 2; i.configuration = "abc|KF2,5"; }), 25, "25.0"},
        {"OV_1 file road KF", with(Input("OV_1", 12), [](auto& i) { i.fileRoad = true; i.background = 2; i.configuration = "|KF2.5"; }), 30, "30.0"},
        {"clamp to lower range", with(Input("GELMA", 3), [](auto& i) { i.rangeMin = 5; }), 5, "5.0"},
    };
    ExpectConversions(cases, 1e-6);
}

// With no background set, the recorded value becomes K1 minus K2, 700 - 200 = 500; the shown value
// of this type is checked in the table above.
TEST(ValueConversion, KOB3RewritesTheReading) {
    CycleState cycle;
    auto in = Input("KOB3", 0);
    in.spectroK1 = 700;
    in.spectroK2 = 200;
    EXPECT_EQ(ConvertValue(cycle, in).recordValue, 500.0f);
}

// One CycleState serves all three calls. A panel type shows its previous value with the caption
// ZAPNUTO. An unknown or empty type is not converted, keeps its previous value and has no caption.
TEST(ValueConversion, DisplayPanelAndUnknownTypesKeepTheirValue) {
    CycleState cycle;
    auto panel = Input("HUR16", 7);
    panel.previousValue = 3;
    const auto shown = ConvertValue(cycle, panel);
    EXPECT_EQ(shown.value, 3);
    EXPECT_EQ(shown.caption, QStringLiteral("ZAPNUTO"));

    for (const char* type : {"XE02", ""}) {
        auto other = Input(type, 7);
        other.previousValue = 3;
        const auto kept = ConvertValue(cycle, other);
        EXPECT_FALSE(kept.converted) << type;
        EXPECT_EQ(kept.value, 3) << type;
        EXPECT_FALSE(kept.caption) << type;
    }
}

// Module types take their sensor kind from the configuration text; dataPeriod is 10 for every row.
TEST(ValueConversion, ModuleChannelsByTheirSensorKind) {
    auto channel = [](const char* type, const char* configuration, float reading, const char* unit,
                      double background = 0, float rangeMin = 0, bool fileRoad = false) {
        ConversionInput in = Input(type, reading, unit);
        in.configuration = QString::fromLatin1(configuration);
        in.background = background;
        in.rangeMin = rangeMin;
        in.fileRoad = fileRoad;
        in.dataPeriod = 10;
        return in;
    };
    // Worked rows: EWD_3 gives 12345 - 45 = 12300, captioned 12.300; TRV3T with KF2.5 gives (110 -
    // 10) x 2.5 = 250, or 110 x 2.5 = 275 when served; lower-case "trv3d" gives 30 - 5 = 25, which
    // rangeMin raises to 40.
    const Case cases[] = {
        {"TRV3D dose unit", channel("VASK", "TRV3D  01", 1500, "uSv/h"), 1500, "1.50"},
        {"TRV3D count unit not clamped", channel("VASK", "TRV3D  01", 3, "imp/s", 0, 10), 3, "3"},
        {"TRV3D dose unit clamped", channel("QN_ELB2", "TRV3D", 3, "nSv/h", 0, 10), 10, "0.010"},
        {"lower-case kind takes the last row", channel("VASK", "trv3d", 30, "uSv/h", 5, 40), 40, "40"},
        {"other kind minus background", channel("QN_ELB1", "XYZ", 30, "", 5), 25, "25"},
        {"other kind, served: no background", channel("QN_ELB1", "XYZ", 30, "", 5, 0, true), 30, "30"},
        {"short kind", channel("VASK", "TR", 30, "", 5), 25, "25"},
        {"EWD_3 one format", channel("VASK", "EWD_3", 12345, "uSv/h", 45), 12300, "12.300"},
        {"EWD_3 small", channel("VASK", "EWD_3", 50, "uSv/h"), 50, "0.050"},
        {"TRV3T with KF", channel("VASK", "TRV3T  02|KF2.5", 110, "", 10), 250, "250"},
        {"TRV3T with KF served", channel("VASK", "TRV3T  02|KF2.5", 110, "", 10, 0, true), 275, "275"},
        {"ZN123 without KF", channel("QN_ELB2", "ZN123", 110, "", 10), 100, "100"},
        {"OKSE_ clamped", channel("QN_ELB2", "OKSE_|KF2", 1, "", 0, 5), 5, "5"},
        {"DAX2_", channel("VASK", "DAX2_", 250000, "uSv/h"), 250000, "0.25000"},
        {"TRV3_ served keeps the number", channel("VASK", "TRV3_", 2000, "uSv/h", 100, 0, true), 2000, "2.00"},
        {"TRV3V short configuration: raw minus background", channel("VASK", "TRV3V", 1000, "uSv/h", 10), 990, "0.990"},
        {"GMCPS served data-module channel keeps the stored number", channel("VASK", "GMCPS", 21549, "cps", 0, 0, true), 21549, "21.5"},
        {"GMCPS served two-input channel keeps the stored number", channel("QN_ELB2", "GMCPS", 500, "cps", 0, 0, true), 500, "0.500"},
        {"GMCPS served one-input module publishes the rate", channel("QN_ELB1", "GMCPS", 21.5f, "cps", 0, 0, true), 21.5, "21.5"},
    };
    // The looser 1e-4 tolerance is needed by the float readings such as 21.5f.
    ExpectConversions(cases, 1e-4);
}

// For each module type, 1000 counts over a 10 s period are recorded as 100 per second, and the
// background of 50 is left out.
TEST(ValueConversion, GmCountRateChannelsAreSmoothedAndStoredTimesThousand) {
    for (const char* type : {"VASK", "QN_ELB2", "QN_ELB1"}) {
        SCOPED_TRACE(type);
        CycleState cycle;
        ConversionInput in = Input(type, 1000, "cps");
        in.configuration = "GMCPS";
        in.dataPeriod = 10;
        in.background = 50;  // not subtracted from a count rate
        const ConversionResult r = ConvertValue(cycle, in);
        EXPECT_EQ(r.recordValue, 100.0f);  // counts per second
        ASSERT_TRUE(r.caption);
        EXPECT_EQ(*r.caption, "21.5");
        const bool oneInput = QLatin1String(type) == QLatin1String("QN_ELB1");
        // The one-input module keeps the rate and sums it times 1000; the others keep and
        // sum the stored number.
        EXPECT_NEAR(r.value, oneInput ? 21.549 : 21549, oneInput ? 1e-3 : 1);
        EXPECT_NEAR(r.sumValue.value_or(r.value), 21549, 1);
    }
}

// The TRV3_ configuration puts "1" at character 20, as the ZI16 one does. With separate cycles,
// both record the same number, and the channel's KF2 doubles the shown value.
TEST(ValueConversion, GmTubeChannelIsCorrectedAndSmoothedLikeZi16) {
    CycleState cycle, zi16Cycle;
    auto in = Input("VASK", 1000, "uSv/h");
    in.configuration = "TRV3_" + QString(14, QLatin1Char(' ')) + "1|KF2";
    in.background = 10;
    auto zi16 = in;
    zi16.type = "ZI16";
    zi16.configuration = QString(19, QLatin1Char('x')) + "1";
    const auto channel = ConvertValue(cycle, in);
    const auto reference = ConvertValue(zi16Cycle, zi16);
    EXPECT_EQ(channel.recordValue, reference.recordValue);
    EXPECT_NEAR(channel.value, 2 * reference.value, 1e-3);
}

// A second call on the same cycle moves the shown value from 980 to 984, so the smoothing state is
// kept per slot. The recorded value is 1000 - 10 = 990.
TEST(ValueConversion, Zi16CorrectsAndSmoothsPerSlot) {
    CycleState cycle;
    auto in = Input("ZI16", 1000, "uSv/h");
    in.configuration = QString(19, QLatin1Char('x')) + "1";  // factor 1 from character 20
    in.background = 10;
    auto first = ConvertValue(cycle, in);
    EXPECT_NEAR(first.value, 980, 1e-3);
    EXPECT_EQ(first.recordValue, 990.0f);
    EXPECT_EQ(first.caption, QStringLiteral("0.980"));
    EXPECT_NEAR(ConvertValue(cycle, in).value, 984, 1e-3);

    // A configuration too short to hold the factor leaves the reading unsmoothed.
    CycleState fresh;
    // Without a factor at character 20 the shown value is the raw 990, and the slot's smoothed
    // value stays 0.
    in.configuration = "short";
    EXPECT_NEAR(ConvertValue(fresh, in).value, 990, 1e-6);
    EXPECT_EQ(fresh.GmSmoothedValue[in.slot], 0.0f);
}

// The expected rates come from a second CycleState fed the same SmoothProbeRate calls, so both
// follow the same smoothing sequence.
TEST(ValueConversion, AerosolChannelsFollowTheirMonitorsCounters) {
    CycleState cycle;
    AerosolMonitorMemory monitor;
    auto beta = Input("BLY_02", 1000);
    beta.slot = 40;  // above 32: every slot has its own filter
    beta.aerosolChannel = 0;
    beta.aerosolMeasuringTime = 100;
    beta.aerosolMonitor = &monitor;
    beta.configuration = "|KF2";

    // No flow: the smoothed rate of 1000 counts over 100 s.
    CycleState expected;
    // 1000 counts over 100 s is 10 per second.
    const double firstRate = SmoothProbeRate(expected, 1, 10);
    auto r = ConvertValue(cycle, beta);
    EXPECT_NEAR(r.value, firstRate, 1e-4);
    EXPECT_EQ(r.caption.value_or(QString()), numbers::FormatExp4(firstRate));  // "d.ddddE+xx"
    EXPECT_TRUE(r.caption->contains(QLatin1Char('E')));
    EXPECT_EQ(monitor.LastCounts[0], 1000.0f);
    EXPECT_EQ(monitor.LastTime[0], 100.0f);

    // With a flow: rate over the 60 s since, per m3 drawn, times KF.
    beta.reading = 1600;
    beta.aerosolMeasuringTime = 160;
    beta.aerosolFlow = 30000;  // ml/min: 0.03 m3 in 60 s
    // (1600 - 1000) counts over (160 - 100) s is again 10 per second. A flow of 30000 ml/min for
    // 60 s draws 30000 ml = 0.03 m3, and the rate per m3 is multiplied by KF 2.
    const double secondRate = SmoothProbeRate(expected, 1, 10);
    EXPECT_NEAR(ConvertValue(cycle, beta).value, secondRate / 0.03 * 2, 1e-2);

    // The monitor began again: nothing new, last value kept as it was.
    beta.reading = 50;
    beta.aerosolMeasuringTime = 20;
    beta.previousValue = 123;
    beta.background = 3;
    EXPECT_EQ(ConvertValue(cycle, beta).value, 123);
    EXPECT_EQ(monitor.LastTime[0], 20.0f);
    EXPECT_EQ(monitor.LastCounts[0], 1600.0f);

    // Flow channel is smoothed, temperature taken as it is, both shown whole.
    auto flow = beta;
    flow.aerosolChannel = 4;
    flow.reading = 30000;
    flow.background = 0;
    EXPECT_EQ(ConvertValue(cycle, flow).caption->contains(QLatin1Char('.')), false);
    EXPECT_EQ(monitor.LastCounts[4], 30000.0f);
    auto temperature = flow;
    temperature.aerosolChannel = 5;
    temperature.reading = 21;
    EXPECT_EQ(ConvertValue(cycle, temperature).value, 21);
}

// A configuration with no "|KF" must still give a positive rate, so a missing factor is not read
// as zero.
TEST(ValueConversion, AerosolWithoutKfIsNotZeroed) {
    CycleState cycle;
    AerosolMonitorMemory monitor;
    auto beta = Input("BLY_02", 1000);
    beta.aerosolMonitor = &monitor;
    beta.aerosolMeasuringTime = 100;
    beta.aerosolFlow = 60000;
    beta.configuration = "no factor here";
    EXPECT_GT(ConvertValue(cycle, beta).value, 0);
}

// KfFactor looks for "|KF", takes a decimal comma and reads at most ten characters, so
// "12345678901" yields 1234567890; without the bar there is no factor. ParseLeadingNumber skips a
// leading space and gives 0 for text with no number. IsDoseUnit is case-sensitive.
TEST(ValueConversion, FactorTexts) {
    EXPECT_EQ(KfFactor("x|KF1,25rest"), 1.25);
    EXPECT_EQ(KfFactor("|KF12345678901"), 1234567890.0);  // ten characters at most
    EXPECT_FALSE(KfFactor("KF2"));
    EXPECT_EQ(ParseLeadingNumber(" 2,5abc"), 2.5);
    EXPECT_EQ(ParseLeadingNumber("VYPNUTO"), 0);
    EXPECT_TRUE(IsDoseUnit("mSv/h"));
    EXPECT_FALSE(IsDoseUnit("usv/h"));
}
