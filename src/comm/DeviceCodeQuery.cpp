/*
 * Walks every probe slot, runs an identification transaction with each eligible network probe and
 * stores the decoded answer as that probe's device code. The loop counter is the station's
 * CurrentProbe itself, so the transaction sees the slot being asked. After the loop it stands one
 * past the last slot.
 */
#include "comm/DeviceCodeQuery.h"
#include "comm/ConnectionText.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "shell/Station.h"
#include <QCoreApplication>

namespace {

// The match is exact and case-sensitive, so only these four type names are asked.
bool CarriesDeviceCode(const QString& type) {
    return type == u"TRV4T" || type == u"TRV3D" || type == u"KORVIN" || type == u"VASK";
}

}  // namespace

void QueryDeviceCodes(Station& station) {
    TransactionState& t = station.comm;
    int& slot = station.cycle.CurrentProbe;
    for (slot = 1; slot <= station.probes.ProbeSlotCount; ++slot) {
        // Lets pending events run before each slot is handled.
        QCoreApplication::processEvents();
        ProbeRecord& probe = station.probes[slot];
        // The connection reads link:port. Without a colon, both parts are cleared so the check
        // below skips the probe instead of reusing the previous slot's link and port.
        const qsizetype colon = probe.Connection.indexOf(u':');
        if (colon >= 0) {
            t.RequestLink = probe.Connection.left(colon);
            t.RequestPort = comm::PortNumber(QStringView(probe.Connection).mid(colon + 1));
        } else {
            t.RequestLink.clear();
            t.RequestPort = 0;
        }
        if (t.RequestLink.isEmpty() || t.RequestPort < 1 || !CarriesDeviceCode(probe.Type) ||
            !probe.Active)
            continue;
        // Run from inside another transaction's wait, the request would be refused and
        // ReceiveResult would still be the running transaction's: the probe keeps its code.
        if (t.InProgress) continue;
        QByteArray command = "C";
        QString folder = probe.Configuration;
        ProbeTransaction(station, command, t.ReceiveResult, probe.Address,
                         QStringLiteral("Kod sondy ..."), t.RequestPort, t.RequestLink, folder);
        const QByteArray& code = t.ReceiveResult;
        // The code is read from ReceiveResult after the transaction returns. An answer holding
        // "ASC" or "ERR" anywhere counts as no code.
        probe.DeviceCode = code.contains("ASC") || code.contains("ERR") ? QStringLiteral("?")
                                                                        : cp1250::Decode(code);
    }
}
