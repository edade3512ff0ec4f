/*
 * Runs a slot's information-window exchanges only when that window is requested, and the probe's
 * exact type picks at most one block. TRV4T and TRV3D hold an InfoCloseDisabled guard while their
 * block runs; other types send nothing.
 */
#include "cycle/UpdateProbeInfoWindow.h"
#include "cycle/AerosolInfoBlock.h"
#include "cycle/InfoBlockTurn.h"
#include "cycle/RadonInfoBlock.h"
#include "cycle/Trv3dInfoBlock.h"
#include "cycle/Trv4tInfoBlock.h"
#include "shell/Station.h"

void UpdateProbeInfoWindow(Station& st, int slot, const SlotRoute& route) {
    if (!st.cycle.InfoWindowRequest[size_t(slot)]) return;
    InfoBlockTurn turn(st, slot, route);
    const QString& type = turn.probe.Type;  // exact, case-sensitive

    // BLY_02 runs only while the aerosol service request compares below AerosolNothingPending.
    if (type == QLatin1String("BLY_02") &&
        st.devices.AerosolServiceRequest < DeviceState::AerosolNothingPending) {
        RunAerosolInfoBlock(turn);
        return;
    }
    if (type == QLatin1String("KORVIN")) {
        RunRadonInfoBlock(st, slot);  // over RequestLink and RequestPort, set from the route
        return;
    }
    if (type == QLatin1String("TRV4T")) {
        InfoCloseDisabled closeOff(st, slot);
        RunTrv4tInfoBlock(turn);
        return;
    }
    if (type == QLatin1String("TRV3D")) {
        InfoCloseDisabled closeOff(st, slot);
        RunTrv3dInfoBlock(turn);
    }
}
