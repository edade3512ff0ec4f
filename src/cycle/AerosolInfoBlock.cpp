#include "cycle/AerosolInfoBlock.h"
#include "cycle/InfoBlockTurn.h"
#include "devices/AerosolMonitorService.h"
#include "shell/Station.h"

void RunAerosolInfoBlock(InfoBlockTurn& turn) {
    Station& st = turn.station;
    turn.SetInfoText(QStringLiteral("Popis : ") + turn.probe.Name + InfoLineEnd +
                     QStringLiteral("IP:port :") + turn.probe.Connection + InfoLineEnd);
    // The command addresses the first monitor slot with ":" in its connection, which need
    // not be this one; the cycle then goes on with the slot after this probe, on its links.
    aerosolservice::Boxes boxes;
    const aerosolservice::Result read = aerosolservice::Run(st, aerosolservice::DeviceCode, boxes);
    st.cycle.CurrentProbe = turn.slot;
    // No monitor to ask, or the line busy: no code was read, so none is shown (the last one
    // another block read is not this monitor's), and the read is tried in the next turn.
    const bool codeRead = read.outcome == aerosolservice::Outcome::Sent;
    turn.AppendInfoText(QStringLiteral("Kód : ") +
                        (codeRead ? DeviceText(st.devices.InfoDeviceCode) : QString()) + InfoLineEnd);
    if (codeRead) st.devices.AerosolServiceRequest = DeviceState::AerosolNothingPending;
}
