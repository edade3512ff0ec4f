/*
 * Checks the menu rights table that accessrights gives for the three user levels, the menu lock
 * from menulock that is laid over it, and FormRegistry's record of which forms are loaded.
 * ItemsFor lists every item with its enabled state for a level, optionally with the lock applied,
 * and Allows answers for one name. The tests require the two to agree.
 */
#include "shell/AccessRights.h"
#include "shell/FormRegistry.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace {

// Turns ItemsFor's list into a map from name to enabled state, so a name listed twice would keep
// only its last entry.
std::map<QString, bool> AsMap(int level) {
    std::map<QString, bool> m;
    for (const auto& item : accessrights::ItemsFor(level)) m[item.name] = item.enabled;
    return m;
}

TEST(AccessRights, TableOfTheThreeLevels) {
    // item: enabled at level 1, 2, 3
    const std::map<QString, std::array<bool, 3>> expected{
        {"m111", {true, true, false}},  {"m112", {true, true, false}},
        {"m113", {true, false, false}}, {"m115", {true, true, true}},
        {"m117", {true, false, false}}, {"m118", {true, true, false}},
        {"pri", {true, false, false}},  {"m21d", {true, true, false}},
        {"m22d", {true, false, false}}, {"m23d", {true, true, true}},
        {"Toolbar1_setup", {true, true, false}}, {"Toolbar1_arch", {true, true, false}},
    };
    // Each level must list exactly the twelve expected items, and each item's state must match
    // both in the list and through Allows.
    for (int level = 1; level <= 3; ++level) {
        const auto got = AsMap(level);
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [name, byLevel] : expected) {
            EXPECT_EQ(got.at(name), byLevel[level - 1]) << name.toStdString() << " " << level;
            EXPECT_EQ(accessrights::Allows(level, name), byLevel[level - 1]);
        }
    }
    // Levels outside 1 to 3 get an empty list, although Allows still answers for such levels.
    EXPECT_TRUE(AsMap(0).empty());
    EXPECT_TRUE(AsMap(4).empty());
    EXPECT_FALSE(accessrights::Allows(7, "m113"));   // an odd level gets the fewest rights
    EXPECT_TRUE(accessrights::Allows(3, "m110"));    // "Log In" is never barred
}

TEST(MenuLock, LocksOnMinusOneUnlocksOnZeroIgnoresTheRest) {
    // EnabledStateFor maps -1 to off and 0 to on; any other value gives no state at all.
    EXPECT_EQ(menulock::EnabledStateFor(-1), false);
    EXPECT_EQ(menulock::EnabledStateFor(0), true);
    EXPECT_FALSE(menulock::EnabledStateFor(1).has_value());
    EXPECT_EQ(menulock::Targets().first(), "Toolbar1");
    EXPECT_FALSE(menulock::Targets().contains("m115"));
}

// With the lock applied, an item is on only if it is not a lock target and its level allows it.
TEST(MenuLock, ALockedItemStaysOffWhateverTheLevelAllows) {
    for (int level = 1; level <= 3; ++level)
        for (const auto& item : accessrights::ItemsFor(level, true)) {
            const bool lockable = menulock::Targets().contains(item.name);
            EXPECT_EQ(item.enabled, !lockable && accessrights::Allows(level, item.name))
                << item.name.toStdString() << " " << level;
        }
    // What the lock does not cover keeps its right: the exit and the probe pop-up items.
    const auto items = accessrights::ItemsFor(1, true);
    for (const char* free : {"m115", "m21d", "m22d", "m23d"})
        EXPECT_TRUE(std::find_if(items.begin(), items.end(), [&](const auto& i) {
                        return i.name == QLatin1String(free) && i.enabled;
                    }) != items.end()) << free;
}

// Loaded and Unloaded are counted: after two loads the form stays loaded through one unload and is
// gone after the second. Names must match exactly, including case.
TEST(FormRegistry, NamesAreExactAndCaseSensitive) {
    FormRegistry forms;
    forms.Loaded("frm_SETUP");
    EXPECT_TRUE(forms.IsFormLoaded("frm_SETUP"));
    EXPECT_FALSE(forms.IsFormLoaded("frm_setup"));
    EXPECT_FALSE(forms.IsFormLoaded("frm_DOLN"));
    forms.Loaded("frm_SETUP");
    forms.Unloaded("frm_SETUP");
    EXPECT_TRUE(forms.IsFormLoaded("frm_SETUP"));
    forms.Unloaded("frm_SETUP");
    EXPECT_FALSE(forms.IsFormLoaded("frm_SETUP"));
}

}  // namespace
