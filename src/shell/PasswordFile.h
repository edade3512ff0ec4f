#pragma once
#include "shell/UserTable.h"
#include <QByteArray>
#include <QString>

class Station;

// PASSWORD.CFG: the users of slots 1 to 3, back to back from the first byte, no header.
// Each record: name length (32-bit, little-endian), the name in code page 1250, password
// length (32-bit), the password, code (16-bit), level (8-bit). The password field holds an
// Argon2id hash; files of older stations hold it in clear text. Bytes after the third
// record are not read. The file is written readable and writable by its owner only.

// The three records of slots 1 to 3 as the file holds them.
QByteArray EncodePasswordFile(const UserTable& users);

// Reads the records of slots 1 to 3 into users, in order. A name or password whose length
// is 0 or less leaves that field as it was. A record that the bytes do not hold whole is
// not taken, nor are the ones after it. Returns the number of records read whole (0..3).
int DecodePasswordFile(QByteArrayView bytes, UserTable& users);

// Puts the default users into slots 1 to 3 (and takes the master password), then writes
// the file. Returns the text for the warning banner, empty when all went well.
QString WriteDefaultUsers(Station& station);

// Reads the file into slots 1 to 3 (writing the default users when it is missing) and
// takes the master password from the default users. A record the file does not hold whole
// is taken from the default users, and the banner text says so. Clear-text passwords of an
// old file are hashed and the file saved again at once.
QString LoadUsers(Station& station);

// Writes slots 1 to 3, hashing any clear-text password first. Returns the text for the
// warning banner, empty when all went well; nothing is written when a slot is empty or a
// password cannot be hashed.
QString SaveUsers(Station& station);
