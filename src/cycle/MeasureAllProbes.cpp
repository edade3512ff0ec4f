#include "cycle/MeasureAllProbes.h"
#include "common/SystemErrorText.h"
#include "cycle/ArchiveRecordDecision.h"
#include "cycle/BarRowSetup.h"
#include "cycle/CycleState.h"
#include "cycle/DemoValues.h"
#include "cycle/FamilyReplies.h"
#include "cycle/EndOfCycleTasks.h"
#include "cycle/ProbeEvaluation.h"
#include "cycle/ProbeReading.h"
#include "cycle/RequestByType.h"
#include "cycle/SlotRoute.h"
#include "cycle/UpdateProbeInfoWindow.h"
#include "displays/BarRow.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <exception>

namespace {

constexpr int FailedAnswersForFailureState = 7;
constexpr qint64 AccumulatedSecondsLimit = 2000000000;

// What a turn's answer is to the cycle.
enum class TurnAnswer {
    Passed,          // a reading to convert, show and add to the sums
    Failed,          // no answer from the probe or its link: counts toward the failure state
    WithoutReading,  // the serving station's file gives no reading of the probe: no value at all
};

TurnAnswer AnswerOf(const ProbeReading& reading) {
    // The file link answered without a reading (a garbled line, a server shut down or not
    // known to publish, a slot it has not measured): the failure is not this station's, and
    // nothing may be converted from it (the lower range included).
    if (reading.withoutReading) return TurnAnswer::WithoutReading;
    const QByteArray& a = reading.answer;
    if (a.isEmpty() || reading.value < 0) return TurnAnswer::Failed;
    // ERR5 (another transaction running) and ERR6 (a code no family has) fail like ERR3.
    for (const char* code : {"ERR2", "ERR3", "ERR4", "ERR5", "ERR6"})
        if (a == code) return TurnAnswer::Failed;
    return TurnAnswer::Passed;
}

void ReportMissingPort(Station& st, int slot) {
    st.status.ShowWarning(QStringLiteral("Pozor, sonda č.:") + QString::number(slot) +
                              QStringLiteral(" nemá přidělenou IP adresu a port.\n"
                                             "Nastavte jej v okně Nastavení sítě ."),
                          3);
}

ProbeReading DemoReadingFor(Station& st, int slot, const SlotRoute& route) {
    CycleState& cycle = st.cycle;
    st.status.SetPanelText(1, QStringLiteral("DEMO data ") + QString::number(route.port) +
                                  QLatin1Char('/') + route.link);
    const bool radon = st.probes[slot].Type == QLatin1String("KORVIN");
    const DemoReading demo =
        MakeDemoReading(cycle.DemoRandom, cycle.DemoFactor[slot], cycle.MeasuringSeconds(), radon);
    ProbeReading reading;
    reading.requestSent = true;
    reading.answer = st.probes[slot].Type.toLatin1();
    reading.value = demo.value;
    reading.measuringTime = demo.measuringTime;
    reading.temperature = demo.temperature;
    reading.humidity = demo.humidity;
    ArchiveState& record = st.archive;
    record.RecordValue = demo.value;
    record.RecordMeasuringTime = demo.measuringTime;
    record.RecordT = demo.temperature;
    record.RecordH = demo.humidity;
    return reading;
}

void MeasureSlot(Station& st, int slot, int firstCycle) {
    CycleState& cycle = st.cycle;
    ProbeRecord& probe = st.probes[slot];
    if (probe.Type == QLatin1String("HUR16") && firstCycle == 0) return;

    QCoreApplication::processEvents();

    const SlotRoute route = RouteOf(probe.Connection, probe.Configuration);
    if (route.demo) {
        if (cycle.DemoFactor[slot] == 0) cycle.DemoFactor[slot] = 1;
    } else {
        cycle.DemoFactor[slot] = 0;
    }
    st.comm.RequestLink = route.link;
    st.comm.RequestPort = route.port;
    st.comm.RequestFolder = route.folder;
    probe.AlarmActive = false;

    if (route.link.isEmpty() || route.port < 1) {
        // Reported in the banner, never in a box that would halt every other probe.
        if (probe.Active && route.port == 0) ReportMissingPort(st, slot);
        return;
    }
    if (!IsMeasuredType(probe.Type)) return;

    BarGraphModel& model = st.displays.BarGraph;
    BarRow row = model.Row(slot);
    PrepareBarRow(row, slot, probe);
    if (!probe.Active) {
        ShowSwitchedOff(row);
        cycle.SetStatus(slot, QChar(probestatus::Off));
        model.SetRow(slot, row);
        return;
    }
    ShowSwitchedOn(row, route.fileLink);
    model.SetRow(slot, row);

    qint64 seconds = cycle.AccumulatedSeconds[slot] + cycle.MeasuringSeconds();
    if (seconds > AccumulatedSecondsLimit) seconds = 1;
    cycle.AccumulatedSeconds[slot] = seconds;

    familyreplies::ForgetProbeReplies(st);
    ProbeReading reading = cycle.DemoFactor[slot] != 0 ? DemoReadingFor(st, slot, route)
                                                      : RequestByType(st, slot, route, firstCycle);
    if (reading.statusOverride) cycle.SetStatus(slot, *reading.statusOverride);

    if (reading.measuringTime < 1) {
        reading.value = 0;
        reading.measuringTime = 1;
        st.archive.RecordValue = 0;
        st.archive.RecordMeasuringTime = 1;
    }
    // The row may have changed while the request waited (a window, a restart of measuring).
    row = model.Row(slot);
    const TurnAnswer answer = AnswerOf(reading);
    switch (answer) {
    case TurnAnswer::Failed:
        cycle.FailureCount[slot] += 1;
        if (cycle.FailureCount[slot] >= FailedAnswersForFailureState)
            EnterFailureState(st, slot, row);
        break;
    case TurnAnswer::WithoutReading:
        ShowWithoutReading(st, slot, row, reading.remoteStatus.value_or(QChar(probestatus::Failure)));
        break;
    case TurnAnswer::Passed:
        cycle.AccumulatedCycles[slot] += 1;
        EvaluateGoodAnswer(st, slot, route, reading, row);
        break;
    }
    model.SetRow(slot, row);
    DecideArchiveRecord(st, slot, RecordTurn{answer == TurnAnswer::Passed, RecordStamp(st, reading)});
    UpdateProbeInfoWindow(st, slot, route);
    st.comm.AnswerBuffer.clear();
}

// A run-time error never stops the pass: it is said in panel 1, and the splash goes first,
// as it would otherwise stay on top of the station until its own time ran out.
void ReportPassError(Station& st, const std::exception& error) {
    if (st.displays.CloseWindow) st.displays.CloseWindow(QStringLiteral("frm_Splash"));
    st.status.SetPanelText(1, systemerror::OfException(error) + QStringLiteral(" Procedura VASK "));
}

}  // namespace

void UpdateShownSlots(Station& station) {
    QVector<int> shown;
    for (int slot = 1; slot <= CycleState::SlotCount; ++slot)
        if (station.probes[slot].Type.size() > 3) shown.push_back(slot);
    station.displays.BarGraph.SetShownSlots(shown);
}

void MeasureAllProbes(Station& station, int& firstCycle) {
    CycleState& cycle = station.cycle;
    ++cycle.CycleNumber;
    UpdateShownSlots(station);
    const int last = std::min<int>(station.probes.ProbeSlotCount, CycleState::SlotCount);
    for (int slot = 1; slot <= last; ++slot) {
        if (station.RunState == Station::ProgramEnding) break;
        cycle.CurrentProbe = slot;
        try {
            MeasureSlot(station, slot, firstCycle);
        } catch (const std::exception& error) {
            ReportPassError(station, error);
        }
    }
    cycle.CurrentProbe = CycleState::SlotCount + 1;
    if (station.RunState == Station::ProgramEnding) return;
    try {
        FinishCycle(station);
    } catch (const std::exception& error) {
        ReportPassError(station, error);
    }
}
