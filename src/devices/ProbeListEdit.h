#pragma once
#include <QStringList>
#include <optional>

class Station;

// The two probe lists of the panel windows: every named probe ("07 : name") on the left,
// the panel's chosen probes on the right, and the buttons between them.
namespace probelist {

// One entry per probe slot 1..ProbeSlotCount with a name, in slot order.
QStringList NamedProbes(const Station& station);
// The connection text of every probe slot that has one, in slot order (repeats stay).
QStringList ConnectionTexts(const Station& station);

// Appends entry `index` of `from` (nothing when no entry is selected).
void AddOne(QStringList& list, const QStringList& from, int index);
// Removes entry `index`; returns the entry to select afterwards (0, or -1 for an empty list).
int RemoveOne(QStringList& list, int index);
// The lines of a panel file that name a channel: neither "?" nor empty.
QStringList ShownLines(const QStringList& lines);

// A box's address as the byte the panel files and requests need; nullopt outside 0..255.
std::optional<int> AddressOf(const QString& text);

}  // namespace probelist
