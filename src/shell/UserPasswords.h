#pragma once
#include "shell/UserTable.h"
#include <QString>
#include <optional>

// The login's password check: the typed text is compared, exactly and with letter case,
// with the password of slot 1, 2, 3 and then the master password. The first match gives
// the access level: the slot number, or 1 for the master password. nullopt when nothing
// matches (the login then leaves the station at level 3), and always for an empty text.
std::optional<int> CheckPassword(const UserTable& users, const QString& typed);

// Gives a user a new password, kept as a fresh hash. Returns false for an empty password
// (nobody could log in with it) and when it cannot be hashed; the old password then stays.
bool SetUserPassword(UserRecord& user, const QString& clear);
