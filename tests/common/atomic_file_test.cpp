// The station's own files (its settings, DIDU.AKT, the scan ranges, the spectra) as the station
// saves them, whatever somebody with a hand in its folder put at their names.
#include "common/AtomicFile.h"
#include "common/LineFile.h"
#include "support/E2eFiles.h"
#include "support/InChild.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What stands at a name itself, a link not followed.
mode_t KindAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

mode_t PermissionsAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The two roads by which the station saves a file of its own, and the bytes each puts there.
struct SaveRoad {
    const char* name;
    std::function<bool(const QString&, QString*)> save;
    QByteArray bytes;
};

const SaveRoad SaveRoads[] = {
    {"SaveAtomically", [](const QString& path, QString* why) { return SaveAtomically(path, "new\r\nOFF\r\n", why); },
     "new\r\nOFF\r\n"},
    {"linefile::Write",
     [](const QString& path, QString* why) {
         return linefile::Write(path, {QStringLiteral("127.0.0.1"), QStringLiteral(" 0 ")},
                                linefile::LastLine::Terminated, why);
     },
     "127.0.0.1\r\n 0 \r\n"},
};

// What the work does with a named pipe that may stand at its name.
enum class Side { Writes, Reads };

// Runs the work on a thread of its own. Work that blocks (in the opening of a named pipe at
// `path` that nobody reads or writes) is let go by opening the pipe's other side, and told in
// `hung`, so that the test ends whatever the work does; the bound only tells a hang from a slow
// machine. A blocked writer gets a reader until it is done; a blocked reader gets a writer that
// is gone at once, so that it reads the end.
template <typename Work>
auto WithoutHanging(Work work, Side side, const QString& path, bool* hung) {
    constexpr std::chrono::seconds HangBound{30};
    auto working = std::async(std::launch::async, work);
    *hung = working.wait_for(HangBound) == std::future_status::timeout;
    if (!*hung) return working.get();
    const int other = ::open(QFile::encodeName(path).constData(),
                             (side == Side::Writes ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0 && side == Side::Reads) ::close(other);
    auto done = working.get();
    if (other >= 0 && side == Side::Writes) ::close(other);
    return done;
}

// The names a folder holds besides the expected ones: what a save left behind.
QStringList EntriesBut(const QString& folder, const QStringList& expected) {
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected) left.removeAll(name);
    return left;
}

}  // namespace

// Whatever stands at the name is replaced by the new regular file, never written through and
// never opened: a link leads the bytes nowhere (not into a file elsewhere, not to a name
// elsewhere, whose owner the station may outrank), a named pipe nobody reads holds nothing up.
// A folder is refused, left as it was. Nothing but the name is left in the folder.
TEST(AtomicFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
    enum class At { LinkToFileOutside, DanglingLink, LinkToFolderOutside, NamedPipe, Folder, RegularFile };
    const struct {
        const char* name;
        At at;
        bool replaced;  // else refused
    } cases[] = {
        {"a link to a file outside the folder", At::LinkToFileOutside, true},
        {"a dangling link", At::DanglingLink, true},
        {"a link to a folder outside", At::LinkToFolderOutside, true},
        {"a named pipe nobody reads", At::NamedPipe, true},
        {"a folder", At::Folder, false},
        {"a regular file", At::RegularFile, true},
    };
    for (const SaveRoad& road : SaveRoads)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            QTemporaryDir station, outside;
            ASSERT_TRUE(station.isValid() && outside.isValid());
            const QString name = station.filePath("DIDU.AKT");
            const QString victim = outside.filePath("victim.cfg");
            const QString made = outside.filePath("made.cfg");
            e2e::WriteAll(victim, "kept\r\n");
            switch (c.at) {
            case At::LinkToFileOutside: ASSERT_TRUE(QFile::link(victim, name)); break;
            case At::DanglingLink: ASSERT_TRUE(QFile::link(made, name)); break;
            case At::LinkToFolderOutside: ASSERT_TRUE(QFile::link(outside.path(), name)); break;
            case At::NamedPipe: ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); break;
            case At::Folder: ASSERT_TRUE(QDir(station.path()).mkdir("DIDU.AKT")); break;
            case At::RegularFile: e2e::WriteAll(name, "old\r\n"); break;
            }

            QString why;
            bool hung = false;
            const bool saved = WithoutHanging([&] { return road.save(name, &why); }, Side::Writes, name, &hung);
            EXPECT_FALSE(hung) << "the save blocked in the opening of what stands at the name";

            EXPECT_EQ(e2e::ReadAll(victim), "kept\r\n") << "written through a link into a file outside";
            EXPECT_FALSE(QFileInfo::exists(made)) << "a file made outside through a link";
            EXPECT_EQ(EntriesBut(outside.path(), {"victim.cfg"}), QStringList()) << "left outside";
            if (c.replaced) {
                EXPECT_TRUE(saved) << why.toStdString();
                // Read only once it is known to be a file: a pipe's opening would wait for a writer.
                EXPECT_EQ(KindAt(name), mode_t(S_IFREG));
                if (KindAt(name) == S_IFREG) EXPECT_EQ(e2e::ReadAll(name), road.bytes);
            } else {
                EXPECT_FALSE(saved);
                EXPECT_EQ(why, QString::fromUtf8("je to adresář"));
                EXPECT_EQ(KindAt(name), mode_t(S_IFDIR));
            }
            EXPECT_EQ(EntriesBut(station.path(), {"DIDU.AKT"}), QStringList()) << "left beside the name";
        }
}

namespace {

// Saves as the station does when it runs without root's rights (root may write any file): in a
// child that took nobody's, on a folder and file that are nobody's; "saved", or why not.
QString SaveWithoutRootsRights(const QString& folder, const QString& name, const QByteArray& bytes, bool ownerOnly) {
    constexpr uid_t Nobody = 65534;
    if (::geteuid() != 0) {
        QString why;
        return SaveAtomically(name, bytes, &why, ownerOnly) ? QStringLiteral("saved") : why;
    }
    if (::chown(QFile::encodeName(folder).constData(), Nobody, Nobody) != 0 ||
        ::chown(QFile::encodeName(name).constData(), Nobody, Nobody) != 0)
        return QStringLiteral("cannot give the folder away");
    const auto [code, text] = inchild::Run([&]() -> QString {
        if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
            inchild::CannotSetUp("cannot take nobody's rights");
        QString why;
        return SaveAtomically(name, bytes, &why, ownerOnly) ? QStringLiteral("saved") : why;
    });
    return code == 0 ? text : QStringLiteral("child failed: ") + text;
}

}  // namespace

// The file keeps the permissions it had (an operator's choice), a file of secrets gets the
// owner's alone whatever it had, and a file the station may not write is refused, not replaced:
// an operator keeps a file as it is so.
TEST(AtomicFile, PermissionsAreKeptOrTheOwnersAloneAndAWriteProtectedFileStays) {
    const struct {
        const char* name;
        mode_t before;
        bool ownerOnly;
        mode_t after;
        const char* result;
    } cases[] = {
        {"kept as the operator set them", 0640, false, 0640, "saved"},
        {"kept, and a file of secrets gets the owner's alone", 0644, true, 0600, "saved"},
        {"write-protected", 0444, false, 0444, "přístup odepřen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station;
        const QString name = station.filePath("PASSWORD.CFG");
        e2e::WriteAll(name, "old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), c.before), 0);
        const QString result = SaveWithoutRootsRights(station.path(), name, "new\r\n", c.ownerOnly);
        EXPECT_EQ(result, QString::fromUtf8(c.result));
        EXPECT_EQ(PermissionsAt(name), c.after);
        EXPECT_EQ(e2e::ReadAll(name), result == u"saved" ? "new\r\n" : "old\r\n");
        EXPECT_EQ(EntriesBut(station.path(), {"PASSWORD.CFG"}), QStringList());
    }
}

namespace {

struct Owners {
    uid_t user;
    gid_t group;
    bool operator==(const Owners&) const = default;
};

void PrintTo(const Owners& owners, std::ostream* out) { *out << owners.user << ':' << owners.group; }

std::optional<Owners> OwnersOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return Owners{status.st_uid, status.st_gid};
}

// A station running as `user` with `groups` (its own group first) saves the file, in a child
// that took these rights; "saved", or why not.
QString SaveAsUser(const QString& name, uid_t user, const std::vector<gid_t>& groups) {
    const auto [code, text] = inchild::Run([&]() -> QString {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(groups[0], groups[0], groups[0]) != 0 ||
            ::setresuid(user, user, user) != 0)
            inchild::CannotSetUp("cannot take the user's rights");
        QString why;
        return SaveAtomically(name, "new\r\n", &why) ? QStringLiteral("saved") : why;
    });
    return code == 0 ? text : QStringLiteral("child failed: ") + text;
}

// A group this user is in besides its own, when it has one.
std::optional<gid_t> OtherGroupOfThisUser() {
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(std::size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    for (const gid_t group : groups)
        if (group != ::getegid()) return group;
    return std::nullopt;
}

}  // namespace

// A file that operators of one group share (owned by one of them, writable by the group) keeps
// its group when another of them saves it, so that the others may still save it; its owner too
// where the station may set owners (running as root). A station that may keep neither still saves.
TEST(AtomicFile, ASaveKeepsTheFilesGroupAndItsOwnerWhereItMaySetIt) {
    constexpr uid_t Operator = 1111, Station = 4321;
    constexpr gid_t Shared = 5555;
    if (::geteuid() != 0) {
        const std::optional<gid_t> other = OtherGroupOfThisUser();
        if (!other) GTEST_SKIP() << "this user is in no group but its own, and cannot take another's rights";
        QTemporaryDir station;
        const QString name = station.filePath("DIDU.CFG");
        e2e::WriteAll(name, "old\r\n");
        ASSERT_EQ(::chown(QFile::encodeName(name).constData(), uid_t(-1), *other), 0);
        QString why;
        EXPECT_TRUE(SaveAtomically(name, "new\r\n", &why)) << why.toStdString();
        EXPECT_EQ(OwnersOf(name), (Owners{::geteuid(), *other}));
        return;
    }
    const struct {
        const char* name;
        std::optional<std::vector<gid_t>> groups;  // a user of these groups saves; else root
        mode_t mode;
        Owners after;
    } cases[] = {
        {"saved by root: owner and group kept", std::nullopt, 0664, {Operator, Shared}},
        {"saved by another operator of the group: the group kept", std::vector<gid_t>{Station, Shared}, 0664,
         {Station, Shared}},
        {"saved by a user outside the group: saved, as that user's", std::vector<gid_t>{Station}, 0666,
         {Station, Station}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station;
        const QString name = station.filePath("DIDU.CFG");
        e2e::WriteAll(name, "old\r\n");
        // The folder the group's operators share.
        ASSERT_EQ(::chown(QFile::encodeName(station.path()).constData(), Operator, Shared), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(station.path()).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(name).constData(), Operator, Shared), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), c.mode), 0);
        QString result;
        if (c.groups) {
            result = SaveAsUser(name, Station, *c.groups);
        } else {
            QString why;
            result = SaveAtomically(name, "new\r\n", &why) ? QStringLiteral("saved") : why;
        }
        EXPECT_EQ(result, "saved");
        EXPECT_EQ(OwnersOf(name), c.after);
        EXPECT_EQ(PermissionsAt(name), c.mode);
        EXPECT_EQ(e2e::ReadAll(name), "new\r\n");
    }
}

// A save cut off by a kill leaves its new file under a name beside the file; the next save of
// that file takes it away, unopened (it may be a pipe by now), and leaves every other name alone.
TEST(AtomicFile, WhatACutOffSaveLeftIsTakenAwayByTheNextSave) {
    QTemporaryDir station;
    const QString name = station.filePath("DIDU.AKT");
    ASSERT_TRUE(SaveAtomically(name, "first\r\n"));
    const QStringList others = {"DIDU.AKT.novy-", "DIDU.AKT.novy-abc", "DIDU.AKT.novy-abcdefg", "DIDU.CFG.novy-abcdef",
                                "didu.akt.novy-abcdef"};
    for (const QString& other : others) e2e::WriteAll(station.filePath(other), "x");
    e2e::WriteAll(station.filePath("DIDU.AKT.novy-Ab12Cd"), "cut off");
    ASSERT_EQ(::mkfifo(QFile::encodeName(station.filePath("DIDU.AKT.novy-zz99ZZ")).constData(), 0600), 0);

    QString why;
    EXPECT_TRUE(SaveAtomically(name, "second\r\n", &why)) << why.toStdString();
    EXPECT_EQ(e2e::ReadAll(name), "second\r\n");
    QStringList expected = others;
    expected << "DIDU.AKT";
    expected.sort();
    QStringList found = QDir(station.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    EXPECT_EQ(found, expected);
}

// The station's own files are read as they are written: only a regular file, a link to one
// followed, and nothing at the name holds the station (a named pipe's opening would wait for a
// writer). Anything else reads as missing, for its writer to replace.
TEST(LineFile, OnlyARegularFileIsReadAndNothingAtTheNameHoldsTheReading) {
    enum class At { LinkToFileOutside, NamedPipe, Folder };
    const struct {
        const char* name;
        At at;
        bool read;
    } cases[] = {
        {"a link to a file", At::LinkToFileOutside, true},
        {"a named pipe nobody writes", At::NamedPipe, false},
        {"a folder", At::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station, outside;
        const QString name = station.filePath("ZOLT_PC.CFG");
        e2e::WriteAll(outside.filePath("file.cfg"), "[a]\r\n 1 \r\n");
        switch (c.at) {
        case At::LinkToFileOutside: ASSERT_TRUE(QFile::link(outside.filePath("file.cfg"), name)); break;
        case At::NamedPipe: ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); break;
        case At::Folder: ASSERT_TRUE(QDir(station.path()).mkdir("ZOLT_PC.CFG")); break;
        }
        bool hung = false;
        const std::optional<QStringList> lines = WithoutHanging([&] { return linefile::Read(name); }, Side::Reads, name, &hung);
        EXPECT_FALSE(hung) << "the reading blocked in the opening of what stands at the name";
        EXPECT_EQ(lines, c.read ? std::optional(QStringList{"[a]", " 1 "}) : std::nullopt);
    }
}
