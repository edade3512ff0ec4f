#pragma once
#include "cycle/ValueCaption.h"
#include <QString>
#include <optional>

struct CycleState;
struct AerosolMonitorMemory;

// What the conversion of one probe's reading needs, gathered from the probe record, the
// reply of its request and the cycle state.
struct ConversionInput {
    int slot = 0;
    QString type;
    QString unit;
    QString configuration;
    double background = 0;
    float rangeMin = 0;
    bool fileRoad = false;      // served by another station: its value is already converted
    float reading = 0;          // RecordValue left by the request
    qint32 measuringTime = 1;   // RecordMeasuringTime, at least 1
    double dataPeriod = 1;
    double previousValue = 0;   // the probe's value before this cycle
    // Spectrometric probe channel counts.
    double spectroK1 = 0, spectroK2 = 0;
    // Aerosol monitor: the channel (0..5) and the monitor's answer.
    int aerosolChannel = 0;
    qint64 aerosolMeasuringTime = 0;
    double aerosolFlow = 0;  // ml/min
    bool aerosolIntegralMode = false;
    AerosolMonitorMemory* aerosolMonitor = nullptr;
};

struct ConversionResult {
    bool converted = false;              // the type has a conversion; else value and caption stay
    double value = 0;                    // the probe's new value
    std::optional<float> recordValue;    // the reading as rewritten by the conversion
    std::optional<QString> caption;      // the value label's new text
    std::optional<double> sumValue;      // what the archive sums take, when not the value
};

// Turns the reading into the probe's value by the formula of its type, keeps it at or above
// the lower range where the type asks for it, and gives the value label's caption.
ConversionResult ConvertValue(CycleState& cycle, const ConversionInput& in);

// The factor written as "|KF<number>" in a configuration text; nullopt without "|KF".
std::optional<double> KfFactor(const QString& configuration);

// Val of a text after "," is read as "." (the station's numbers may carry either).
double ParseLeadingNumber(const QString& text);

// What a probe's stored value is divided by in its value label, so that its unit text names
// what is shown: 1000 for dose rates kept in nano-units, 1,000,000 for those of QN_OJ1, DAX2
// and a DAX2_ module channel, 1 for values shown as stored. Limits, range and background are
// kept in the same stored unit and are shown through the same divisor.
double ShownUnitDivisor(const QString& type, const QString& unit, const QString& configuration);

// True for a unit naming a dose rate ("Sv/h" or "Gy/h" anywhere, case-sensitive).
bool IsDoseUnit(const QString& unit);
