/*
 * Keeps a fixed table of twelve command names, each with an allowed flag for access levels 1, 2
 * and 3. It answers two questions from it: the state of every item for one level with the menu
 * lock applied, and whether one name is allowed. The menulock part turns a lock code into an
 * enabled state and lists the names the lock disables.
 */
#include "shell/AccessRights.h"
#include <array>

namespace {
struct Rule {
    const char* name;
    std::array<bool, 3> byLevel;  // levels 1, 2, 3
};

const std::array<Rule, 12>& Rules() {
    static const std::array<Rule, 12> rules{{
        {"m111", {true, true, false}},
        {"m112", {true, true, false}},
        {"m113", {true, false, false}},
        {"m115", {true, true, true}},
        {"m117", {true, false, false}},
        {"m118", {true, true, false}},
        {"pri", {true, false, false}},
        {"m21d", {true, true, false}},
        {"m22d", {true, false, false}},
        {"m23d", {true, true, true}},
        {"Toolbar1_setup", {true, true, false}},
        {"Toolbar1_arch", {true, true, false}},
    }};
    return rules;
}
}  // namespace

namespace accessrights {

std::vector<ItemState> ItemsFor(int accessLevel, bool menusLocked) {
    std::vector<ItemState> items;
    if (accessLevel < 1 || accessLevel > 3) return items;
    // The match is exact, so lock names missing from the table (such as "Toolbar1" or "arch") have
    // no effect here.
    const QStringList locked = menusLocked ? menulock::Targets() : QStringList();
    for (const Rule& r : Rules()) {
        const QString name = QString::fromLatin1(r.name);
        // For example, level 2 gives "m113" false and "m112" true, unless "m112" is locked.
        items.push_back({name, r.byLevel[size_t(accessLevel - 1)] && !locked.contains(name)});
    }
    return items;
}

bool Allows(int accessLevel, const QString& name) {
    for (const Rule& r : Rules()) {
        if (name != QLatin1String(r.name)) continue;
        // A level outside 1..3 is never given by a login; it gets the fewest rights.
        const int level = accessLevel >= 1 && accessLevel <= 3 ? accessLevel : 3;
        return r.byLevel[size_t(level - 1)];
    }
    // A name missing from the table is allowed at any level.
    return true;
}

QString ToolbarButtonName(const QString& key) { return QStringLiteral("Toolbar1_") + key; }

}  // namespace accessrights

namespace menulock {

std::optional<bool> EnabledStateFor(int lock) {
    // Only -1 and 0 change anything, so a caller can skip the update on nullopt.
    if (lock == -1) return false;
    if (lock == 0) return true;
    return std::nullopt;
}

QStringList Targets() {
    return {QStringLiteral("Toolbar1"), QStringLiteral("m110"), QStringLiteral("m111"),
            QStringLiteral("m112"),     QStringLiteral("m113"), QStringLiteral("m118"),
            QStringLiteral("m117"),     QStringLiteral("arch"), QStringLiteral("makt"),
            QStringLiteral("pri")};
}

}  // namespace menulock
