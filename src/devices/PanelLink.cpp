/*
 * Points the shared request fields in station.comm at a panel's link and sends panel requests over
 * them. SelectPanelLink must run first, and the caller sets PanelAddress.
 */
#include "devices/PanelLink.h"
#include "comm/ConnectionText.h"
#include "comm/ProbeTransaction.h"
#include "devices/PanelRecord.h"
#include "shell/Station.h"

void SelectPanelLink(Station& station, const PanelRecord& panel) {
    TransactionState& c = station.comm;
    if (!panel.Port.contains(u':')) {
        c.RequestLink.clear();
        c.RequestFolder.clear();
        c.RequestPort = 0;
        return;
    }
    const comm::ConnectionParts parts = comm::SplitConnectionText(panel.Port);
    c.RequestLink = parts.link;
    c.RequestPort = parts.port;
    // The folder comes from probe slot 1, whichever panel is selected.
    c.RequestFolder = station.probes[1].Configuration;
}

void PanelRequest(Station& station, const char* command, QByteArray& answer,
                  const QString& statusText) {
    TransactionState& c = station.comm;
    QByteArray code(command);
    ProbeTransaction(station, code, answer, station.devices.PanelAddress, statusText, c.RequestPort,
                     c.RequestLink, c.RequestFolder);
}
