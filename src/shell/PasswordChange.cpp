/*
 * Checks a new password typed twice and stores it through SetUserPassword in the first slot whose
 * name matches the user. Every refusal shows a warning and returns false.
 */
#include "shell/PasswordChange.h"
#include "shell/Station.h"
#include "shell/UserPasswords.h"

const char* const PasswordChange::Mismatch = "Hesla se neshodují !";
const char* const PasswordChange::Empty = "Heslo nesmí být prázdné !";

bool PasswordChange::Refuse(const char* text) {
    station_.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(), QString::fromUtf8(text));
    return false;
}

bool PasswordChange::Apply(const QString& typed, const QString& repeated) {
    // The empty check comes first, so two empty texts give the empty warning, not a mismatch.
    if (typed.isEmpty()) return Refuse(Empty);
    if (typed != repeated) return Refuse(Mismatch);
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        UserRecord& user = station_.users[slot];
        if (user.Name != userName_) continue;
        if (!SetUserPassword(user, typed))
            return Refuse("Heslo nelze zabezpečit, zůstává původní.");
        return true;
    }
    // When no slot carries the user's name, nothing is changed and true is still returned.
    return true;
}
