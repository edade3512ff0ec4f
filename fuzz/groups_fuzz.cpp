// Feeds outside bytes to the probe groups file DIDU.SKU and shows what was read on both maps,
// refreshed from the bar-graph rows, as a cycle would.
//
// Beyond "no crash": groups read whole survive their own writer (the file written from them
// reads back to the same groups), and a member numbered outside the probe slots is never
// refreshed.
#include "FuzzSupport.h"
#include "displays/Groups.h"
#include "displays/MarkerRefresh.h"
#include "displays/SituationMaps.h"
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "groups_fuzz: %s\n", what);
    std::abort();
}

bool SameGroups(const GroupTable& a, const GroupTable& b) {
    for (int g = 1; g <= 2; ++g) {
        const GroupRecord &x = a[g], &y = b[g];
        if (x.Name != y.Name || x.MapFile != y.MapFile || x.MemberCount != y.MemberCount ||
            x.RefWidth != y.RefWidth || x.RefHeight != y.RefHeight)
            return false;
        for (int k = 1; k <= x.MemberCount; ++k) {
            const GroupMember &m = x.Members[size_t(k)], &n = y.Members[size_t(k)];
            if (m.ProbeNumber != n.ProbeNumber || m.X != n.X || m.Y != n.Y) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::FuzzStation h;
    Station& st = h.station;
    st.groups = {};
    h.Put("DIDU.SKU", QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const bool whole = LoadSaveGroups(st, 0).isEmpty();

    for (int n : {1, 2}) {
        maps::OpenMap(st, n);
        MapModel& m = st.displays.Maps[size_t(n)];
        m.InnerWidth = 15600;
        m.InnerHeight = 9300;
        maps::LayoutMapForm(st, n);
        (void)maps::PicturePath(st, n);
        (void)maps::NumberToolTip(st, n, 1);
    }
    RefreshMapMarkers(st);
    OpenSiteDisplay(st);
    RefreshSiteDisplay(st);
    for (int n : {1, 2})
        for (const MapMarker& mk : st.displays.Maps[size_t(n)].Markers)
            if (mk.ProbeNumber < 1 || mk.ProbeNumber > 64) Check(mk.ValueText == "?", "a member outside the slots was refreshed");

    if (!whole) return 0;
    // The first write puts the texts into the code page; from then on nothing may change.
    for (int n : {1, 2}) st.displays.Maps[size_t(n)].Open = false;  // the sizes as held
    Check(LoadSaveGroups(st, 1).isEmpty(), "DIDU.SKU cannot be written");
    st.groups = {};
    Check(LoadSaveGroups(st, 0).isEmpty(), "written DIDU.SKU does not read back");
    const GroupTable second = st.groups;
    Check(LoadSaveGroups(st, 1).isEmpty(), "DIDU.SKU cannot be written again");
    st.groups = {};
    Check(LoadSaveGroups(st, 0).isEmpty(), "DIDU.SKU written again does not read back");
    Check(SameGroups(second, st.groups), "groups changed by a round trip");
    return 0;
}
