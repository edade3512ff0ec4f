/*
 * Sends the aerosol monitor and the air sampler their commands on their probe turns, steered by
 * the stack-flow alarm count that the GELMA probe's turn keeps in the shared cycle state.
 * AutomateDevices picks the path by probe type, and DeviceCommands carries each command over the
 * slot's route to the probe's address. Before the monitor restarts on an alarm, what its slot
 * accumulated is written to the archive. The sampler is stopped only after its volume record is
 * stored.
 */
#include "cycle/DeviceAutomation.h"
#include "archive/ArchiveAppend.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/SamplerCommands.h"
#include "comm/Wait.h"
#include "common/Numbers.h"
#include "cycle/SlotRoute.h"
#include "shell/Station.h"
#include <algorithm>

namespace {

// Holds the count at 5 while the alarm lasts, so counts 2 to 5 all mean an alarm past its first
// cycle, and the byte never wraps.
constexpr std::uint8_t FlowAlarmCyclesCap = 5;
constexpr double CommandGapSeconds = 0.3;
constexpr int BetaAChannel = 0;

// Sends commands to one probe, using its address, the slot's route and its configuration as
// folder. It holds references, so it must not outlive the turn.
class DeviceCommands {
public:
    DeviceCommands(Station& station, int slot, const SlotRoute& route)
        : st_(station), probe_(station.probes[slot]), route_(route) {}

    // The monitor's commands answer into AnswerBuffer; the sampler's into a text of their own.
    void Monitor(const char* code, const QString& statusText) {
        Send(code, statusText, st_.comm.AnswerBuffer);
    }
    void Sampler(const char* code, const QString& statusText) {
        QByteArray answer;
        Send(code, statusText, answer);
    }
    void Gap() { WaitSeconds(st_, CommandGapSeconds); }

private:
    void Send(const char* code, const QString& statusText, QByteArray& answer) {
        QByteArray command = code;
        QString folder = probe_.Configuration;
        ProbeTransaction(st_, command, answer, probe_.Address, statusText,
                         route_.port, route_.link, folder);
    }
    Station& st_;
    const ProbeRecord& probe_;
    const SlotRoute& route_;
};

AerosolReplies& Aerosol(Station& st) { return st.comm.Replies<AerosolReplies>(); }

void AlarmRestart(Station& st, int slot, DeviceCommands& monitor) {
    monitor.Monitor("X_BLY02", QStringLiteral("Stop měření"));
    monitor.Gap();
    monitor.Monitor("PriP_BLY02", QStringLiteral("Přitlačit pásku"));
    // For example, a stack flow of 2000 gives 70. The setpoint is in place before F_BLY02 below is
    // sent.
    Aerosol(st).AerosolFlowSetpoint =
        qint16(AlarmFlowSetpoint(st.comm.Replies<FlowTransducerReplies>().StackFlow));
    monitor.Gap();
    monitor.Monitor("F_BLY02", QStringLiteral("Průtok v BYL02."));
    monitor.Gap();
    Aerosol(st).AerosolMeasuringTime = st.probes[slot].NormalPeriod;
    monitor.Monitor("R_BLY02", QStringLiteral("Start měření."));
}

void NormalRestart(Station& st, int slot, DeviceCommands& monitor) {
    monitor.Monitor("X_BLY02", QStringLiteral("Stop měření"));
    monitor.Monitor("PriP_BLY02", QStringLiteral("Přitlačit pásku"));
    Aerosol(st).AerosolMeasuringTime = st.probes[slot].NormalPeriod;
    monitor.Monitor("R_BLY02", QStringLiteral("Start měření."));
}

bool AppendRecord(Station& st, int slot, const QDateTime& time, float value, qint64 seconds) {
    ArchiveState& a = st.archive;
    a.RecordTime = time;
    a.RecordValue = value;
    a.RecordMeasuringTime = numbers::ToInt32(double(seconds)).value_or(0);
    return InDatabase(AppendArchiveRecord(st, std::int16_t(slot), 0));
}

// The monitor's measurement ends with the flow alarm: what its slot gathered becomes a record
// (kept for the probe's own next record when it could not be stored).
void CloseAerosolMeasurement(Station& st, int slot) {
    CycleState& cycle = st.cycle;
    if (!AppendRecord(st, slot, cycle.CycleTime, float(cycle.AccumulatedValue[slot]),
                      cycle.AccumulatedSeconds[slot]))
        return;
    cycle.AccumulatedCycles[slot] = 0;
    cycle.AccumulatedValue[slot] = 0;
    cycle.AccumulatedSeconds[slot] = 0;
    cycle.AlarmEpisode[slot] = 0;
}

void AutomateAerosolMonitor(Station& st, int slot, const SlotRoute& route, bool measuring) {
    CycleState& cycle = st.cycle;
    DeviceCommands monitor(st, slot, route);
    // Only channel 0 gets monitor commands. On another channel the first alarm cycle still closes
    // the record, but it moves the count to 2 at once, so later turns of this cycle see the alarm
    // as already begun.
    const bool betaA = cycle.AerosolChannel == BetaAChannel;
    if (cycle.FlowAlarmCycles == 1) {
        CloseAerosolMeasurement(st, slot);
        if (betaA) AlarmRestart(st, slot, monitor);
        else cycle.FlowAlarmCycles = 2;
    } else if (cycle.FlowAlarmCycles == 0) {
        // With no alarm, an idle monitor is restarted at its normal period. A measuring monitor
        // with a positive setpoint has the setpoint set to 0 and sent.
        if (!betaA) return;
        if (!measuring) {
            NormalRestart(st, slot, monitor);
        } else if (Aerosol(st).AerosolFlowSetpoint > 0) {
            Aerosol(st).AerosolFlowSetpoint = 0;
            monitor.Monitor("F_BLY02", QStringLiteral("Průtok v BYL02."));
        }
    } else if (betaA && !measuring) {
        // At counts 2 to 5, a monitor found idle during the alarm restarts at the alarm flow.
        AlarmRestart(st, slot, monitor);
    }
}

void StartSampler(DeviceCommands& sampler) {
    sampler.Sampler("AR_TEZA", QStringLiteral("Čtení adresy TEZA-10"));
    sampler.Sampler("SA_TEZA", QStringLiteral("START TEZA-10"));
}

void AutomateSampler(Station& st, int slot, const SlotRoute& route) {
    const SamplerReplies& sampler = st.comm.Replies<SamplerReplies>();
    DeviceCommands commands(st, slot, route);
    const std::uint8_t count = st.cycle.FlowAlarmCycles;
    if (count == 1) {
        StartSampler(commands);
    } else if (count == 0) {
        // For example, a state of 21 ends in 1 and leads on to the record and the stop; a state of
        // 20 does not.
        if (sampler.SamplerState % 10 != 1) return;
        // Stopped only once its volume is archived: a stop would end what the record holds.
        if (!AppendRecord(st, slot, st.clock.Now(), sampler.SamplerVolume, sampler.SamplerTime)) return;
        commands.Sampler("AR_TEZA", QStringLiteral("Čtení adresy TEZA-10"));
        commands.Sampler("TO_TEZA", QStringLiteral("STOP TEZA-10"));
    } else if (sampler.SamplerFlow == 0) {
        StartSampler(commands);
    }
}

}  // namespace

int AlarmFlowSetpoint(double stackFlow) {
    // For example, 500 gives 30 - 50 = -20, which is clamped to 0; 6000 gives 310, which is
    // clamped to 250.
    const double setpoint = numbers::RoundHalfEven(stackFlow * 0.06) - 50;
    return int(std::clamp(setpoint, 0.0, 250.0));
}

void AutomateDevices(Station& st, int slot, const SlotRoute& route) {
    const ProbeRecord& probe = st.probes[slot];
    if (probe.Connection.startsWith(QLatin1String("FILE"))) return;
    CycleState& cycle = st.cycle;
    if (probe.Type == QLatin1String("GELMA")) {
        // Other probe types leave the count alone. An inactive alarm resets it to 0, and an active
        // one adds 1 up to the cap, so 4 becomes 5 and 5 stays 5.
        cycle.FlowAlarmCycles =
            probe.AlarmActive ? std::min<std::uint8_t>(cycle.FlowAlarmCycles + 1, FlowAlarmCyclesCap) : 0;
    } else if (probe.Type == QLatin1String("BLY_02")) {
        const auto monitor = cycle.AerosolMonitors.find(SharedDeviceKey(route, probe.Address));
        // A monitor missing from the map counts as not measuring, so it is restarted.
        const bool measuring = monitor != cycle.AerosolMonitors.end() && monitor->second.Measuring;
        AutomateAerosolMonitor(st, slot, route, measuring);
    } else if (probe.Type == QLatin1String("TEZA_10")) {
        AutomateSampler(st, slot, route);
    }
}
