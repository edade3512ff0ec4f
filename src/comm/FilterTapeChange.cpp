#include "comm/FilterTapeChange.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "common/Numbers.h"
#include "devices/ProbeSearch.h"
#include "shell/Station.h"

namespace comm {

namespace {

constexpr double TapeWarningSeconds = 30.0;

struct Step {
    const char* code;
    const char16_t* statusText;
    bool mechanical;
};

constexpr Step kSteps[] = {
    {"X_BLY02", u"Stop měření", true},
    {"UvoP_BLY02", u"Uvolnit pásku", true},
    {"P_BLY02", u"Posun pásky", true},
    {"PriP_BLY02", u"Přitlačit pásku", true},
    {"F_BLY02", u"Průtok v BYL02.", false},
    {"R_BLY02", u"Start měření.", false},
};

// Keeps the data cycle paused while the sequence runs, and gives it back as it was.
struct PauseCycle {
    explicit PauseCycle(PauseFlag& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~PauseCycle() { flag_ = was_; }
    PauseFlag& flag_;
    bool was_;
};

// The set-point the monitor's pump follows: the stack flow (m3/h) x 0.06, less 50.
qint16 FlowSetpoint(float stackFlow) {
    const double setpoint = numbers::RoundHalfEven(double(stackFlow) * 0.06) - 50;
    return qint16(qBound(0.0, setpoint, 250.0));
}

// A step is answered when its decoder took an answer frame: it leaves the frame both in
// Answer and in ReceiveResult. A time-out ("ERR3"), a fault (empty) or an unsent request
// (Answer untouched, so still empty) is not an answer.
bool Answered(const Station& station, const QByteArray& answer) {
    return !answer.isEmpty() && answer == station.comm.ReceiveResult;
}

}  // namespace

TapeChangeReport ShiftFilterTape(Station& station) {
    TapeChangeReport report;
    const std::optional<ServiceTarget> monitor =
        FindServiceProbe(station, ProbeTypeIs(QStringLiteral("BLY_02")));
    if (!monitor) return report;
    report.Slot = monitor->slot;
    PauseCycle pause(station.cycle.CyclePaused);

    const ProbeRecord probe = station.probes[report.Slot];
    TransactionState& t = station.comm;
    AerosolReplies& aerosol = t.Replies<AerosolReplies>();

    for (const Step& step : kSteps) {
        const QByteArray code = step.code;
        if (code == "F_BLY02")
            aerosol.AerosolFlowSetpoint = FlowSetpoint(t.Replies<FlowTransducerReplies>().StackFlow);
        if (code == "R_BLY02") aerosol.AerosolMeasuringTime = probe.NormalPeriod;
        QByteArray command = code;
        QByteArray answer;
        QString folder = probe.Configuration;
        const QString status = QString::fromUtf16(step.statusText);
        ProbeTransaction(station, command, answer, monitor->address, status, monitor->port,
                         monitor->link, folder);
        if (Answered(station, answer)) continue;
        report.Unanswered.append(code);
        if (step.mechanical) {
            report.StoppedAt = code;
            station.status.ShowWarning(
                QStringLiteral("Výměna pásky BLY02 zastavena: %1 - bez odpovědi !").arg(status),
                TapeWarningSeconds);
            return report;
        }
        station.status.ShowWarning(
            QStringLiteral("Výměna pásky BLY02: %1 - bez odpovědi !").arg(status), TapeWarningSeconds);
    }
    return report;
}

}  // namespace comm
