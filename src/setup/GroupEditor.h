#pragma once
#include "displays/Groups.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class Station;

// The groups editor's work: a copy of the two probe groups that the window edits, so that
// closing without "&Ok" leaves the station's groups as they were. Member lists keep probe
// numbers; marker positions stay with their places in the member table, and removing a
// member moves the ones after it up with their positions.
class GroupEditor {
public:
    static constexpr int GroupCount = 2;

    explicit GroupEditor(const Station& station);

    // "Seznam sond": every slot with a name, " 5 : Name" (a blank before numbers below 10).
    const QStringList& AllProbeEntries() const { return allEntries_; }
    int AllProbeSlot(int index) const;
    // "Vybrané sondy" of group g: "5 : Name"; a slot without a record (above 64) as "70 : ".
    QStringList MemberEntries(int group) const;
    int MemberCount(int group) const { return int(Members(group).size()); }

    QString Name(int group) const { return Group(group).Name; }
    QString MapFile(int group) const { return Group(group).MapFile; }
    void SetName(int group, const QString& name) { Group(group).Name = name; }
    void SetMapFile(int group, const QString& file) { Group(group).MapFile = file; }

    // The picture buttons. A group takes at most 64 members: adding stops there (false when
    // something was left out).
    bool AddAll(int group);
    bool AddProbe(int group, int allIndex);  // allIndex < 0: nothing selected, nothing added
    void RemoveMember(int group, int index);
    void RemoveAll(int group);

    // "&Ok": both groups into the station's table, "DIDU.SKU" written and read back. When the
    // file cannot be written the station's groups stay as they were and the reason is
    // returned ("" on success); the editor keeps its edits.
    QString Store(Station& station) const;

    const GroupRecord& Group(int group) const { return groups_.at(size_t(group)); }

private:
    GroupRecord& Group(int group) { return groups_.at(size_t(group)); }
    const QVector<int>& Members(int group) const { return members_.at(size_t(group)); }
    QString EntryText(int slot, bool alignNumber) const;

    std::array<QString, 65> names_{};  // probe names by slot 1..64
    QStringList allEntries_;
    QVector<int> allSlots_;
    std::array<GroupRecord, GroupCount + 1> groups_{};
    std::array<QVector<int>, GroupCount + 1> members_{};
};
