/*
 * Keeps working copies of the station's two groups and of the names of probe slots 1..64. The
 * window edits these copies, and only Store writes them back. Each group's members are a separate
 * list of probe numbers, while the copied GroupRecord keeps the member table with its other
 * per-place data. Store merges the two, writing the numbers over the table's first places.
 */
#include "setup/GroupEditor.h"
#include "shell/Station.h"

namespace {
constexpr int SlotsWithNames = 64;
constexpr int Capacity = GroupRecord::MemberCapacity;
}  // namespace

GroupEditor::GroupEditor(const Station& station) {
    // Only slots with a non-empty name enter the pick list. allEntries_ and allSlots_ grow
    // together, so an index into the window's list maps to a slot through AllProbeSlot.
    const int named = std::min<int>(station.probes.ProbeSlotCount, SlotsWithNames);
    for (int p = 1; p <= named; ++p) {
        names_[size_t(p)] = station.probes[p].Name;
        if (names_[size_t(p)].isEmpty()) continue;
        allEntries_ << EntryText(p, true);
        allSlots_ << p;
    }
    for (int g = 1; g <= GroupCount; ++g) {
        groups_[size_t(g)] = station.groups[g];
        const GroupRecord& group = groups_[size_t(g)];
        // A stored count outside 0..capacity is clamped, and places whose probe number is 0 or
        // below are not taken as members.
        const int count = std::clamp<int>(group.MemberCount, 0, Capacity);
        for (int k = 1; k <= count; ++k)
            if (group.Members[size_t(k)].ProbeNumber > 0)
                members_[size_t(g)] << group.Members[size_t(k)].ProbeNumber;
    }
}

QString GroupEditor::EntryText(int slot, bool alignNumber) const {
    const QString name = slot >= 1 && slot <= SlotsWithNames ? names_[size_t(slot)] : QString();
    const QString number = QString::number(slot);
    return (alignNumber && slot < 10 ? QStringLiteral(" ") : QString()) + number +
           QStringLiteral(" : ") + name;
}

int GroupEditor::AllProbeSlot(int index) const {
    return index >= 0 && index < allSlots_.size() ? allSlots_[index] : 0;
}

QStringList GroupEditor::MemberEntries(int group) const {
    QStringList entries;
    for (int p : Members(group)) entries << EntryText(p, false);
    return entries;
}

bool GroupEditor::AddAll(int group) {
    bool all = true;
    // AddProbe is called before the &&, so adding goes on past a failure. Once the group is full,
    // each later call returns false.
    for (int i = 0; i < allSlots_.size(); ++i) all = AddProbe(group, i) && all;
    return all;
}

bool GroupEditor::AddProbe(int group, int allIndex) {
    const int slot = AllProbeSlot(allIndex);
    if (slot == 0) return true;
    QVector<int>& members = members_.at(size_t(group));
    if (members.size() >= Capacity) return false;
    members << slot;
    return true;
}

void GroupEditor::RemoveMember(int group, int index) {
    QVector<int>& members = members_.at(size_t(group));
    if (index < 0 || index >= members.size()) return;
    // The members after the removed one move up a place with their marker positions.
    auto& table = Group(group).Members;
    // Member k sits at table place k + 1. With three members, removing index 0 copies places 2, 3
    // and 4 down to places 1, 2 and 3.
    const int last = std::min<int>(int(members.size()) + 1, Capacity);
    for (int place = index + 2; place <= last; ++place) table[size_t(place - 1)] = table[size_t(place)];
    members.remove(index);
}

void GroupEditor::RemoveAll(int group) { members_.at(size_t(group)).clear(); }

QString GroupEditor::Store(Station& station) const {
    const GroupTable before = station.groups;
    for (int g = 1; g <= GroupCount; ++g) {
        GroupRecord& target = station.groups[g];
        const GroupRecord& edited = groups_[size_t(g)];
        const QVector<int>& members = Members(g);
        target.Name = edited.Name;
        target.MapFile = edited.MapFile;
        target.Members = edited.Members;
        target.MemberCount = qint16(members.size());
        for (int j = 0; j < members.size(); ++j)
            target.Members[size_t(j + 1)].ProbeNumber = qint16(members[j]);
    }
    // When this call reports an error, the whole table is restored from the copy taken before, so
    // no group changes.
    const QString error = LoadSaveGroups(station, 1);
    if (!error.isEmpty()) {
        station.groups = before;
        return error;
    }
    return LoadSaveGroups(station, 0);
}
