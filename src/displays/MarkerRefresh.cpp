/*
 * Copies the bar-graph rows' colours and captions onto the markers of both situation maps and the
 * site display's rows after each cycle, and fills the site display's names when it opens. Every
 * probe number is checked against slots 1..64 before it indexes the bar graph or the probe
 * records, so a stray number leaves its marker or row as it was. Each refresh ends with one
 * Changed() per model.
 */
#include "displays/MarkerRefresh.h"
#include "displays/MapWindows.h"
#include "displays/SituationMaps.h"
#include "shell/Station.h"

namespace {

constexpr int SlotCount = 64;
const QString SwitchedOff = QStringLiteral("VYPNUTO");

bool IsProbeSlot(int probe) { return probe >= 1 && probe <= SlotCount; }

// The square and the number box both take the row's value background. A caption "1.250" with unit
// "ppm" becomes "1.250 ppm", while "VYPNUTO" stays alone.
void CopyRowToMarker(const BarRow& row, const QString& unit, MapMarker& mk) {
    mk.Back = row.ValueBack;
    mk.NumberFore = row.ValueFore;
    mk.NumberBack = row.ValueBack;
    mk.ValueText = row.ValueText == SwitchedOff ? row.ValueText : row.ValueText + QLatin1Char(' ') + unit;
    mk.ValueFore = row.ValueFore;
    mk.ValueBack = row.ValueBack;
}

}  // namespace

void RefreshMapMarkers(Station& st) {
    DisplayState& d = st.displays;
    // With no map host set, no window is created, but the models are still arranged and coloured.
    for (int n : {1, 2})
        if (d.MapHost && !d.Maps[size_t(n)].Open) d.MapHost->EnsureMapOpen(n);
    // Mode 1 only re-centres the boxes and does nothing for a minimised map.
    maps::ArrangeMapMarkers(st, 1, 1);
    maps::ArrangeMapMarkers(st, 2, 1);
    for (int n : {1, 2}) {
        MapModel& m = d.Maps[size_t(n)];
        for (MapMarker& mk : m.Markers) {
            // A number outside the probe slots is shown but never refreshed.
            if (!IsProbeSlot(mk.ProbeNumber)) continue;
            CopyRowToMarker(d.BarGraph.Row(mk.ProbeNumber), st.probes[mk.ProbeNumber].Unit, mk);
        }
        m.Changed();
    }
}

void RefreshSiteDisplay(Station& st) {
    SiteDisplayModel& site = st.displays.SiteDisplay;
    const GroupRecord& group = st.groups[1];
    // A negative MemberCount gives no rows. A count above twenty is cut to RowCount.
    const int rows = std::min<int>(group.MemberCount, SiteDisplayModel::RowCount);
    for (int j = 0; j < rows; ++j) {
        const int p = group.Members[size_t(j + 1)].ProbeNumber;
        if (!IsProbeSlot(p)) continue;
        const BarRow& row = st.displays.BarGraph.Row(p);
        SiteRow& r = site.Rows[size_t(j)];
        r.Fill = row.ValueBack;
        r.ValueFore = row.ValueFore;
        r.ValueText = row.ValueText == SwitchedOff ? QStringLiteral("-") : row.ValueText;
    }
    site.Changed();
}

void OpenSiteDisplay(Station& st) {
    SiteDisplayModel& site = st.displays.SiteDisplay;
    // Every row goes back to its defaults first, so a reopening keeps no names or values from
    // before.
    site.Rows = {};
    const GroupRecord& group = st.groups[1];
    // With 19 or 21 members, every row keeps "NAZEV SONDY".
    site.NamesFromGroup = group.MemberCount == SiteDisplayModel::RowCount;
    if (site.NamesFromGroup)
        for (int j = 0; j < SiteDisplayModel::RowCount; ++j) {
            const int p = group.Members[size_t(j + 1)].ProbeNumber;
            if (IsProbeSlot(p)) site.Rows[size_t(j)].Name = st.probes[p].Name;
        }
    site.Changed();
}
