/*
 * Turns a typed password into the station's access level. Submit and Close both write the level
 * first and then call applyRights, so the menus follow the new level before any message is shown.
 */
#include "shell/Login.h"
#include "shell/Station.h"
#include "shell/UserPasswords.h"

const char* const Login::FailureTitle = "Přihlášení";
const char* const Login::FailureText = "Neplatné heslo, zadejte znovu !";

Login::Login(Station& station, std::function<void()> applyRights)
    : station_(station), applyRights_(std::move(applyRights)) {}

bool Login::Submit(const QString& typed) {
    const std::optional<int> level = CheckPassword(station_.users, typed);
    // A failed attempt takes the rights away before the message is read, not after it.
    station_.AccessLevel = level.value_or(3);
    if (applyRights_) applyRights_();
    // Only a failure shows a message; the caller closes the window when Submit returns true.
    if (!level)
        station_.prompt.Tell(Prompt::Icon::Exclamation, QString::fromUtf8(FailureTitle), QString::fromUtf8(FailureText));
    return level.has_value();
}

void Login::Close() {
    station_.AccessLevel = 3;
    if (applyRights_) applyRights_();
}
