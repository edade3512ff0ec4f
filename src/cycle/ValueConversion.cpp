#include "cycle/ValueConversion.h"
#include "common/Numbers.h"
#include "cycle/CycleState.h"
#include "cycle/RateFilters.h"

namespace {

constexpr double Milli = 1000;
constexpr double Micro = 1000000;

bool OneOf(const QString& type, std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        if (type == QLatin1String(code)) return true;
    return false;
}

struct Outcome {
    double value;
    bool clamp;
    CaptionStyle style;
};

// A GM count over one period (ZI16, module channels of GM tubes), corrected for dead time and
// smoothed per slot. The factor stands from the 20th character of the configuration; a text
// too short to reach it leaves the reading unsmoothed.
float CorrectedCountReading(CycleState& cycle, const ConversionInput& in) {
    if (in.configuration.size() < 19) return in.reading;
    const float factor = static_cast<float>(ParseLeadingNumber(in.configuration.mid(19)));
    return CorrectAndSmoothGmRate(cycle, in.slot, in.reading, cycle.GmFilterParameter, factor);
}

// Aerosol monitor channel on its own link. Channels 0..3 are counters since the monitor's
// measurement began: their rate over the interval since the channel's last conversion is
// smoothed and, with a flow, turned into an activity per m3 of air drawn.
double AerosolValue(CycleState& cycle, const ConversionInput& in) {
    AerosolMonitorMemory fallback;
    AerosolMonitorMemory& mem = in.aerosolMonitor ? *in.aerosolMonitor : fallback;
    const int c = in.aerosolChannel;
    if (c == 4) {
        const double value = SmoothProbeRate(cycle, in.slot, in.reading);
        mem.LastCounts[4] = in.reading;
        return value - in.background;
    }
    if (in.aerosolIntegralMode || c == 5 || c < 0 || c > 5) return in.reading - in.background;
    const double dt = static_cast<double>(in.aerosolMeasuringTime) - mem.LastTime[c];
    if (dt <= 0) {
        // The monitor's time did not advance or began again: nothing new to say this cycle.
        mem.LastTime[c] = static_cast<float>(in.aerosolMeasuringTime);
        return in.previousValue;
    }
    mem.CountRate = static_cast<float>((in.reading - mem.LastCounts[c]) / dt);
    double value = SmoothProbeRate(cycle, in.slot, mem.CountRate);
    if (in.aerosolFlow > 0) {
        const double volume = in.aerosolFlow / 60 * dt / 1000000;  // m3 drawn in the interval
        // Without "|KF" the factor is 1, as for "OV_1": characters 3 to 12 of the text, read
        // in its place, hold no factor and would make nearly every activity 0.
        value = value / volume * KfFactor(in.configuration).value_or(1.0);
    }
    mem.LastCounts[c] = in.reading;
    mem.LastTime[c] = static_cast<float>(in.aerosolMeasuringTime);
    return value - in.background;
}

bool IsModuleChannel(const QString& type) { return OneOf(type, {"VASK", "QN_ELB2", "QN_ELB1"}); }

// A module channel: the detector's kind (first five characters of the configuration)
// decides the formula and the caption.
ConversionResult ModuleChannelValue(CycleState& cycle, const ConversionInput& in, double divisor) {
    ConversionResult result;
    result.converted = true;
    const QString kind = in.configuration.left(5);
    const double reading = in.reading;
    const double live = reading - in.background;
    const std::optional<double> kf = KfFactor(in.configuration);
    auto clamped = [&](double value) {
        return static_cast<float>(value) < in.rangeMin ? double(in.rangeMin) : value;
    };

    if (kind == QLatin1String("TRV3D")) {
        const bool dose = IsDoseUnit(in.unit);
        double value = in.fileRoad ? reading : live;
        if (dose) value = clamped(value);
        result.value = value;
        result.caption = FormatValueCaption(value, divisor, dose ? CaptionStyle::Milli : CaptionStyle::Whole);
    } else if (kind == QLatin1String("EWD_3")) {
        result.value = clamped(in.fileRoad ? reading : live);
        result.caption = FixedDecimals(result.value / divisor, 3);
    } else if (kind == QLatin1String("TRV3T") || kind == QLatin1String("ZN123") ||
               kind == QLatin1String("OKSE_")) {
        result.value = clamped((in.fileRoad ? reading : live) * kf.value_or(1.0));
        result.caption = FormatValueCaption(result.value, 1, CaptionStyle::Whole);
    } else if (kind == QLatin1String("TRV3_") || kind == QLatin1String("TRV3V")) {
        double value = reading;
        if (!in.fileRoad) {
            const float corrected = CorrectedCountReading(cycle, in);
            result.recordValue = corrected;
            value = corrected - in.background;
        }
        result.value = clamped(value * kf.value_or(1.0));
        result.caption = FormatValueCaption(result.value, divisor, CaptionStyle::Milli);
    } else if (kind == QLatin1String("DAX2_")) {
        result.value = clamped(in.fileRoad ? reading : live);
        result.caption = FormatValueCaption(result.value, divisor, CaptionStyle::Micro5);
    } else if (kind == QLatin1String("GMCPS")) {
        // Shown as the count rate, stored through the divisor (limits are entered so). A
        // served channel of a two-channel module or data module already carries the
        // stored number; a served one-input module publishes the rate itself.
        const bool oneInput = in.type == QLatin1String("QN_ELB1");
        if (in.fileRoad && !oneInput) {
            result.value = clamped(reading);
            result.caption = FormatValueCaption(result.value, divisor, CaptionStyle::Milli);
            return result;
        }
        double rate = reading;
        if (!in.fileRoad) {
            const float perSecond = static_cast<float>(reading / in.dataPeriod);
            result.recordValue = perSecond;
            rate = SmoothProbeRate(cycle, in.slot, perSecond);
        }
        rate = clamped(rate);
        result.caption = FormatValueCaption(rate, 1, CaptionStyle::Milli);
        // The one-input module sums the rate x 1000 but keeps and publishes the rate.
        result.value = rate * divisor;
        if (oneInput) result.sumValue = rate * Milli;
    } else {
        result.value = clamped(in.fileRoad ? reading : live);
        result.caption = FormatValueCaption(result.value, 1, CaptionStyle::Whole);
    }
    return result;
}

}  // namespace

double ParseLeadingNumber(const QString& text) {
    QString copy = text;
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    return numbers::LeadingNumber(copy);
}

std::optional<double> KfFactor(const QString& configuration) {
    const qsizetype at = configuration.indexOf(QLatin1String("|KF"));
    if (at < 0) return std::nullopt;
    return ParseLeadingNumber(configuration.mid(at + 3, 10));
}

bool IsDoseUnit(const QString& unit) {
    return unit.contains(QLatin1String("Sv/h")) || unit.contains(QLatin1String("Gy/h"));
}

double ShownUnitDivisor(const QString& type, const QString& unit, const QString& configuration) {
    if (IsModuleChannel(type)) {
        const QString kind = configuration.left(5);
        if (kind == QLatin1String("TRV3D")) return IsDoseUnit(unit) ? Milli : 1;
        if (OneOf(kind, {"EWD_3", "TRV3_", "TRV3V"})) return Milli;
        if (kind == QLatin1String("DAX2_")) return Micro;
        // A GM tube's count rate is kept x 1000, except by the one-input module.
        if (kind == QLatin1String("GMCPS")) return type == QLatin1String("QN_ELB1") ? 1 : Milli;
        return 1;
    }
    if (type == QLatin1String("ZI16")) return Milli;
    if (OneOf(type, {"TRV3D", "XE14", "QN_OMRA", "TRV3D2"})) return IsDoseUnit(unit) ? Milli : 1;
    if (type == QLatin1String("QN_OJ1")) return IsDoseUnit(unit) ? Micro : 1;
    if (type == QLatin1String("DAX2")) return Micro;
    return 1;
}

ConversionResult ConvertValue(CycleState& cycle, const ConversionInput& in) {
    ConversionResult result;
    const QString& type = in.type;
    const double reading = in.reading;
    const double live = reading - in.background;
    Outcome out{};
    const double divisor = ShownUnitDivisor(type, in.unit, in.configuration);

    if (IsModuleChannel(type)) return ModuleChannelValue(cycle, in, divisor);
    if (type == QLatin1String("HUR16")) {
        result.converted = true;
        result.value = in.previousValue;
        result.caption = QStringLiteral("ZAPNUTO");
        return result;
    }
    if (type == QLatin1String("ZI16")) {
        double value = reading;
        if (!in.fileRoad) {
            const float smoothed = CorrectedCountReading(cycle, in);
            result.recordValue = smoothed;
            value = smoothed - in.background;
        }
        out = {value, true, CaptionStyle::Milli};
    } else if (type == QLatin1String("TRV4T")) {
        out = {in.fileRoad ? reading : reading / in.measuringTime - in.background, true,
               CaptionStyle::Rate};
    } else if (type == QLatin1String("QN_ELB8")) {
        double value = reading;
        if (!in.fileRoad) value = reading > 0 ? reading / in.dataPeriod - in.background : 0;
        out = {value, true, CaptionStyle::Rate};
    } else if (OneOf(type, {"TRV3D", "XE14", "QN_OMRA", "TRV3D2"})) {
        const bool dose = IsDoseUnit(in.unit);
        out = {in.fileRoad ? reading : live, dose, dose ? CaptionStyle::Milli : CaptionStyle::Whole};
    } else if (type == QLatin1String("QN_OJ1")) {
        const bool dose = IsDoseUnit(in.unit);
        out = {in.fileRoad ? reading : live, dose, dose ? CaptionStyle::Micro4 : CaptionStyle::Whole};
    } else if (type == QLatin1String("BLY_02")) {
        const double value = in.fileRoad ? reading : AerosolValue(cycle, in);
        out = {value, true, in.aerosolChannel >= 4 ? CaptionStyle::Whole : CaptionStyle::Exp4};
    } else if (OneOf(type, {"GELMA", "TEZA_10"})) {
        out = {in.fileRoad ? reading : live, true, CaptionStyle::OneDecimal};
    } else if (type == QLatin1String("KORVIN")) {
        out = {live, true, CaptionStyle::Whole};
    } else if (OneOf(type, {"KOB2_A", "KOB2_K1", "KOB2_K2", "KOB2_K3", "KOB3_K1", "KOB3_K2"})) {
        out = {live, true, CaptionStyle::OneDecimal};
    } else if (type == QLatin1String("KOB3")) {
        const float difference = static_cast<float>(in.spectroK1 - in.spectroK2);
        result.recordValue = difference;
        out = {difference - in.background, true, CaptionStyle::OneDecimal};
    } else if (type == QLatin1String("DAX2")) {
        out = {in.fileRoad ? reading : live, true, CaptionStyle::Micro5};
    } else if (type == QLatin1String("OV_1")) {
        const double value = in.fileRoad ? reading : live;
        out = {value * KfFactor(in.configuration).value_or(1.0), true, CaptionStyle::OneDecimal};
    } else {
        // Types without a conversion keep their value and caption.
        result.value = in.previousValue;
        return result;
    }

    if (out.clamp && static_cast<float>(out.value) < in.rangeMin) out.value = in.rangeMin;
    result.converted = true;
    result.value = out.value;
    result.caption = FormatValueCaption(out.value, divisor, out.style);
    return result;
}
