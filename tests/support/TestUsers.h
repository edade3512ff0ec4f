#pragma once
#include "support/TempStation.h"
#include <QByteArray>
#include <QString>

// Test-only passwords: the station's own default passwords appear nowhere in the sources.
inline const QString kFirst = "alfa-1", kSecond = "Beta-2", kThird = "gama-3", kMaster = "hlavni-9";

// An Argon2id hash with the smallest cost, so that many checks stay quick.
QByteArray CheapHash(const QString& clear);

// A USERS.DEFAULT with hashes of the test passwords, made once: slots "PRVNI", "DRUHÝ",
// "TŘETÍ" at levels 1 to 3, codes 100 to 300.
const QByteArray& TestDefaults();

// A station whose folder holds the test USERS.DEFAULT.
struct StationWithTestDefaults : TempStation {
    StationWithTestDefaults() { WriteFile("USERS.DEFAULT", TestDefaults()); }
};
