/*
 * Reads a panel line's probe slot from its first two characters: "07 : name" gives 7.
 */
#include "devices/PanelRecord.h"

int PanelLineSlot(const QString& line) {
    const QString head = line.left(2).trimmed();
    int slot = 0;
    for (QChar c : head) {
        if (!c.isDigit() || c.unicode() > '9') break;
        slot = slot * 10 + (c.unicode() - '0');
    }
    return slot;
}
