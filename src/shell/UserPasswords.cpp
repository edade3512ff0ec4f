#include "shell/UserPasswords.h"
#include "shell/PasswordHash.h"

std::optional<int> CheckPassword(const UserTable& users, const QString& typed) {
    // An empty box is nobody: an old file may hold a slot without a password, and pressing
    // Enter in an empty login box must not give that slot's rights.
    if (typed.isEmpty()) return std::nullopt;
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
    if (clear.isEmpty()) return false;
    const QString hash = passwordhash::Hash(clear);
    if (hash.isEmpty()) return false;
    user.Password = hash;
    return true;
}
