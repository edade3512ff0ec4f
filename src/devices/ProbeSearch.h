#pragma once
#include <QString>
#include <functional>
#include <optional>

class Station;
struct ProbeRecord;

// The device a service command talks to: the first probe slot of a type whose connection
// text holds a ":". The command keeps this copy for all of its requests, so a cycle that
// runs during one of its waits and rewrites the shared RequestLink/RequestPort cannot
// redirect the rest of the command to another device.
struct ServiceTarget {
    int slot = 0;
    qint16 address = 0;
    QString link;
    int port = 0;
    QString folder;
    QString type;
};

using ProbeTypeRule = std::function<bool(const QString& type)>;

// An exact, case-sensitive type name.
ProbeTypeRule ProbeTypeIs(const QString& type);
// A type name holding the text anywhere ("TEZA" fits "TEZA_10"), case-sensitive.
ProbeTypeRule ProbeTypeContains(const QString& text);

// Walks slots 1..ProbeSlotCount and takes the first that fits. Found: CurrentProbe,
// RequestLink, RequestPort and RequestFolder are set from it, as the cycle and the monitor
// expect. Not found: CurrentProbe ends one past the last slot and nothing else changes.
std::optional<ServiceTarget> FindServiceProbe(Station& station, const ProbeTypeRule& rule);

// "Nenalezena sonda typu BLY_02 (připojení s \":\")."
QString NoServiceProbeText(const QString& typeName);
