#pragma once
#include <QString>
#include <array>
#include <cstdint>

class Station;

// One probe on a situation map.
struct GroupMember {
    std::int16_t ProbeNumber = 0;  // slot 1..64
    std::int32_t X = 0;            // marker position in the group's reference scale
    std::int32_t Y = 0;
    std::int16_t Ordinal = 0;      // the entry's own position, set on every read and write
};

// A probe group: the probes of one situation map with their marker positions.
struct GroupRecord {
    static constexpr int MemberCapacity = 64;
    QString Name;
    QString MapFile;  // map picture, relative to the station folder
    std::int16_t MemberCount = 0;
    std::array<GroupMember, MemberCapacity + 1> Members{};  // 1..64, index 0 unused
    std::int32_t RefWidth = 0;   // inner size of the map window when the file was written
    std::int32_t RefHeight = 0;
};

// The two groups (group 1: map 1 and the site display, group 2: map 2) and the state of
// their menu entries "Skupiny sond" sku(1) and sku(2), which the main window shows.
struct GroupTable {
    std::array<GroupRecord, 3> Groups{};  // 1..2, index 0 unused
    std::array<QString, 3> MenuCaption{};
    std::array<bool, 3> MenuEnabled{};
    int CurrentMap = 0;  // the map of the last marker click; start-up sets 2, then 1

    GroupRecord& operator[](int g) { return Groups.at(g); }
    const GroupRecord& operator[](int g) const { return Groups.at(g); }
};

// "DIDU.SKU", found whatever its letter case. Mode 0 reads both groups (a missing file is
// created empty) and, after each group read whole, sets its menu entry: the group number, a
// blank and the name, enabled when the group has members. Mode 1 replaces the file in one
// step; each group's reference size is its map window's inner size (the window is created
// when not open), its positions converted to that size first so that no marker moves; a
// minimised map, or no map windows at all, keeps the size held. Other modes do nothing. A read that fails (a line missing, a number out of its range, a
// member count above 64) ends there: what was read stays. Returns the reason, "" when the
// file was read or written whole (or created empty).
QString LoadSaveGroups(Station& station, int mode);

// Converts the group's positions to a new reference size (X x width / RefWidth, halves to
// even; a held size of 0 means the positions are in that size already) and takes it.
void ConvertGroupToReference(GroupRecord& group, std::int32_t width, std::int32_t height);

// The same, to the present inner size of map g's window when it is open and not minimised.
void ConvertGroupToMapWindow(Station& station, int g);
