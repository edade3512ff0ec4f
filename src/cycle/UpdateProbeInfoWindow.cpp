#include "cycle/UpdateProbeInfoWindow.h"
#include "cycle/AerosolInfoBlock.h"
#include "cycle/InfoBlockTurn.h"
#include "cycle/RadonInfoBlock.h"
#include "cycle/Trv3dInfoBlock.h"
#include "cycle/Trv4tInfoBlock.h"
#include "shell/Station.h"

namespace {

// "&Zavřít" of the information window stays disabled while a block talks to the probe, and
// comes back whatever ends the block (an error of one probe goes on to the next slot).
class InfoCloseDisabled {
public:
    explicit InfoCloseDisabled(InfoBlockTurn& turn) : turn_(turn) { turn_.EnableInfoClose(false); }
    ~InfoCloseDisabled() { turn_.EnableInfoClose(true); }
    InfoCloseDisabled(const InfoCloseDisabled&) = delete;
    InfoCloseDisabled& operator=(const InfoCloseDisabled&) = delete;

private:
    InfoBlockTurn& turn_;
};

}  // namespace

void UpdateProbeInfoWindow(Station& st, int slot, const SlotRoute& route) {
    if (!st.cycle.InfoWindowRequest[size_t(slot)]) return;
    InfoBlockTurn turn(st, slot, route);
    const QString& type = turn.probe.Type;  // exact, case-sensitive

    if (type == QLatin1String("BLY_02") &&
        st.devices.AerosolServiceRequest < DeviceState::AerosolNothingPending) {
        RunAerosolInfoBlock(turn);
        return;
    }
    if (type == QLatin1String("KORVIN")) {
        InfoCloseDisabled closeOff(turn);
        RunRadonInfoBlock(st, slot);  // over RequestLink and RequestPort, set from the route
        return;
    }
    if (type == QLatin1String("TRV4T")) {
        InfoCloseDisabled closeOff(turn);
        RunTrv4tInfoBlock(turn);
        return;
    }
    if (type == QLatin1String("TRV3D")) {
        InfoCloseDisabled closeOff(turn);
        RunTrv3dInfoBlock(turn);
    }
}
