#pragma once
#include <QString>
#include <array>
#include <cstdint>

// One user of the station. There are no user names to type: the password alone chooses
// the user, and the slot number is the access level it gives.
struct UserRecord {
    QString Name;
    // An Argon2id hash ("$argon2id$..."). A clear-text password read from an old file
    // stays here only until the table is saved again, which hashes it.
    QString Password;
    std::int16_t Code = 0;   // 100, 200, 300 for the default users; kept, used for nothing
    std::uint8_t Level = 0;  // 1 "Operátor", 2 "Údržba", 3 "Uživatel"; shown, not used for rights
    // Filled from PASSWORD.CFG or the default users. An empty slot never matches a login,
    // so a slot that could not be loaded does not open the station to an empty password.
    bool Present = false;
};

// The users of the station: slots 1 to 15, of which 1 to 3 are loaded, saved and compared
// at login; index 0 is unused so that slot numbers index the array directly.
struct UserTable {
    static constexpr int SlotCount = 15;
    static constexpr int UsedSlots = 3;

    std::array<UserRecord, SlotCount + 1> Slots{};
    // Argon2id hash of the master password, which logs in at level 1 whatever the users'
    // passwords are. It comes with the default users and is never stored in PASSWORD.CFG.
    QString MasterPasswordHash;

    UserRecord& operator[](int slot) { return Slots.at(slot); }
    const UserRecord& operator[](int slot) const { return Slots.at(slot); }
};
