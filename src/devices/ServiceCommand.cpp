/*
 * Shared steps of the device service windows. A caller starts once, then sends each of its
 * requests to the returned target, and reports a refusal as a banner line or a warning box.
 */
#include "devices/ServiceCommand.h"

#include "comm/ProbeTransaction.h"
#include "shell/Station.h"

namespace {
constexpr double BusyBannerSeconds = 5.0;
}

std::optional<ServiceTarget> StartServiceCommand(Station& station, const QString& typeName,
                                                 const ProbeTypeRule& rule, ServiceResult& result) {
    // Checked before the panes are cleared, so a busy refusal leaves the running transaction's
    // monitor output in place.
    if (station.comm.InProgress) {
        result.outcome = ServiceOutcome::Busy;
        result.message = QStringLiteral("%1: probíhá jiná komunikace, příkaz nebyl proveden.").arg(typeName);
        return std::nullopt;
    }
    station.comm.monitor.ClearPanes();
    std::optional<ServiceTarget> target = FindServiceProbe(station, rule);
    // The cleared panes stay cleared even when no slot matches the rule.
    if (!target) {
        result.outcome = ServiceOutcome::NoProbe;
        result.message = NoServiceProbeText(typeName);
    }
    return target;
}

void SendServiceRequest(Station& station, const ServiceTarget& target, const QByteArray& code,
                        QByteArray& answer, const QString& statusText) {
    // The monitor shows the exchange of the request at hand, not the ones before it.
    station.comm.monitor.ClearPanes();
    // Local copies go to the transaction, so the caller's code and target stay as they were.
    QByteArray command = code;
    QString folder = target.folder;
    ProbeTransaction(station, command, answer, target.address, statusText, target.port, target.link,
                     folder);
}

void ReportServiceResult(Station& station, const ServiceResult& result) {
    switch (result.outcome) {
    case ServiceOutcome::Sent:
        return;
    case ServiceOutcome::Busy:
        // The busy line clears itself after five seconds; the other refusals wait for the operator
        // in a warning box.
        station.status.ShowWarning(result.message, BusyBannerSeconds);
        return;
    case ServiceOutcome::NoProbe:
    case ServiceOutcome::Refused:
        station.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(), result.message);
        return;
    }
}
