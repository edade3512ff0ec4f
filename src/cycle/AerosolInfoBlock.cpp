#include "cycle/AerosolInfoBlock.h"
#include "cycle/InfoBlockTurn.h"
#include "devices/AerosolMonitorService.h"
#include "shell/Station.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

void RunAerosolInfoBlock(InfoBlockTurn& turn) {
    Station& st = turn.station;
    turn.SetInfoText(QStringLiteral("Popis : ") + turn.probe.Name + CrLf +
                     QStringLiteral("IP:port :") + turn.probe.Connection + CrLf);
    // The command addresses the first monitor slot with ":" in its connection, which need
    // not be this one; the cycle then goes on with the slot after this probe, on its links.
    aerosolservice::Boxes boxes;
    aerosolservice::Run(st, aerosolservice::DeviceCode, boxes);
    st.cycle.CurrentProbe = turn.slot;
    turn.AppendInfoText(QStringLiteral("Kód : ") + DeviceText(st.devices.InfoDeviceCode) + CrLf);
    st.devices.AerosolServiceRequest = DeviceState::AerosolNothingPending;
}
