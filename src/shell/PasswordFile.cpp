/*
 * Reads and writes PASSWORD.CFG for the three user slots of the station's user table. RecordReader
 * walks the bytes with a bounds check on every read. ReadRecord builds one slot from those bytes,
 * and DecodePasswordFile stops at the first record that is not whole; EncodePasswordFile writes
 * the same layout. LoadUsers fills the slots the file cannot give from the default users and
 * rewrites the file when it finds a clear-text password. SaveUsers hashes clear-text passwords
 * before the atomic write.
 */
#include "shell/PasswordFile.h"
#include "common/AtomicFile.h"
#include "common/Cp1250.h"
#include "common/LineFile.h"
#include "shell/DefaultUsers.h"
#include "shell/PasswordHash.h"
#include "shell/Station.h"
#include <QFileInfo>
#include <QtEndian>
#include <optional>

namespace {

QString PasswordFilePath(const Station& station) {
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::Passwords);
}

// Each text is a 4-byte little-endian byte count followed by its bytes. An empty text is written
// as length 0 with no bytes, which the decoder reads back as leaving the field as it was.
void AppendText(QByteArray& out, const QString& text) {
    const QByteArray bytes = cp1250::Encode(text);
    char length[4];
    qToLittleEndian<qint32>(static_cast<qint32>(bytes.size()), length);
    out.append(length, 4);
    out.append(bytes);
}

// Walks the file's bytes; every read checks that the bytes are there.
class RecordReader {
public:
    explicit RecordReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::optional<qint32> Int32() { return Fixed<qint32>(); }
    std::optional<qint16> Int16() { return Fixed<qint16>(); }
    std::optional<quint8> Byte() { return Fixed<quint8>(); }

    std::optional<QString> Text(qint32 length) {
        // The length is checked against the bytes left after pos_. ReadRecord calls this only with
        // lengths above 0.
        if (length > bytes_.size() - pos_) return std::nullopt;
        const QString text = cp1250::Decode(bytes_.sliced(pos_, length));
        pos_ += length;
        return text;
    }

private:
    template <class T>
    std::optional<T> Fixed() {
        if (static_cast<qsizetype>(sizeof(T)) > bytes_.size() - pos_) return std::nullopt;
        const T value = qFromLittleEndian<T>(bytes_.data() + pos_);
        pos_ += sizeof(T);
        return value;
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// One record, taken only when it is whole.
std::optional<UserRecord> ReadRecord(RecordReader& in, UserRecord record) {
    // The record starts as the slot's current content, so a field whose length is 0 or less keeps
    // its old value. On failure the caller assigns nothing, so the slot stays untouched.
    const auto nameLength = in.Int32();
    if (!nameLength) return std::nullopt;
    if (*nameLength > 0) {
        const auto name = in.Text(*nameLength);
        if (!name) return std::nullopt;
        record.Name = *name;
    }
    const auto passwordLength = in.Int32();
    if (!passwordLength) return std::nullopt;
    if (*passwordLength > 0) {
        const auto password = in.Text(*passwordLength);
        if (!password) return std::nullopt;
        record.Password = *password;
    }
    const auto code = in.Int16();
    const auto level = in.Byte();
    if (!code || !level) return std::nullopt;
    record.Code = *code;
    record.Level = *level;
    // Present marks the slot as filled; SaveUsers refuses to write while any slot lacks it.
    record.Present = true;
    return record;
}

QString Banner(const QString& reason) {
    return QStringLiteral("Soubor %1: %2").arg(StationFolder::Passwords, reason);
}

}  // namespace

QByteArray EncodePasswordFile(const UserTable& users) {
    QByteArray out;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        const UserRecord& user = users[slot];
        AppendText(out, user.Name);
        AppendText(out, user.Password);
        char code[2];
        qToLittleEndian<qint16>(user.Code, code);
        out.append(code, 2);
        out.append(static_cast<char>(user.Level));
    }
    return out;
}

int DecodePasswordFile(QByteArrayView bytes, UserTable& users) {
    RecordReader in(bytes);
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        const auto record = ReadRecord(in, users[slot]);
        // For example, this returns 1 when the second record is cut short: slot 1 holds the file's
        // record, and slots 2 and 3 are unchanged.
        if (!record) return slot - 1;
        users[slot] = *record;
    }
    return UserTable::UsedSlots;
}

QString WriteDefaultUsers(Station& station) {
    DefaultUsers defaults;
    if (const QString problem = LoadDefaultUsers(station.folder, defaults); !problem.isEmpty())
        return problem;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) station.users[slot] = defaults.Users[slot];
    station.users.MasterPasswordHash = defaults.MasterPasswordHash;
    return SaveUsers(station);
}

QString LoadUsers(Station& station) {
    const QString path = PasswordFilePath(station);
    // A missing file is not an error: the defaults are written, and only their banner text, if
    // any, is returned.
    if (!QFileInfo::exists(path)) return WriteDefaultUsers(station);

    DefaultUsers defaults;
    QStringList problems;
    if (const QString problem = LoadDefaultUsers(station.folder, defaults); !problem.isEmpty())
        problems << problem;
    // The master password comes from the defaults, not from PASSWORD.CFG, even when loading the
    // defaults reported a problem.
    station.users.MasterPasswordHash = defaults.MasterPasswordHash;

    QString unreadable;
    const std::optional<QByteArray> bytes = linefile::ReadWhole(path, &unreadable);
    if (!bytes) {
        problems << Banner(unreadable);
        for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
            station.users[slot] = defaults.Users[slot];
        return problems.join(QStringLiteral("; "));
    }
    const int whole = DecodePasswordFile(*bytes, station.users);
    if (whole < UserTable::UsedSlots) {
        // The rest come from the defaults; the damaged file stays as it is until the users
        // are saved, so that nothing in it is lost unseen.
        for (int slot = whole + 1; slot <= UserTable::UsedSlots; ++slot)
            station.users[slot] = defaults.Users[slot];
        // The number is the first slot taken from the defaults, so the text reads "uživatelé 2 až
        // 3" when only slot 1 was whole.
        problems << Banner(QStringLiteral("poškozený soubor, uživatelé %1 až 3 jsou výchozí")
                               .arg(whole + 1));
        return problems.join(QStringLiteral("; "));
    }

    bool clearText = false;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
        clearText = clearText || !passwordhash::IsHash(station.users[slot].Password);
    if (clearText)
        if (const QString problem = SaveUsers(station); !problem.isEmpty()) problems << problem;
    return problems.join(QStringLiteral("; "));
}

QString SaveUsers(Station& station) {
    UserTable& users = station.users;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
        if (!users[slot].Present) return Banner(QStringLiteral("uživatel %1 chybí, nic nezapsáno").arg(slot));
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        UserRecord& user = users[slot];
        if (passwordhash::IsHash(user.Password)) continue;
        const QString hash = passwordhash::Hash(user.Password);
        // Slots before this one may already hold their new hash in memory, but the file is not
        // written.
        if (hash.isEmpty()) return Banner(QStringLiteral("heslo nelze zabezpečit, nic nezapsáno"));
        user.Password = hash;
    }
    QString error;
    if (SaveAtomically(PasswordFilePath(station), EncodePasswordFile(users), &error, true)) return {};
    return Banner(QStringLiteral("nelze zapsat: ") + error);
}
