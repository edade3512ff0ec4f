/*
 * Finds the first probe slot whose type passes a rule and whose connection holds a ":", and points
 * the shared request fields at it.
 */
#include "devices/ProbeSearch.h"

#include "comm/ConnectionText.h"
#include "shell/Station.h"

ProbeTypeRule ProbeTypeIs(const QString& type) {
    // The rules capture their text by value, so they outlive the argument.
    return [type](const QString& candidate) { return candidate == type; };
}

ProbeTypeRule ProbeTypeContains(const QString& text) {
    return [text](const QString& candidate) { return candidate.contains(text); };
}

std::optional<ServiceTarget> FindServiceProbe(Station& station, const ProbeTypeRule& rule) {
    int& slot = station.cycle.CurrentProbe;
    // CurrentProbe itself is the loop variable, so the station sees each slot as it is tried, and
    // the last value stays after the loop.
    for (slot = 1; slot <= station.probes.ProbeSlotCount; ++slot) {
        const ProbeRecord& probe = station.probes[slot];
        if (!rule(probe.Type) || !probe.Connection.contains(u':')) continue;
        const comm::ConnectionParts parts = comm::SplitConnectionText(probe.Connection);
        TransactionState& t = station.comm;
        t.RequestLink = parts.link;
        t.RequestPort = parts.port;
        t.RequestFolder = probe.Configuration;
        return ServiceTarget{slot, probe.Address, parts.link, parts.port, probe.Configuration,
                             probe.Type};
    }
    return std::nullopt;
}

QString NoServiceProbeText(const QString& typeName) {
    return QStringLiteral("Nenalezena sonda typu %1 s připojením \"adresa:port\".").arg(typeName);
}
