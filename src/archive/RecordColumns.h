#pragma once
#include <QString>
#include <iterator>

// The columns of the record table S_zaznam as this station spells them. SQLite tells a
// table's column names apart without regard to the letter case of ASCII letters, so a file
// written elsewhere may spell them otherwise and still mean them: they are known by SQLite's
// rule and taken under the station's spelling.
namespace recordcolumns {

// Every column a station writes, in the order it creates them.
inline constexpr const char* Written[] = {"ID_Z", "Cas_Zaznam", "Pocet_Imp", "Cas_mereni", "T", "H", "Tint"};
// The columns every query reads; the others may be missing from files of earlier years.
inline constexpr const char* Read[] = {"Cas_Zaznam", "Pocet_Imp", "Cas_mereni"};

// The most bytes a record of these columns takes as SQLite stores it: every column a number of
// eight bytes at the most, its type in one byte of the record's header, and the header's length.
// An index key, one column and the record's number, takes less.
inline constexpr int MostRecordBytes = 1 + int(std::size(Written)) * (1 + 8);

// The station's spelling of the column `name` names by SQLite's rule; empty when it names none
// the station writes.
QString StationSpelling(const QString& name);

}  // namespace recordcolumns
