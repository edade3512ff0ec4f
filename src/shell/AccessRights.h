#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Which commands of the main window each access level may use (1 all, 2 fewer, 3 fewest).
// The main window applies the table every second; every command checks it again when it
// runs, so a shortcut or a stale menu state cannot get round it.
namespace accessrights {

struct ItemState {
    QString name;  // object name of the menu item, or "Toolbar1_" + key of a toolbar button
    bool enabled;
};

// The items the rights decide and their state at this level; empty for any other level.
// While the menus are locked (the setup window is open) the locked items stay disabled
// whatever the level allows.
std::vector<ItemState> ItemsFor(int accessLevel, bool menusLocked = false);

// Whether the level may use the item; items the rights do not decide are always allowed.
bool Allows(int accessLevel, const QString& name);

// Object name of a toolbar button by its key ("setup", "kom", "arch", ...).
QString ToolbarButtonName(const QString& key);

}  // namespace accessrights

// The lock of the main menus while the setup window is open.
namespace menulock {
// -1 locks (false = disabled), 0 unlocks (true); any other value changes nothing.
std::optional<bool> EnabledStateFor(int lock);
// What is locked, in the order it is set: the toolbar as a whole, then the menu items.
QStringList Targets();
}  // namespace menulock
