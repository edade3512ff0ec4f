#pragma once
#include <QString>
#include <QStringList>

class Station;

// The user window's logic: the users of slots 1 to 3, their levels, and the saving of
// PASSWORD.CFG. Passwords are never shown: the window has only hashes, and shows "?".
class UserAccounts {
public:
    explicit UserAccounts(Station& station) : station_(station) {}

    // The names of slots 1 to 3, in order, for the list.
    QStringList Names() const;

    struct Choice {
        int slot = 0;     // 1..3; 0 when no user has the name
        int level = 0;    // 1 "Operátor", 2 "Údržba", 3 "Uživatel"; 0 for none
        QString passwordText;
        bool canChange = false;  // "&Změnit"
    };
    // The first of slots 1 to 3 with that name. A level outside 1 to 3 becomes 1 in the
    // table, so that the window shows and saves what it has.
    Choice Choose(const QString& name);

    // "&Ok": writes slots 1 to 3 into PASSWORD.CFG, owner-only, passwords hashed. Only at
    // level 1, the level whose menu offers the window; below it nothing is written. Returns
    // the reason when the file could not be written, empty otherwise.
    QString Save();

    static const char* const HiddenPassword;

private:
    bool MayChangePasswords() const;
    Station& station_;
};
