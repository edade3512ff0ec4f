#pragma once
#include "shell/UserTable.h"
#include <QByteArray>
#include <QString>

class StationFolder;

// The users a new station starts with and the master password. They are data, not code:
// the program ships them in USERS.DEFAULT (a resource), with Argon2id hashes in place of
// the passwords, and a station may put its own USERS.DEFAULT into its folder instead.
//
// The file is UTF-8 text; "#" starts a comment line. One line per default user and one for
// the master password, fields separated by "|":
//   user|<slot 1..3>|<name>|<code>|<level>|<Argon2id hash>
//   master|<Argon2id hash>
struct DefaultUsers {
    std::array<UserRecord, UserTable::UsedSlots + 1> Users{};  // slots 1..3, index 0 unused
    QString MasterPasswordHash;
};

// The resource path of the file shipped with the program.
inline constexpr const char* kShippedDefaultUsers = ":/data/USERS.DEFAULT";

// Parses the file's content; returns the reason when it is not complete and valid.
QString ParseDefaultUsers(const QByteArray& content, DefaultUsers& out);

// Reads the station folder's USERS.DEFAULT when there is one, else the shipped file.
// Returns the text for the warning banner, empty when all went well.
QString LoadDefaultUsers(const StationFolder& folder, DefaultUsers& out);
