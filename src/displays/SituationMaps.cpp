/*
 * Keeps the two map models in step with groups 1 and 2. Opening builds one marker per group entry
 * in entry order, so marker k pairs with entry k. Layout scales the markers to the window, the
 * cycle re-centres their boxes, and a drag moves a marker and stores its place back into its
 * entry. Map 2 writes the groups file on every drag step, map 1 on release, and the reset to
 * default places writes it as well.
 */
#include "displays/SituationMaps.h"
#include "common/Numbers.h"
#include "displays/Groups.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace maps {
namespace {

constexpr int SlotCount = 64;
const QString InfoForm = QStringLiteral("frm_Info");

// at() throws for an n outside the Maps array.
MapModel& ModelOf(Station& st, int n) { return st.displays.Maps.at(size_t(n)); }

// Null for k outside 1..marker count. Every caller returns on null, so a stale k does nothing.
MapMarker* MarkerAt(Station& st, int n, int k) {
    MapModel& m = ModelOf(st, n);
    if (k < 1 || k > int(m.Markers.size())) return nullptr;
    return &m.Markers[size_t(k - 1)];
}

bool IsProbeSlot(int probe) { return probe >= 1 && probe <= SlotCount; }

// The placement table, computed in single precision as the window's positions are.
void Place(MapMarker& mk, Placement row) {
    // Both boxes are centred horizontally on the marker, and only the tops depend on the occasion.
    // A marker at Left 1000 puts the number box at 1000 + 160 - 120 = 1040. At Left 100 the value
    // box would be at -407.5, and fabs mirrors that to 407.5.
    const float L = float(mk.Left), T = float(mk.Top), W = float(MapMarker::Size),
                H = float(MapMarker::Size);
    const float w = float(MapMarker::NumberWidth), h = float(MapMarker::NumberHeight);
    const float w2 = float(MapMarker::ValueWidth), h2 = float(MapMarker::ValueHeight);
    mk.NumberLeft = std::fabs(L + W / 2 - w / 2);
    mk.ValueLeft = std::fabs(L + W / 2 - w2 / 2);
    switch (row) {
    case Placement::Opened:
        // The number box sits in the middle of the square, and the value box starts 287.5 twips
        // below the marker's top.
        mk.NumberTop = std::fabs(T + H / 2 - h / 2);
        mk.ValueTop = std::fabs(T + H / 2 + h2 / 2);
        break;
    case Placement::Layout:
        mk.NumberTop = std::fabs(T + H / 4 - h / 2);
        mk.ValueTop = std::fabs(T + H / 4 - h2 / 2);
        break;
    case Placement::Refresh:
        mk.NumberTop = std::fabs(T + H / 2 - h / 2);
        mk.ValueTop = std::fabs(T + H / 4 + h2 / 2);
        break;
    case Placement::DragMap1:
        mk.NumberTop = std::fabs(T + H / 2 - h / 2);
        mk.ValueTop = std::fabs(T + 3 * H / 4 - h2 / 2);
        break;
    case Placement::DragMap2:
        mk.NumberTop = std::fabs(T + H / 4 - h / 2);
        mk.ValueTop = std::fabs(T + 3 * H / 4 - h2 / 2);
        break;
    }
}

// Stores marker k's place into entry k of the map's own group, in the window's present
// twips: the group is first converted to that size, so no other marker moves.
void StoreMarker(Station& st, int n, int k) {
    const MapMarker* mk = MarkerAt(st, n, k);
    GroupRecord& group = st.groups[n];
    // Nothing is stored when k passes the group's member count or the entry array's capacity.
    if (!mk || k > group.MemberCount || k > GroupRecord::MemberCapacity) return;
    ConvertGroupToMapWindow(st, n);
    GroupMember& entry = group.Members[size_t(k)];
    // A place that does not fit 32 bits keeps the entry's old coordinate.
    entry.X = numbers::ToInt32(mk->Left).value_or(entry.X);
    entry.Y = numbers::ToInt32(mk->Top).value_or(entry.Y);
}

void WriteGroups(Station& st) {
    // The error text is empty on success, so only a failure reaches status panel 1.
    const QString error = LoadSaveGroups(st, 1);
    if (!error.isEmpty()) st.status.SetPanelText(1, error);
}

// Resolves a relative path one name at a time, whatever the letter case of each.
QString FindPath(const QString& root, const QStringList& parts) {
    QString folder = root;
    for (const QString& part : parts) folder = StationFolder::FindCaseInsensitiveEntry(folder, part);
    return folder;
}

}  // namespace

int OpenMap(Station& st, int n) {
    // Opening makes this map current. Each opening takes a new ticket, so CloseMap can tell an old
    // window's close from the present one's.
    st.groups.CurrentMap = n;
    MapModel& m = ModelOf(st, n);
    const int ticket = ++m.Ticket;
    const GroupRecord& group = st.groups[n];
    m.Open = true;
    m.Hidden = false;
    m.Caption = QStringLiteral("Situační mapa");
    m.PicturePath = PicturePath(st, n);
    m.Markers.clear();
    // Both bounds apply, so a member count beyond the entry array builds only as many markers as
    // there are entries.
    for (int k = 1; k <= group.MemberCount && k <= GroupRecord::MemberCapacity; ++k) {
        const GroupMember& entry = group.Members[size_t(k)];
        MapMarker mk;
        mk.ProbeNumber = entry.ProbeNumber;
        // The raw number is shown, also for numbers outside 1..64.
        mk.NumberText = QString::number(entry.ProbeNumber);
        mk.Left = entry.X;
        mk.Top = entry.Y;
        Place(mk, Placement::Opened);
        m.Markers.push_back(mk);
    }
    m.Changed();
    return ticket;
}

void CloseMap(Station& st, int n, int ticket) {
    MapModel& m = ModelOf(st, n);
    // A stale ticket means a newer window owns the model, so its markers and the drag stay.
    if (ticket != m.Ticket) return;
    m.Open = false;
    m.Markers.clear();
    st.displays.MarkerDragActive = false;
}

void LayoutMapForm(Station& st, int n) {
    MapModel& m = ModelOf(st, n);
    const GroupRecord& group = st.groups[n];
    // A hidden map keeps its markers unmoved. The next visible layout rescales them from the
    // entries anyway.
    if (m.Minimized || group.MemberCount == 0) {
        m.Hidden = true;
        m.Changed();
        return;
    }
    m.Hidden = false;
    m.PicturePath = PicturePath(st, n);
    for (size_t i = 0; i < m.Markers.size(); ++i) {
        MapMarker& mk = m.Markers[i];
        const GroupMember& entry = group.Members[i + 1];
        // An entry X of 5000 at reference width 10000, in a window now 15000 wide, gives Left
        // 15000 * 5000 / 10000 = 7500.
        if (group.RefWidth != 0) mk.Left = m.InnerWidth * entry.X / double(group.RefWidth);
        if (group.RefHeight != 0) mk.Top = m.InnerHeight * entry.Y / double(group.RefHeight);
        Place(mk, Placement::Layout);
    }
    m.Changed();
}

void ArrangeMapMarkers(Station& st, int n, int mode) {
    MapModel& m = ModelOf(st, n);
    if (mode == 1) {
        if (m.Minimized) return;
        for (MapMarker& mk : m.Markers) Place(mk, Placement::Refresh);
        m.Changed();
        return;
    }
    if (mode != 3) return;
    // The group takes the window's size first, so the new places are stored in it.
    ConvertGroupToMapWindow(st, n);
    GroupRecord& group = st.groups[n];
    // Markers go on a diagonal, one square apart on map 1 and half a square on map 2. Marker 3 (i
    // = 2) lands at 640, 640 on map 1 and at 320, 320 on map 2.
    const double step = n == 1 ? MapMarker::Size : MapMarker::Size / 2;
    // Markers without a group entry are not moved, so no new place is left unstored.
    for (size_t i = 0; i < m.Markers.size() && int(i) < group.MemberCount; ++i) {
        MapMarker& mk = m.Markers[i];
        mk.Left = double(i) * step;
        mk.Top = double(i) * step;
        GroupMember& entry = group.Members[i + 1];
        entry.X = numbers::ToInt32(mk.Left).value_or(entry.X);
        entry.Y = numbers::ToInt32(mk.Top).value_or(entry.Y);
    }
    m.Changed();
}

bool PressMarker(Station& st, int n, int k, double x, double y, Qt::MouseButton button) {
    const MapMarker* mk = MarkerAt(st, n, k);
    if (!mk || !IsProbeSlot(mk->ProbeNumber)) return false;
    // Any button selects the probe and records the grab point. Only the left button starts a drag.
    st.displays.SelectedProbe = mk->ProbeNumber;
    st.displays.MarkerGrabX = x;
    st.displays.MarkerGrabY = y;
    if (button == Qt::LeftButton) st.displays.MarkerDragActive = true;
    if (button != Qt::RightButton) return false;
    // The right button also makes this map current for the "Data" menu's commands.
    st.groups.CurrentMap = n;
    return true;
}

void DragMarker(Station& st, int n, int k, double x, double y) {
    MapMarker* mk = MarkerAt(st, n, k);
    // A step needs a left press first and dragging switched on.
    if (!mk || !st.displays.MarkerDragActive || !st.displays.MarkerDragEnabled) return;
    // A grab at x 100 and a move to 160 shift the marker 60 twips right. The grab point stays,
    // since x and y are taken inside the marker, which moves along.
    mk->Left += x - st.displays.MarkerGrabX;
    mk->Top += y - st.displays.MarkerGrabY;
    Place(*mk, n == 1 ? Placement::DragMap1 : Placement::DragMap2);
    // The entry is updated on every step, not only at the release.
    StoreMarker(st, n, k);
    InfoWindowModel& info = st.displays.Info;
    if (info.Open) {
        // The whole twips stored for the marker, as the window shows them at its opening.
        info.Text2[0] = QString::number(numbers::RoundHalfEven(mk->Left), 'f', 0);
        info.Text2[1] = QString::number(numbers::RoundHalfEven(mk->Top), 'f', 0);
        info.Changed();
    }
    ModelOf(st, n).Changed();
    // Map 1 writes on release instead.
    if (n == 2) WriteGroups(st);
}

void ReleaseMarker(Station& st, int n, int k) {
    // Any release ends a drag, on either map.
    st.displays.MarkerDragActive = false;
    if (n != 1 || !MarkerAt(st, n, k)) return;
    // The write stores the group in the window's size; a marker never moved by it.
    WriteGroups(st);
}

bool PressNumber(Station& st, int n, int k, Qt::MouseButton button) {
    const MapMarker* mk = MarkerAt(st, n, k);
    if (!mk || !IsProbeSlot(mk->ProbeNumber)) return false;
    st.displays.SelectedProbe = mk->ProbeNumber;
    // Unlike a marker press, a press on the number box never starts a drag.
    if (button != Qt::RightButton) return false;
    st.groups.CurrentMap = n;
    return true;
}

QString NumberToolTip(const Station& st, int n, int k) {
    const MapModel& m = st.displays.Maps.at(size_t(n));
    // An unknown marker or a number outside the slots has no tool tip.
    if (k < 1 || k > int(m.Markers.size())) return {};
    const int p = m.Markers[size_t(k - 1)].ProbeNumber;
    if (!IsProbeSlot(p)) return {};
    const ProbeRecord& probe = st.probes[p];
    if (n == 2) return probe.Name;
    return probe.Name + QStringLiteral(" H=") + st.displays.BarGraph.Row(p).ValueText +
           QLatin1Char(' ') + probe.Unit;
}

void MoveOverPicture(Station& st, int n, double x, double y) {
    MapModel& m = ModelOf(st, n);
    const QString caption = st.groups[n].Name + QStringLiteral(" - situační mapa    X = ") +
                            numbers::NumberText(x) + QStringLiteral("  Y = ") +
                            numbers::NumberText(y);
    // A move that leaves the caption unchanged emits no changed().
    if (caption == m.Caption) return;
    m.Caption = caption;
    m.Changed();
}

void DoubleClickPicture(Station& st, int n) {
    // The information window is checked both as a loaded form and in its model.
    if (st.forms.IsFormLoaded(InfoForm) || st.displays.Info.Open || st.AccessLevel != 1) return;
    if (!st.prompt.Ask(Prompt::QuestionTitle(),
                       QStringLiteral("Přejete si přesunout sondy do základní polohy ?")))
        return;
    st.groups.CurrentMap = n;
    // The reset stores the new places into group n before the file is written.
    ArrangeMapMarkers(st, n, 3);
    WriteGroups(st);
}

QString PicturePath(const Station& st, int n) {
    QString name = st.groups[n].MapFile.trimmed();
    // Backslashes become slashes before the folder check, so "maps\a.bmp" and "maps/a.bmp" name
    // the same file.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!StationFolder::StaysInside(name)) return {};
    // cleanPath drops "." parts and doubled slashes before the name is resolved part by part.
    return FindPath(st.folder.Root(), QDir::cleanPath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts));
}

void ReportPictureProblem(Station& st, const QString& path) {
    // A path is reported only while it is not yet in ReportedPictures, so a picture failing at
    // every layout is said once.
    if (st.displays.ReportedPictures.contains(path)) return;
    st.displays.ReportedPictures.insert(path);
    st.status.SetPanelText(1, QStringLiteral("Obrázek mapy nelze načíst: ") +
                                  QDir::toNativeSeparators(path));
}

}  // namespace maps
