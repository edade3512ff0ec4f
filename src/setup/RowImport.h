#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class ProbeGrid;
class Station;

// Copying probe rows from another station's "DIDU.CFG" into the configuration grid, when an
// address is typed into a row whose "Zdroj / Port" reads "FILE:<folder>" (the other
// station's folder).
//
// An address d of 1..64 copies block d of the other file into the edited row, all but
// "Adresa" and "Zdroj / Port", and marks "Konfigurace" with " - FILE:K" and d in two
// digits. An address that reads as 0 in row 1 copies the other station's rows 2..64 into
// rows 2..64 with row 1's "Zdroj / Port" and the same marks.
namespace rowimport {

constexpr int ImportedBlocks = 64;

// The other station's folder named by a "FILE:<folder>" text; nullopt when it names none.
std::optional<QString> OtherStationFolder(const QString& connection);

// Puts the first 64 blocks (lines) of the other file into the grid as the address typed
// into row decides. Lines must hold 64 whole blocks.
void ApplyBlocks(ProbeGrid& grid, int row, const QString& typedAddress, const QStringList& lines);

// The whole import. Without an other station's file nothing is imported and that is no
// failure. The file is read whole before any cell changes, waited for at most the answer
// time-out while events run: a short or unreadable file, one above 1 MiB (left unread) or
// one whose folder does not answer changes nothing and the reason is returned; "" otherwise.
// The grid is held while the file is waited for (ProbeGrid::Hold), the status bar saying
// what it waits for; an import asked for while it is held is refused with the hold's reason,
// and one whose row no longer names the folder when the file is back is dropped with the
// reason, changing nothing.
QString ImportRows(Station& station, int row, const QString& typedAddress);

}  // namespace rowimport
