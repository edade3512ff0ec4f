#pragma once
#include <QString>
#include <optional>

class ProbeGrid;
class Station;

// The rules of editing the configuration grid in place: which editor a cell gets, who may
// open it, and what Enter in the text editor makes of the typed text. The window only lays
// the editor over the cell and forwards the keys.
namespace gridediting {

enum class Editor { None, Text, TypeList, ActiveList, NotificationList };

// Shown (title "Nastavení") when the access level does not allow the cell.
QString RefusalText();
QString RefusalTitle();

// The editor of a column (None for column 0 and outside the grid).
Editor EditorOf(int column);

// A row whose probe another station serves: its "Zdroj / Port" holds "FILE".
bool ServedByOtherStation(const ProbeGrid& grid, int row);

// Whether AccessLevel may change the cell. Row 0 (captions) and column 0 (slot numbers)
// never; cells outside the grid never.
bool MayEdit(const ProbeGrid& grid, int accessLevel, int row, int column);

// The item a list editor shows when it opens on cellText; for the type list, previous
// when the text is not in the list.
QString ListChoice(Editor editor, const QString& cellText, const QString& previous);

// The record periods ("Čas1 [s]", "Čas2 [s]"): the whole number nearest the text (a half
// to even), lowered to a multiple of 3 and raised to at least 9. 14 gives 12, 301 gives
// 300, 5 gives 9. nullopt for a number beyond the 16-bit range.
std::optional<QString> PeriodText(const QString& typed);

// Why a cell of the column cannot take text: "DIDU.CFG" could not store it (code page
// 1250), and the cell would come back from the next load with "?" in its place. A served
// probe's connection names its folder ("FILE:" and the folder), and is refused in the words
// the shared-folder window uses for a folder. "" when the text can be stored; only the first
// line counts, as a cell keeps no more.
QString StorageRefusal(int column, const QString& text);

// Enter in a list editor on (row, column): the cell takes the item chosen. Returns "" when
// it was taken, else why not: the grid is held by a row import.
QString TakeListChoice(ProbeGrid& grid, int row, int column, const QString& item);

// Enter in the text editor on (row, column): the period rule, a text that cannot be stored
// refused, the row import for an address typed into a row whose "Zdroj / Port" begins with
// "FILE", then the cell takes the text. Returns "" when the edit was taken, else why not
// (the editor stays open and the cell keeps its text); nothing is taken while a row import
// holds the grid.
QString TakeTextEdit(Station& station, int row, int column, const QString& typed);

}  // namespace gridediting
