#pragma once
#include <QStringList>

// An item of the main window's menu bar, reached by keys as an operator without a mouse
// reaches it: Alt+S opens "&Systém", Right moves to the next menu, Down to the next item that
// can be chosen (separators, hidden and disabled items are passed over), Right into a submenu.
struct MenuPlace {
    int menu = 0;      // 0 "&Systém", 1 "&Příkazy", 2 "Archiv záznamů", 3 "Zobrazení dat", 4 "?"
    int item = 0;      // among the items that can be chosen now
    int subItem = -1;  // in the item's submenu, or none

    QStringList Keys() const {
        QStringList keys{QStringLiteral("alt+s")};
        for (int i = 0; i < menu; ++i) keys << QStringLiteral("Right");
        for (int i = 0; i < item; ++i) keys << QStringLiteral("Down");
        if (subItem >= 0) {
            keys << QStringLiteral("Right");
            for (int i = 0; i < subItem; ++i) keys << QStringLiteral("Down");
        }
        return keys << QStringLiteral("Return");
    }
};
