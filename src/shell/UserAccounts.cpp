/*
 * Backs the user window with the station's user table: Choose finds a user by name and fixes its
 * level, and Save writes the file only at access level 1.
 */
#include "shell/UserAccounts.h"
#include "shell/PasswordFile.h"
#include "shell/Station.h"

const char* const UserAccounts::HiddenPassword = "?";

QStringList UserAccounts::Names() const {
    QStringList names;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) names << station_.users[slot].Name;
    return names;
}

bool UserAccounts::MayChangePasswords() const { return station_.AccessLevel == 1; }

UserAccounts::Choice UserAccounts::Choose(const QString& name) {
    Choice choice;
    choice.passwordText = QString::fromLatin1(HiddenPassword);
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        UserRecord& user = station_.users[slot];
        if (user.Name != name) continue;
        // Repairing the level in the table keeps what the window shows equal to what Save writes.
        if (user.Level < 1 || user.Level > 3) user.Level = 1;
        choice.slot = slot;
        choice.level = user.Level;
        choice.canChange = MayChangePasswords();
        break;
    }
    return choice;
}

QString UserAccounts::Save() {
    // Below level 1 nothing is written, and the empty result reads as success.
    if (!MayChangePasswords()) return {};
    return SaveUsers(station_);
}
