/*
 * Hashes the test passwords at libsodium's minimum Argon2id cost and builds the test USERS.DEFAULT
 * text from them.
 */
#include "support/TestUsers.h"
#include <gtest/gtest.h>
#include <sodium.h>

QByteArray CheapHash(const QString& clear) {
    const QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str returns 0 on success; a failure is recorded as a test failure.
    EXPECT_EQ(crypto_pwhash_str(out, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    return QByteArray(out);
}

const QByteArray& TestDefaults() {
    // Built on first use and kept for the process; each hash carries a random salt.
    static const QByteArray content = [] {
        QByteArray out = "# test defaults\n";
        out += "user|1|PRVNI|100|1|" + CheapHash(kFirst) + "\n";
        out += "user|2|DRUHÝ|200|2|" + CheapHash(kSecond) + "\n";
        out += "user|3|TŘETÍ|300|3|" + CheapHash(kThird) + "\n";
        out += "master|" + CheapHash(kMaster) + "\n";
        return out;
    }();
    return content;
}
