#pragma once
#include <QString>

// The columns of the record table S_zaznam as this station spells them. SQLite tells a
// table's column names apart without regard to the letter case of ASCII letters, so a file
// written elsewhere may spell them otherwise and still mean them: they are known by SQLite's
// rule and taken under the station's spelling.
namespace recordcolumns {

// Every column a station writes, in the order it creates them.
inline constexpr const char* Written[] = {"ID_Z", "Cas_Zaznam", "Pocet_Imp", "Cas_mereni", "T", "H", "Tint"};
// The columns every query reads; the others may be missing from files of earlier years.
inline constexpr const char* Read[] = {"Cas_Zaznam", "Pocet_Imp", "Cas_mereni"};

// The station's spelling of the column `name` names by SQLite's rule; empty when it names none
// the station writes.
QString StationSpelling(const QString& name);

}  // namespace recordcolumns
