#include "displays/InfoWindow.h"
#include "common/Numbers.h"
#include "shell/Station.h"

namespace info {
namespace {

constexpr int SlotCount = 64;
const QString WindowName = QStringLiteral("frm_Info");

// Service access follows the "Servisní okno" command: level 1 only.
bool ServiceAllowed(const Station& st) { return st.AccessLevel == 1; }

void Reopen(Station& st, const char* window) {
    if (st.displays.ReopenWindow) st.displays.ReopenWindow(QString::fromLatin1(window));
}

// The window of the probe's type that "&Servis" and "Servisní okno" open; "" for none.
const char* ServiceWindowOf(const QString& type, bool withSampler) {
    if (type == QLatin1String("KORVIN")) return "frm_radon";
    if (type == QLatin1String("TRV3D")) return "frm_TRV3D";
    if (withSampler && type == QLatin1String("BLY_02")) return "frm_BYL02";
    return "";
}

// X and Y of the marker of the probe on the map: the entry that holds the probe.
void ShowMarkerPosition(Station& st, InfoWindowModel& m, int probe, int map) {
    if (map != 1 && map != 2) return;
    const GroupRecord& group = st.groups[map];
    for (int k = 1; k <= group.MemberCount && k <= GroupRecord::MemberCapacity; ++k) {
        const GroupMember& entry = group.Members[size_t(k)];
        if (entry.ProbeNumber != probe) continue;
        m.Text2 = {QString::number(entry.X), QString::number(entry.Y)};
        return;
    }
}

}  // namespace

void OpenInfoWindow(Station& st, Command command) {
    const int probe = st.displays.SelectedProbe;
    if (probe < 1 || probe > SlotCount) return;
    InfoWindowModel& m = st.displays.Info;
    if (m.Open) CloseInfoWindow(st);
    const int map = st.groups.CurrentMap;
    m.Open = true;
    m.Probe = probe;
    m.Map = map;
    st.forms.Loaded(WindowName);
    st.cycle.InfoWindowRequest[size_t(probe)] = true;
    m.Label1 = QStringLiteral("%1/%2").arg(probe, 2, 10, QLatin1Char('0')).arg(map);
    m.Caption = QStringLiteral("Stav : ") +
                (command == Command::ShowState ? m.Label1 : st.displays.BarGraph.Row(probe).Caption);
    ShowMarkerPosition(st, m, probe, map);
    const QString& type = st.probes[probe].Type;
    m.Command3Enabled = ServiceAllowed(st) && type != QLatin1String("TRV4T");
    emit m.opened();
    m.Changed();
    if (command == Command::ServiceWindow) {
        const char* window = ServiceWindowOf(type, true);
        if (*window) Reopen(st, window);
    }
}

void CloseInfoWindow(Station& st) {
    InfoWindowModel& m = st.displays.Info;
    if (!m.Open) return;
    // Every slot, not only the configured ones: a request left set would keep the cycle
    // serving a probe for a window that is gone.
    for (int k = 1; k <= SlotCount; ++k) st.cycle.InfoWindowRequest[size_t(k)] = false;
    st.displays.MarkerDragEnabled = false;
    m.Reset();
    st.forms.Unloaded(WindowName);
    emit m.closed();
    m.Changed();
}

void PressClose(Station& st) {
    InfoWindowModel& m = st.displays.Info;
    if (!m.Open || m.Label1.size() < 3) return;
    const auto p = numbers::ToInt16(numbers::LeadingNumber(m.Label1.left(2)));
    CloseInfoWindow(st);
    // The aerosol monitor's code is asked once per run: not again after "&Zavřít".
    st.devices.AerosolServiceRequest = DeviceState::AerosolNothingPending;
    if (p && *p >= 1 && *p <= SlotCount) st.cycle.InfoWindowRequest[size_t(*p)] = false;
    for (const char* w : {"frm_radon", "frm_TRV3D", "frm_BYL02"})
        if (st.displays.CloseWindow) st.displays.CloseWindow(QString::fromLatin1(w));
}

void PressEscape(Station& st) {
    st.displays.MarkerDragEnabled = false;
    CloseInfoWindow(st);
}

void SetDragCheck(Station& st, int value) {
    InfoWindowModel& m = st.displays.Info;
    if (value != 0 && value != 1) return;
    m.Check1 = value == 1;
    st.displays.MarkerDragEnabled = m.Check1;
    m.Command2Enabled = !m.Check1;
    m.Changed();
}

void PressService(Station& st) {
    const InfoWindowModel& m = st.displays.Info;
    if (!m.Open || !ServiceAllowed(st) || m.Probe < 1 || m.Probe > SlotCount) return;
    const char* window = ServiceWindowOf(st.probes[m.Probe].Type, false);
    if (*window) Reopen(st, window);
}

}  // namespace info
