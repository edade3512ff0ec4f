/*
 * Checks the password store end to end: parsing the shipped default-users text, writing and
 * reading the binary PASSWORD.CFG, hashing clear passwords, the login check and how damaged files
 * are handled. Record builds one record by hand, and RawRecords reads three back without the
 * program's reader, so the file's bytes are checked by an independent decoder. TempStation and
 * StationWithTestDefaults give each test its own station directory and user table, and the load,
 * save and check calls act on that station. OldClearFile gives a file whose passwords are in clear
 * text.
 */
#include "shell/DefaultUsers.h"
#include "shell/PasswordFile.h"
#include "shell/PasswordHash.h"
#include "shell/UserPasswords.h"
#include "support/TestUsers.h"
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// Lays out one record little-endian: a 32-bit name length, the name bytes, a 32-bit password
// length, the password bytes, a 16-bit code and one level byte. Record("PRVNI", "stare-1", 100, 1)
// is 4 + 5 + 4 + 7 + 2 + 1 = 23 bytes.
QByteArray Record(const QByteArray& name, const QByteArray& password, qint16 code, quint8 level) {
    QByteArray out;
    char n[4];
    qToLittleEndian<qint32>(name.size(), n);
    out.append(n, 4).append(name);
    qToLittleEndian<qint32>(password.size(), n);
    out.append(n, 4).append(password);
    char c[2];
    qToLittleEndian<qint16>(code, c);
    return out.append(c, 2).append(char(level));
}

// A file as older stations wrote it: the passwords in clear text.
QByteArray OldClearFile() {
    // Every name here is five bytes and every password seven, so each record is 23 bytes and the
    // file 69.
    return Record("PRVNI", "stare-1", 100, 1) + Record("DRUH\xDD", "stare-2", 200, 2) +
           Record("T\xD8" "ET\xCD", "stare-3", 300, 3);
}

// The records of the file, read independently of the program's reader.
struct RawRecord {
    QByteArray name, password;
    qint16 code;
    quint8 level;
};
// Reads exactly three records and expects the cursor to end on the last byte, so bytes after the
// third record fail the test.
std::vector<RawRecord> RawRecords(const QByteArray& bytes) {
    std::vector<RawRecord> out;
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        RawRecord r;
        const qint32 n = qFromLittleEndian<qint32>(bytes.constData() + pos);
        r.name = bytes.mid(pos + 4, n);
        pos += 4 + n;
        const qint32 m = qFromLittleEndian<qint32>(bytes.constData() + pos);
        r.password = bytes.mid(pos + 4, m);
        pos += 4 + m;
        r.code = qFromLittleEndian<qint16>(bytes.constData() + pos);
        r.level = quint8(bytes[pos + 2]);
        pos += 3;
        out.push_back(r);
    }
    EXPECT_EQ(pos, bytes.size());
    return out;
}

// Requires read and write for the owner and no bit for group or others; for a file of the current
// user Qt sets the User flags alongside the Owner ones, hence all four.
bool OwnerOnly(const QString& path) {
    return QFileInfo(path).permissions() ==
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
            QFileDevice::WriteUser);
}

}  // namespace

TEST(DefaultUsers, TheShippedFileHoldsThreeUsersAndAMasterPasswordAsHashes) {
    QFile shipped(kShippedDefaultUsers);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    DefaultUsers defaults;
    // An empty message means the parse succeeded.
    ASSERT_EQ(ParseDefaultUsers(shipped.readAll(), defaults), QString());
    // Entry 0 is unused so that names[slot] lines up with the 1-based slots; each user's code is
    // slot * 100 and its level is the slot.
    const char* names[] = {"", "KVINTELO", "MOLTEX", "TAVREMIS"};
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        const UserRecord& user = defaults.Users[slot];
        EXPECT_EQ(user.Name, names[slot]);
        EXPECT_EQ(user.Code, slot * 100);
        EXPECT_EQ(user.Level, slot);
        EXPECT_TRUE(passwordhash::IsHash(user.Password));
    }
    EXPECT_TRUE(passwordhash::IsHash(defaults.MasterPasswordHash));
}

TEST(DefaultUsers, AnIncompleteOrClearTextFileIsRefused) {
    // Every case otherwise carries well-formed hashes, so the refusal comes from the missing,
    // clear-text or extra line that the case adds.
    const QByteArray hash = passwordhash::Hash("x").toLatin1();
    const QByteArray three = "user|1|A|100|1|" + hash + "\nuser|2|B|200|2|" + hash +
                             "\nuser|3|C|300|3|" + hash + "\n";
    const QByteArray cases[] = {
        three,                                         // no master password
        three + "master|Tajne123\n",                   // a master password in clear
        "user|1|A|100|1|heslo\n" + three.mid(three.indexOf('\n') + 1) + "master|" + hash,
        "user|1|A|100|1|" + hash + "\nmaster|" + hash,  // users 2 and 3 missing
        three + "master|" + hash + "\nuser|4|D|400|1|" + hash,
        three + "master|" + hash + "\nsomething else",
    };
    for (const QByteArray& content : cases) {
        DefaultUsers defaults;
        EXPECT_FALSE(ParseDefaultUsers(content, defaults).isEmpty()) << content.toStdString();
        // A refused file must not leave a master hash behind, even when its master line was valid.
        EXPECT_TRUE(defaults.MasterPasswordHash.isEmpty());
    }
}

TEST(PasswordFile, DefaultUsersAreWrittenHashedSaltedAndOwnerOnly) {
    TempStation t;  // the shipped default users
    ASSERT_EQ(WriteDefaultUsers(*t.station), QString());
    const QByteArray bytes = t.ReadFile("PASSWORD.CFG");
    const auto records = RawRecords(bytes);
    const char* names[] = {"KVINTELO", "MOLTEX", "TAVREMIS"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].name, names[i]);
        EXPECT_TRUE(records[i].password.startsWith("$argon2id$v=19$m=32768,t=2,p=1$"));
        EXPECT_EQ(records[i].password.count('$'), 5);  // with its own salt field
        EXPECT_NE(records[i].password, records[i].name);
        EXPECT_EQ(records[i].code, (i + 1) * 100);
        EXPECT_EQ(records[i].level, i + 1);
        // Writing also fills the station's table and marks each slot present.
        EXPECT_TRUE(t.station->users[i + 1].Present);
    }
    EXPECT_TRUE(OwnerOnly(t.File("PASSWORD.CFG")));
    EXPECT_TRUE(passwordhash::IsHash(t.station->users.MasterPasswordHash));
    EXPECT_FALSE(bytes.contains(t.station->users.MasterPasswordHash.toLatin1()))
        << "the master password is never stored in the file";
}

TEST(PasswordFile, LoadUsersWritesTheDefaultsWhenTheFileIsMissing) {
    StationWithTestDefaults t;
    EXPECT_EQ(LoadUsers(*t.station), QString());
    EXPECT_TRUE(QFile::exists(t.File("PASSWORD.CFG")));
    // The defaults are in memory right after writing, so kSecond logs in as user 2.
    EXPECT_EQ(CheckPassword(t.station->users, kSecond), 2);

    StationWithTestDefaults again;  // and a later start reads them back
    again.WriteFile("PASSWORD.CFG", t.ReadFile("PASSWORD.CFG"));
    EXPECT_EQ(LoadUsers(*again.station), QString());
    EXPECT_EQ(again.station->users[2].Name, QString::fromUtf8("DRUHÝ"));
    EXPECT_EQ(again.ReadFile("PASSWORD.CFG"), t.ReadFile("PASSWORD.CFG"));  // not rewritten
}

TEST(PasswordFile, EncodeAndDecodeRoundTrip) {
    StationWithTestDefaults t;
    ASSERT_EQ(WriteDefaultUsers(*t.station), QString());
    t.station->users[3].Level = 7;  // kept as it is; the user window deals with it
    t.station->users[1].Code = -5;
    const QByteArray bytes = EncodePasswordFile(t.station->users);
    UserTable read;
    // DecodePasswordFile gives 3 for the three records it read whole.
    EXPECT_EQ(DecodePasswordFile(bytes, read), 3);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(read[slot].Name, t.station->users[slot].Name);
        EXPECT_EQ(read[slot].Password, t.station->users[slot].Password);
        EXPECT_EQ(read[slot].Code, t.station->users[slot].Code);
        EXPECT_EQ(read[slot].Level, t.station->users[slot].Level);
    }
    EXPECT_EQ(RawRecords(bytes)[1].name, "DRUH\xDD");  // code page 1250
}

TEST(PasswordFile, AnOldClearTextFileIsAcceptedAndHashedAtOnce) {
    StationWithTestDefaults t;
    t.WriteFile("PASSWORD.CFG", OldClearFile());
    EXPECT_EQ(LoadUsers(*t.station), QString());
    const QByteArray bytes = t.ReadFile("PASSWORD.CFG");
    // The rewrite happens inside LoadUsers: no clear password is left in the bytes, every record
    // carries an Argon2id hash and the file is owner-only, while the old passwords still log in.
    EXPECT_FALSE(bytes.contains("stare-"));
    for (const RawRecord& r : RawRecords(bytes)) EXPECT_TRUE(r.password.startsWith("$argon2id$"));
    EXPECT_TRUE(OwnerOnly(t.File("PASSWORD.CFG")));
    EXPECT_EQ(CheckPassword(t.station->users, "stare-1"), 1);
    EXPECT_EQ(CheckPassword(t.station->users, "stare-3"), 3);
    EXPECT_EQ(t.station->users[3].Name, QString::fromUtf8("TŘETÍ"));
}

// Until it is saved, a clear-text password of an old file matches exactly that text.
TEST(PasswordFile, AClearTextEntryInMemoryMatchesOnlyItself) {
    UserTable users;
    for (int slot = 1; slot <= 3; ++slot) {
        users[slot].Present = true;
        users[slot].Password = QStringLiteral("stare-%1").arg(slot);
    }
    EXPECT_EQ(CheckPassword(users, "stare-2"), 2);
    // The wrong guesses differ by a missing or extra character, by case or by a trailing space, or
    // are empty, so the match must be exact.
    for (const char* wrong : {"stare-", "stare-22", "Stare-2", "stare-2 ", ""})
        EXPECT_EQ(CheckPassword(users, wrong), std::nullopt) << wrong;
    users[2].Present = false;  // a slot never loaded matches nothing
    EXPECT_EQ(CheckPassword(users, "stare-2"), std::nullopt);
}

TEST(PasswordFile, TheLoginCheck) {
    StationWithTestDefaults t;
    ASSERT_EQ(WriteDefaultUsers(*t.station), QString());
    UserTable& users = t.station->users;
    EXPECT_EQ(CheckPassword(users, kFirst), 1);
    EXPECT_EQ(CheckPassword(users, kSecond), 2);
    EXPECT_EQ(CheckPassword(users, kThird), 3);
    // The master password logs in as user 1, alongside that user's own password.
    EXPECT_EQ(CheckPassword(users, kMaster), 1);
    // Case matters.
    EXPECT_EQ(CheckPassword(users, kSecond.toUpper()), std::nullopt);
    EXPECT_EQ(CheckPassword(users, "wrong"), std::nullopt);
    EXPECT_EQ(CheckPassword(users, ""), std::nullopt);

    // The same password for two users: the lower slot wins.
    ASSERT_TRUE(SetUserPassword(users[3], kSecond));
    EXPECT_EQ(CheckPassword(users, kSecond), 2);
    // An empty password is refused and the old one stays; an empty box logs nobody in.
    const QString before = users[2].Password;
    EXPECT_FALSE(SetUserPassword(users[2], ""));
    EXPECT_EQ(users[2].Password, before);
    EXPECT_EQ(CheckPassword(users, ""), std::nullopt);
    // The master password still works after every password has changed.
    ASSERT_TRUE(SetUserPassword(users[1], "nove"));
    EXPECT_EQ(CheckPassword(users, kMaster), 1);
    EXPECT_EQ(CheckPassword(users, kFirst), std::nullopt);
}

TEST(PasswordFile, EveryHashHasItsOwnSalt) {
    UserRecord a, b;
    ASSERT_TRUE(SetUserPassword(a, "stejne"));
    ASSERT_TRUE(SetUserPassword(b, "stejne"));
    // Two hashes of the same text differ, so each carries its own salt, and both still verify.
    EXPECT_NE(a.Password, b.Password);
    EXPECT_TRUE(passwordhash::Matches(a.Password, "stejne"));
    EXPECT_TRUE(passwordhash::Matches(b.Password, "stejne"));
    EXPECT_FALSE(passwordhash::Matches(a.Password, "Stejne"));
}

TEST(PasswordFile, AChangedPasswordIsSavedHashed) {
    StationWithTestDefaults t;
    ASSERT_EQ(WriteDefaultUsers(*t.station), QString());
    t.station->users[2].Password = "nove-heslo";  // as if set in clear by mistake
    // SaveUsers hashes a clear value before writing, and a later load accepts the original text.
    EXPECT_EQ(SaveUsers(*t.station), QString());
    EXPECT_FALSE(t.ReadFile("PASSWORD.CFG").contains("nove-heslo"));
    StationWithTestDefaults again;
    again.WriteFile("PASSWORD.CFG", t.ReadFile("PASSWORD.CFG"));
    EXPECT_EQ(LoadUsers(*again.station), QString());
    EXPECT_EQ(CheckPassword(again.station->users, "nove-heslo"), 2);
}

// A damaged file: the records it holds whole are used, the others come from the default
// users, the banner says so, and the file is left as it was.
TEST(PasswordFile, DamagedFiles) {
    const QByteArray whole = OldClearFile();
    // first is 23, so the overwrite below lands on the second record's name length.
    const qsizetype first = Record("PRVNI", "stare-1", 100, 1).size();
    QByteArray hugeName = whole;
    // As the second name's length, 0x7FFFFFF0 reaches far past the 69-byte file, so only the first
    // record is whole.
    qToLittleEndian<qint32>(0x7FFFFFF0, hugeName.data() + first);
    struct Case {
        const char* what;
        QByteArray content;
        int wholeRecords;
    };
    // In the 69-byte file, 3 bytes are less than one length field, 6 ends two bytes into the first
    // name, 23 ends the first record, 23 + 15 ends two bytes into the second password, and 68
    // drops the third record's level byte.
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"three bytes", whole.left(3), 0},
        {"ends in the first name", whole.left(6), 0},
        {"ends after the first record", whole.left(first), 1},
        {"ends in the second password", whole.left(first + 4 + 6 + 5), 1},
        {"ends before the last level", whole.left(whole.size() - 1), 2},
        {"a name length past the end", hugeName, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StationWithTestDefaults t;
        t.WriteFile("PASSWORD.CFG", c.content);
        EXPECT_FALSE(LoadUsers(*t.station).isEmpty());
        const char* oldPasswords[] = {"", "stare-1", "stare-2", "stare-3"};
        const QString defaults[] = {"", kFirst, kSecond, kThird};
        for (int slot = 1; slot <= 3; ++slot) {
            // Slots up to wholeRecords must take the file's clear passwords and the rest the test
            // defaults.
            const QString expected = slot <= c.wholeRecords ? oldPasswords[slot] : defaults[slot];
            EXPECT_EQ(CheckPassword(t.station->users, expected), slot) << slot;
        }
        EXPECT_EQ(t.ReadFile("PASSWORD.CFG"), c.content);
    }
}

TEST(PasswordFile, LengthsOfZeroOrLessLeaveTheFieldAsItWas) {
    StationWithTestDefaults t;
    QByteArray bytes = Record("", "", 100, 1) + Record("DRUHY", "", 200, 2);
    QByteArray negative = Record("TRETI", "x", 300, 3);
    qToLittleEndian<qint32>(-1, negative.data());
    // Sets the third record's name length to -1 and cuts out its five name bytes, so the reader
    // must take no name bytes and find the password length right after.
    bytes += negative.mid(0, 4) + negative.mid(4 + 5);  // name length -1, no name bytes
    t.WriteFile("PASSWORD.CFG", bytes);
    // Zero and negative lengths are no error, and the names come out empty.
    EXPECT_EQ(LoadUsers(*t.station), QString());
    EXPECT_EQ(t.station->users[1].Name, QString());
    EXPECT_EQ(t.station->users[3].Name, QString());
    EXPECT_EQ(CheckPassword(t.station->users, "x"), 3);
    // A slot an old file left without a password is saved hashed, but an empty login box
    // never gets its rights: only the master password reaches level 1 then.
    EXPECT_EQ(CheckPassword(t.station->users, ""), std::nullopt);
    // The load also saved the file, with slot 1's empty password written as a hash.
    EXPECT_TRUE(RawRecords(t.ReadFile("PASSWORD.CFG"))[0].password.startsWith("$argon2id$"));
}

TEST(PasswordFile, WithoutUsableDefaultsNothingIsWrittenAndNobodyLogsIn) {
    TempStation t;
    // A file with one user and a clear password is not usable as defaults.
    t.WriteFile("USERS.DEFAULT", "user|1|A|100|1|heslo\n");
    EXPECT_FALSE(WriteDefaultUsers(*t.station).isEmpty());
    EXPECT_FALSE(QFile::exists(t.File("PASSWORD.CFG")));
    EXPECT_EQ(CheckPassword(t.station->users, ""), std::nullopt);
    EXPECT_EQ(CheckPassword(t.station->users, "heslo"), std::nullopt);
    // SaveUsers fails as well, and still no file appears.
    EXPECT_FALSE(SaveUsers(*t.station).isEmpty());
    EXPECT_FALSE(QFile::exists(t.File("PASSWORD.CFG")));
}
