#include "shell/UserPasswords.h"
#include "shell/PasswordHash.h"

std::optional<int> CheckPassword(const UserTable& users, const QString& typed) {
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        const UserRecord& user = users[slot];
        if (user.Present && passwordhash::Matches(user.Password, typed)) return slot;
    }
    // The master password is only ever a hash: an empty or missing one matches nothing.
    if (passwordhash::IsHash(users.MasterPasswordHash) &&
        passwordhash::Matches(users.MasterPasswordHash, typed))
        return 1;
    return std::nullopt;
}

bool SetUserPassword(UserRecord& user, const QString& clear) {
    const QString hash = passwordhash::Hash(clear);
    if (hash.isEmpty()) return false;
    user.Password = hash;
    return true;
}
