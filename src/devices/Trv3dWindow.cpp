/*
 * Drives the window by leaving or dropping a service request under its name and resetting its
 * model, whose Reset also counts the opening or closing in Generation. Opening reads at once, and
 * each press disables the buttons until the cycle gives them back.
 */
#include "devices/Trv3dWindow.h"
#include "displays/InfoWindow.h"
#include "shell/Station.h"

namespace trv3dwindow {
namespace {

void LeaveRequest(Station& st, int request) {
    st.devices.LeaveServiceRequest(WindowName, std::int16_t(request));
    Trv3dWindowModel& m = st.devices.Trv3dWindow;
    m.ButtonsEnabled = false;
    m.Changed();
}

void CloseBoth(Station& st) {
    if (st.displays.CloseWindow) st.displays.CloseWindow(WindowName);
    Closed(st);
    info::CloseInfoWindow(st);
}

}  // namespace

void Open(Station& st) {
    st.devices.Trv3dWindow.Reset();
    PressRead(st);
}

void PressRead(Station& st) { LeaveRequest(st, ReadRequest); }
void PressWrite(Station& st) { LeaveRequest(st, WriteRequest); }

void Closed(Station& st) {
    st.devices.DropServiceRequest(WindowName);
    st.devices.Trv3dWindow.Reset();
    st.devices.Trv3dWindow.Changed();
}

void PressClose(Station& st) { CloseBoth(st); }

void PressEscape(Station& st) {
    st.cycle.CyclePaused = false;
    CloseBoth(st);
}

// Only ASCII digits pass, because isDigit alone also takes the decimal digits of other scripts.
bool KeyAccepted(QChar key) {
    if (key.isDigit() && key.unicode() < 128) return true;
    if (key == QChar(u'\b')) return true;
    return QStringView(u"p=.-()").contains(key);
}

}  // namespace trv3dwindow
