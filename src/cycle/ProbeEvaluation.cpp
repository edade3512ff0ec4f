/*
 * Turns a probe's good answer into its value, status and bar row, and shows probes that have no
 * usable reading. EvaluateGoodAnswer converts through ConvertValue and adds the result to the
 * archive sums. It then sets the slot's status several times in a fixed order, where the last call
 * wins: alarm level, GM failure, the serving station's or module's code, and finally Normal for
 * HUR16. The final code picks the row text, the cycle's StatusColours, the device automation and
 * the row's painting. ShowWithoutReading and EnterFailureState handle slots without a usable
 * answer.
 */
#include "cycle/ProbeEvaluation.h"
#include "cycle/AlarmEmails.h"
#include "cycle/AlarmLevel.h"
#include "cycle/ArchiveRecordDecision.h"
#include "cycle/BarRowSetup.h"
#include "cycle/CycleState.h"
#include "cycle/DeviceAutomation.h"
#include "cycle/ProbeReading.h"
#include "cycle/SlotRoute.h"
#include "cycle/StatusColours.h"
#include "cycle/ValueConversion.h"
#include "displays/BarRow.h"
#include "shell/Station.h"

namespace {

// Gathers what ConvertValue needs from the probe record, the route, the reading and the cycle;
// previousValue is the probe's value before this answer.
ConversionInput ConversionInputOf(Station& st, int slot, const SlotRoute& route,
                                  const ProbeReading& reading) {
    const ProbeRecord& probe = st.probes[slot];
    ConversionInput in;
    in.slot = slot;
    in.type = probe.Type;
    in.unit = probe.Unit;
    in.configuration = probe.Configuration;
    in.background = probe.Background;
    in.rangeMin = probe.RangeMin;
    in.fileRoad = route.fileLink;
    in.reading = reading.value;
    in.measuringTime = reading.measuringTime;
    in.dataPeriod = st.cycle.DataPeriod;
    in.previousValue = probe.Value;
    in.spectroK1 = reading.spectroK1;
    in.spectroK2 = reading.spectroK2;
    in.aerosolChannel = st.cycle.AerosolChannel;
    in.aerosolMeasuringTime = reading.aerosolMeasuringTime;
    in.aerosolFlow = reading.aerosolFlow;
    in.aerosolIntegralMode = st.settings.AerosolIntegralMode != 0;
    if (probe.Type == QLatin1String("BLY_02") && !route.fileLink) {
        // Points the conversion at the aerosol monitor state kept in the cycle under
        // SharedDeviceKey, so channels with the same key share one state; a file link gets none.
        in.aerosolMonitor = &st.cycle.AerosolMonitors[SharedDeviceKey(route, probe.Address)];
    }
    return in;
}

void PaintRow(BarRow& row, const StatusColourPair& colours) {
    row.ValueBack = colours.back;
    row.UnitBack = colours.back;
    row.ValueFore = colours.fore;
    row.UnitFore = colours.fore;
    row.MicroFore = colours.fore;
    row.BarColour = colours.back;
}

}  // namespace

// Falls back to the cycle time when the reading carries no time of its own.
QDateTime RecordStamp(const Station& station, const ProbeReading& reading) {
    return reading.readingTime.value_or(station.cycle.CycleTime);
}

bool InBarGroup(const QString& type, const QString& configuration) {
    if (type == QLatin1String("TRV3D") || type == QLatin1String("ZI16")) return true;
    if (type != QLatin1String("VASK")) return false;
    // A VASK probe counts only when the first five characters of its configuration match one of
    // these kinds.
    const QString kind = configuration.left(5);
    for (const char* k : {"TRV3_", "TRV3V", "EWD_3", "ZN123", "OKSE_", "DAX2_"})
        if (kind == QLatin1String(k)) return true;
    return false;
}

bool EvaluateGoodAnswer(Station& st, int slot, const SlotRoute& route,
                        const ProbeReading& reading, BarRow& row) {
    ProbeRecord& probe = st.probes[slot];
    CycleState& cycle = st.cycle;

    const ConversionResult converted = ConvertValue(cycle, ConversionInputOf(st, slot, route, reading));
    // Nothing has been changed before this return, so an unconverted answer leaves the probe
    // untouched.
    if (!converted.converted) return false;
    probe.Value = converted.value;
    if (converted.recordValue) st.archive.RecordValue = *converted.recordValue;
    if (converted.caption) row.ValueText = *converted.caption;
    // The archive sums take sumValue when the conversion gives one, else the new probe value.
    AddToArchiveSums(st, slot, converted.sumValue.value_or(probe.Value), RecordStamp(st, reading));

    // Bar position.
    const float barRangeMin = BarRangeMinOf(probe);
    row.BarValue = BarPosition(probe.Value, InBarGroup(probe.Type, probe.Configuration),
                               barRangeMin, row.BarMax);

    // Fault bit of a GM probe's data answer.
    if (reading.gmStatus) {
        // Example: a FailureCount of 10 with the fault bit set goes to 11, which exceeds 10, so it
        // becomes 0. GmFaultCount keeps growing on consecutive fault bits and reaches 11 after
        // eleven such answers.
        if (*reading.gmStatus >= 128) {
            // Fault bits add to the failed answers; past ten the count starts again.
            cycle.FailureCount[slot] += 1;
            if (cycle.FailureCount[slot] > GmFaultBitsBeforeRecount) cycle.FailureCount[slot] = 0;
            cycle.GmFaultCount[slot] += 1;
        } else {
            cycle.GmFaultCount[slot] = 0;
        }
    }

    // Alarm level and status code.
    const QChar level = AlarmLevel(probe.Value, probe.Alarm1, probe.Alarm2, probe.Alarm3);
    // A normal level also clears the failure count, so fault bits only accumulate while the probe
    // is in alarm. AlarmEpisode goes from 0 to 1 on an alarm and from 255 back to 0 on a normal
    // level; other values stay as they are.
    if (level == QChar(probestatus::Normal)) {
        probe.AlarmActive = false;
        cycle.FailureCount[slot] = 0;
        if (cycle.AlarmEpisode[slot] == 255) cycle.AlarmEpisode[slot] = 0;
    } else {
        probe.AlarmActive = true;
        if (cycle.AlarmEpisode[slot] == 0) cycle.AlarmEpisode[slot] = 1;
    }
    cycle.SetStatus(slot, level);
    // A GM probe that keeps reporting a fault shows it; its value still drives the alarms.
    if (cycle.GmFaultCount[slot] >= GmFaultAnswersForFailure)
        cycle.SetStatus(slot, QChar(probestatus::Failure));

    // The serving station's code, or the module's flag on this channel.
    if (route.fileLink) {
        if (reading.remoteStatus) cycle.SetStatus(slot, *reading.remoteStatus);
    } else if (reading.statusOverride) {
        cycle.SetStatus(slot, *reading.statusOverride);
    }

    AlarmEmailStep(st, slot, row);

    // Status colours.
    if (probe.Type == QLatin1String("HUR16")) cycle.SetStatus(slot, QChar(probestatus::Normal));
    const QChar code = cycle.StatusOf(slot);
    if (code == QChar(probestatus::Failure)) {
        row.ValueText = QStringLiteral("ERROR");
        row.BarValue = row.BarMin;
    } else if (code == QChar(probestatus::Off)) {
        row.ValueText = QStringLiteral("VYPNUTO");
        row.BarValue = row.BarMin;
    }
    // A code without colours of its own leaves StatusColours as it was.
    if (const auto colours = StatusColoursFor(code)) {
        cycle.StatusColours = {colours->back, colours->fore};
    }

    // Runs only after the final code and colours are settled.
    AutomateDevices(st, slot, route);

    // Painting of the row with the colours chosen (a code without colours of its own keeps
    // the row's colours rather than borrowing another probe's).
    if (const auto colours = StatusColoursFor(code)) PaintRow(row, *colours);
    return true;
}

void ShowWithoutReading(Station& st, int slot, BarRow& row, QChar code) {
    CycleState& cycle = st.cycle;
    cycle.FailureCount[slot] = 0;
    cycle.SetStatus(slot, code);
    st.probes[slot].Value = 0;
    if (code == QChar(probestatus::Off)) ShowSwitchedOff(row);
    else if (code == QChar(probestatus::None)) ShowBeforeFirstValue(row);
    else ShowFailure(row);
    // The same colour rule as for a good answer applies: a code without colours leaves
    // StatusColours unchanged.
    if (const auto colours = StatusColoursFor(code)) cycle.StatusColours = {colours->back, colours->fore};
}

void EnterFailureState(Station& st, int slot, BarRow& row) {
    ShowWithoutReading(st, slot, row, QChar(probestatus::Failure));
    const ProbeRecord& probe = st.probes[slot];
    // The log line joins the name and the type with no separator.
    st.comm.monitor.Log(QStringLiteral("PORUCHA ") + probe.Name + probe.Type);
}
