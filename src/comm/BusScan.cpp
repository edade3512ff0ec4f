/*
 * Asks each address in turn for its identification through ProbeTransaction and collects the
 * addresses whose answer was decoded. Between probes it processes pending events, so the window's
 * close button can set RunState.
 */
#include "comm/BusScan.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include <QCoreApplication>

namespace {
constexpr int StopRequested = 6;
}

QList<BusScanFinding> RunBusScan(Station& station, const QString& link, int port, int first,
                                 int last) {
    TransactionState& t = station.comm;
    t.RequestLink = link;
    t.RequestPort = port;
    t.monitor.ClearPanes();
    station.RunState = 1;
    QList<BusScanFinding> found;
    // The loop counter is CurrentProbe itself, so other code can see which address is being asked.
    int& address = station.cycle.CurrentProbe;
    for (address = first; address <= last; ++address) {
        QCoreApplication::processEvents();
        QByteArray command = "C";
        QString unused;
        ProbeTransaction(station, command, t.ReceiveResult, qint16(address),
                         QStringLiteral("Kod modulu."), t.RequestPort, t.RequestLink, unused);
        // Only a decoded identification leaves a result line.
        if (!t.LastResultLine.isEmpty()) found.append({address, t.ReceiveResult});
        if (station.RunState == StopRequested) break;
    }
    return found;
}
