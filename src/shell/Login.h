#pragma once
#include <functional>

class QString;
class Station;

// The login window's logic. The password alone chooses the user: the first of slots 1 to 3
// whose password it is gives that slot's number as the access level, the master password
// gives 1. Anything else leaves the station at level 3.
class Login {
public:
    // applyRights re-applies the main window's rights, so that the menus follow the level
    // at once and not only at the next tick.
    Login(Station& station, std::function<void()> applyRights);

    // "&Ok", or Enter in the password box. True when the password was right and the window
    // closes; false after the failure message, the window staying open.
    bool Submit(const QString& typed);
    // "&Zavřít", or Escape: whoever worked at the station is logged out.
    void Close();

    static const char* const FailureTitle;
    static const char* const FailureText;

private:
    Station& station_;
    std::function<void()> applyRights_;
};
