#pragma once
#include <QString>

// Passwords are kept as salted Argon2id hashes (libsodium crypto_pwhash_str), so neither
// the file nor memory holds a password that can be read back.
namespace passwordhash {

// A new hash with a fresh salt; empty when hashing failed (out of memory).
QString Hash(const QString& clear);

// True when stored is an Argon2id hash rather than a clear-text password of an old file.
bool IsHash(const QString& stored);

// Whether typed is the password kept in stored: a hash is verified, a clear-text password
// of an old file is compared in constant time. Case-sensitive, exact.
bool Matches(const QString& stored, const QString& typed);

}  // namespace passwordhash
