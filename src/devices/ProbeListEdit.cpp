/*
 * Builds and edits the probe lists of the panel windows, and reads an address box into a number
 * that fits a byte.
 */
#include "devices/ProbeListEdit.h"
#include "common/Numbers.h"
#include "shell/Station.h"

namespace probelist {

QStringList NamedProbes(const Station& station) {
    QStringList entries;
    for (int slot = 1; slot <= station.probes.ProbeSlotCount; ++slot)
        if (!station.probes[slot].Name.isEmpty())
            entries << QStringLiteral("%1 : %2").arg(slot, 2, 10, QLatin1Char('0')).arg(station.probes[slot].Name);
    return entries;
}

QStringList ConnectionTexts(const Station& station) {
    QStringList items;
    for (int slot = 1; slot <= station.probes.ProbeSlotCount; ++slot)
        if (!station.probes[slot].Connection.isEmpty()) items << station.probes[slot].Connection;
    return items;
}

void AddOne(QStringList& list, const QStringList& from, int index) {
    if (index >= 0 && index < from.size()) list << from[index];
}

int RemoveOne(QStringList& list, int index) {
    if (index >= 0 && index < list.size()) list.removeAt(index);
    // An index out of range removes nothing; any non-empty list selects entry 0 afterwards.
    return list.isEmpty() ? -1 : 0;
}

QStringList ShownLines(const QStringList& lines) {
    QStringList shown;
    for (const QString& line : lines)
        if (!line.isEmpty() && line != QLatin1String("?")) shown << line;
    return shown;
}

std::optional<int> AddressOf(const QString& text) {
    // Rounding comes first, with halves to even: "254.5" gives 254, while "255.5" gives 256 and is
    // refused.
    const double value = numbers::RoundHalfEven(numbers::LeadingNumber(text));
    if (value < 0 || value > 255) return std::nullopt;
    return int(value);
}

}  // namespace probelist
