#include "archive/HotJournal.h"
#include "support/InChild.h"
#include "support/KilledWriter.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A database a killed writer left torn, which the station cannot roll back because it may not
// write there: the failure is said in the station's words, never in SQLite's English.
namespace {

// Takes the rights of an unprivileged user when the test runs as root, for whom no file is
// read-only; false when there is no such user.
bool DropRoot() {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    return nobody && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
}

TEST(TornDatabaseText, AReadOnlyTornDatabaseIsNamedInCzech) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("DATABASE"));
    const QString database = folder + QStringLiteral("/S01_2025.MDB");
    ASSERT_TRUE(QDir().mkpath(folder));
    killedwriter::LeaveTorn(database, 20, 2000);
    ASSERT_GT(QFileInfo(database + QStringLiteral("-journal")).size(), 0);
    // Readable by anybody, written by nobody: the journal can be neither played back nor removed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(database + QStringLiteral("-journal")).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    const auto [code, error] = inchild::Run([database]() -> QString {
        if (!DropRoot()) inchild::CannotSetUp("no unprivileged user to read the database as");
        QString why;
        return hotjournal::Settle(database, &why) ? QStringLiteral("settled") : why;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (code == inchild::CannotSetUpCode) GTEST_SKIP() << error.toStdString();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(error, QStringLiteral("Soubor %1 nelze uvést do úplného stavu: "
                                    "rozepsané změny databáze nelze vrátit, soubor je jen pro čtení")
                         .arg(database));
}

}  // namespace
