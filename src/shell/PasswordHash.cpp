#include "shell/PasswordHash.h"
#include <sodium.h>

namespace passwordhash {
namespace {

bool SodiumReady() { return sodium_init() >= 0; }

// A failed login verifies four hashes (three users and the master password) before the
// operator sees the message: 32 MiB and two passes keep that well under half a second on
// two cores, and stay above the usual floor for Argon2id (19 MiB, two passes). A stored
// hash carries its own limits, so changing these affects only hashes made from now on.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 32u * 1024u * 1024u;

// Compares two texts without leaking where they differ or how long they are: both are
// reduced to digests of one length, which are compared in constant time.
bool EqualsConstantTime(const QByteArray& a, const QByteArray& b) {
    unsigned char da[crypto_generichash_BYTES], db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.constData()),
                       static_cast<unsigned long long>(a.size()), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.constData()),
                       static_cast<unsigned long long>(b.size()), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

}  // namespace

QString Hash(const QString& clear) {
    if (!SodiumReady()) return {};
    QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(),
                                     static_cast<unsigned long long>(bytes.size()),
                                     kOpsLimit, kMemLimit);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0) return {};
    return QString::fromLatin1(out);
}

bool IsHash(const QString& stored) {
    // "$argon2id$v=19$m=32768,t=2,p=1$<salt>$<hash>": far longer than a typed password.
    return stored.startsWith(QLatin1String("$argon2id$v=")) && stored.count(u'$') == 5 &&
           stored.size() > 40 && stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES);
}

bool Matches(const QString& stored, const QString& typed) {
    if (!SodiumReady()) return false;
    QByteArray bytes = typed.toUtf8();
    bool ok;
    if (IsHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        ok = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                      static_cast<unsigned long long>(bytes.size())) == 0;
    } else {
        ok = EqualsConstantTime(stored.toUtf8(), bytes);
    }
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return ok;
}

}  // namespace passwordhash
