#pragma once
#include <QPoint>
#include <QStringList>

// An item of the main window's menus, reached by keys as an operator without a mouse
// reaches it: Alt+S opens "&Systém", Right moves to the next menu, Down to the next item that
// can be chosen (separators, hidden and disabled items are passed over), Right into a
// submenu. The "Data" pop-up menu is opened with a right click on a probe first.
struct MenuPlace {
    int menu = 0;      // 0 "&Systém", 1 "&Příkazy", 2 "Archiv záznamů", 3 "Zobrazení dat", 4 "?"; -1 a pop-up
    int item = 0;      // among the items that can be chosen now
    int subItem = -1;  // in the item's submenu, or none
    QPoint popUpAt;    // a pop-up's right click, counted from the main window's top left corner
    const char* name = nullptr;  // the item's objectName, which the window driver reports

    bool PopUp() const { return menu < 0; }
    QStringList Keys() const {
        // A pop-up opened by the mouse has no item chosen yet: the first Down chooses the first.
        QStringList keys;
        if (PopUp()) keys << QStringLiteral("Down");
        else keys << QStringLiteral("alt+s");
        for (int i = 0; i < menu; ++i) keys << QStringLiteral("Right");
        for (int i = 0; i < item; ++i) keys << QStringLiteral("Down");
        if (subItem >= 0) {
            keys << QStringLiteral("Right");
            for (int i = 0; i < subItem; ++i) keys << QStringLiteral("Down");
        }
        return keys << QStringLiteral("Return");
    }
};

// The items where they are at access level 1 ("Log In" with the first test user), where
// every item can be chosen; the "&Příkazy" items other than the first only while "Datový
// cyklus OFF" is ticked.
namespace menu {
inline constexpr MenuPlace LogIn{0, 0, -1, {}, "m110"}, NetworkSetup{0, 1, -1, {}, "m111"},
    Groups{0, 2, -1, {}, "m118"}, Communication{0, 3, -1, {}, "m112"}, UserAndPassword{0, 4, -1, {}, "m113"},
    SharedFolder{0, 5, -1, {}, "m117"}, Exit{0, 6, -1, {}, "m115"};
inline constexpr MenuPlace CycleOff{1, 0, -1, {}, "m2(0)"}, NetScan{1, 1, -1, {}, "m2(1)"},
    BusScan{1, 2, -1, {}, "m2(2)"}, Vask{1, 3, -1, {}, "m2(3)"}, Qn2000{1, 4, -1, {}, "m2(4)"},
    Kob2{1, 5, -1, {}, "m2(6)"}, Byl02{1, 6, -1, {}, "m2(8)"}, Ventrik{1, 7, -1, {}, "m2(9)"},
    Teza10{1, 8, -1, {}, "m2(10)"}, QnOj1{1, 9, -1, {}, "m2(11)"};
inline constexpr MenuPlace ArchiveQuery{2, 0, -1, {}, "march"};
inline constexpr MenuPlace BarGraph{3, 0, -1, {}, "mdata"}, Trend{3, 1, -1, {}, "mdatag"},
    Map1{3, 2, 0, {}, "sku(1)"}, Map2{3, 2, 1, {}, "sku(2)"}, SiteDisplay{3, 3, -1, {}, "mDOLN"},
    SideBySide{3, 4, -1, {}, "musp"}, OneAboveAnother{3, 5, -1, {}, "musp1"};
inline constexpr MenuPlace Help{4, 0, -1, {}, "m61"}, About{4, 1, -1, {}, "m63"};
// "Data" over probe 1's value in the bar graph, where the start-up puts it in the main
// window maximised on the test display's screen.
inline constexpr QPoint ProbeOneValue{423, 128};
inline constexpr MenuPlace ProbeOneState{-1, 0, -1, ProbeOneValue, "m21d"},
    ProbeOneService{-1, 1, -1, ProbeOneValue, "m22d"}, ProbeOneArchive{-1, 2, -1, ProbeOneValue, "m23d"};
}  // namespace menu
