#pragma once
#include "devices/ProbeSearch.h"

#include <QByteArray>
#include <QString>
#include <optional>

class Station;

// What became of one click of a device service window.
enum class ServiceOutcome {
    Sent,     // the requests went out (the windows do not judge the answers)
    Busy,     // another transaction was in progress: nothing sent
    NoProbe,  // no slot of the device's type with ":" in its connection: nothing sent
    Refused,  // a box value does not fit: nothing sent
};

struct ServiceResult {
    ServiceOutcome outcome = ServiceOutcome::Sent;
    QString message;  // why nothing was sent
};

// The start of every service command: refused while a transaction runs (a request started
// now would be refused halfway, "ERR5"), then both monitor panes cleared and the device
// searched. nullopt: `result` says why nothing may be sent.
std::optional<ServiceTarget> StartServiceCommand(Station& station, const QString& typeName,
                                                 const ProbeTypeRule& rule, ServiceResult& result);

// One request to the device the command's own search found, on freshly cleared monitor
// panes. answer in: the request's
// parameter; out: what the transaction left there.
void SendServiceRequest(Station& station, const ServiceTarget& target, const QByteArray& code,
                        QByteArray& answer, const QString& statusText);

// Tells the operator why a click sent nothing: a busy line in the banner (it clears by
// itself), a missing device or a refused box in a warning box.
void ReportServiceResult(Station& station, const ServiceResult& result);
