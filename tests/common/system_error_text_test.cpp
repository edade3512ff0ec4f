#include "common/AppendedFile.h"
#include "common/StationError.h"
#include "common/SystemErrorText.h"
#include "support/InChild.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

// The C library's and SQLite's failures in the station's words: never their English, an unknown
// one named by its number.
namespace {

TEST(SystemErrorText, ErrnoValuesInCzech) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "na disku není volné místo"},
        {EDQUOT, "překročena disková kvóta"},
        {ENOENT, "soubor nebo adresář neexistuje"},
        {EACCES, "přístup odepřen"},
        {EPERM, "operace není povolena"},
        {EROFS, "systém souborů je jen pro čtení"},
        {EIO, "chyba čtení nebo zápisu na zařízení"},
        {ENOTDIR, "část cesty není adresář"},
        {EISDIR, "je to adresář"},
        {ELOOP, "příliš mnoho symbolických odkazů za sebou"},
        {ENAMETOOLONG, "název souboru je příliš dlouhý"},
        {EEXIST, "soubor již existuje"},
        {EBUSY, "zařízení nebo prostředek je obsazen"},
        {ETIMEDOUT, "vypršel časový limit"},
        {EMFILE, "program má otevřeno příliš mnoho souborů"},
        {4095, "systémová chyba č. 4095"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(systemerror::Errno(c.error), QString::fromUtf8(c.text));
    }
}

TEST(SystemErrorText, SqliteResultCodesInCzech) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {SQLITE_READONLY, "do databáze nelze zapisovat, je jen pro čtení"},
        {SQLITE_READONLY_ROLLBACK, "rozepsané změny databáze nelze vrátit, soubor je jen pro čtení"},
        {SQLITE_READONLY_DIRECTORY, "do databáze nelze zapisovat, je jen pro čtení"},
        {SQLITE_CORRUPT, "databáze je poškozená"},
        {SQLITE_NOTADB, "soubor není databáze"},
        {SQLITE_FULL, "databáze nebo disk je plný"},
        {SQLITE_CANTOPEN, "databázi nelze otevřít"},
        {SQLITE_BUSY, "databázi právě používá jiný program"},
        {SQLITE_LOCKED, "databáze je zamčena"},
        {SQLITE_IOERR_WRITE, "chyba čtení nebo zápisu databáze"},
        {SQLITE_NOMEM, "nedostatek paměti"},
        {200, "chyba databáze č. 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(systemerror::Sqlite(c.code), QString::fromUtf8(c.text));
    }
}

// The engine's words go to the log only where they say more than the code's words on the screen:
// a table's name, a statement, an extended code's number; the engine's own text of a primary code
// would be a second line beside the message, naming nothing.
TEST(SystemErrorText, TheEnginesWordsAreLoggedWhereTheySayMore) {
    const struct {
        int code;
        const char* words;
        const char* logged;
    } cases[] = {
        {SQLITE_CORRUPT, "database disk image is malformed", ""},
        {SQLITE_INTERRUPT, "interrupted", ""},
        {SQLITE_NOTADB, "file is not a database", ""},
        {SQLITE_ERROR, "no such table: S_zaznam", "zolt: SQLite 1 (chyba databáze): no such table: S_zaznam\n"},
        {SQLITE_CORRUPT, "malformed database schema (S_zaznam)",
         "zolt: SQLite 11 (databáze je poškozená): malformed database schema (S_zaznam)\n"},
        {SQLITE_IOERR_SHORT_READ, "disk I/O error",
         "zolt: SQLite 522 (chyba čtení nebo zápisu databáze): disk I/O error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        testing::internal::CaptureStderr();
        systemerror::Sqlite(c.code, QString::fromUtf8(c.words));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged);
    }
}

// Qt keeps no number of a failed file operation, only the C library's English text of it.
TEST(SystemErrorText, AFailedQtFileOperationInCzech) {
    QTemporaryDir dir;
    QFile missing(dir.filePath(QStringLiteral("nic/soubor.txt")));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(systemerror::OfFile(missing), QStringLiteral("soubor nebo adresář neexistuje"));

    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(full.write("x"), -1);
    EXPECT_EQ(systemerror::OfFile(full), QStringLiteral("na disku není volné místo"));
}

// A log appended on a full file system (a small one of its own, mounted where only the child
// sees it) fails in Czech.
TEST(SystemErrorText, ALogOnAFullDiskFailsInCzech) {
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    const auto [code, error] = inchild::Run([mountPoint]() -> QString {
        const QByteArray where = QFile::encodeName(mountPoint);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("zolt-full", where.constData(), "tmpfs", 0, "size=64k") != 0)
            inchild::CannotSetUp("no file system of its own (not root, or no right to mount)");
        QFile filler(mountPoint + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) inchild::CannotSetUp("no filler");
        while (filler.write(QByteArray(4096, 'x')) > 0) {}
        filler.close();
        QString why;
        if (appendedfile::Append(mountPoint + QStringLiteral("/LOG_ZOLTS.TXT"), QByteArray(8192, 'y') + "\r\n", &why))
            return QStringLiteral("written");
        return why;
    });
    if (code == inchild::CannotSetUpCode) GTEST_SKIP() << error.toStdString();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(error, QStringLiteral("na disku není volné místo"));
}

// What a catch-all caught: the station's own failure in its own words, a library's in the
// station's words and never its English.
TEST(SystemErrorText, CaughtFailuresInCzech) {
    struct Case {
        const char* what;
        std::function<void()> thrown;
        const char* text;
    };
    const Case cases[] = {
        {"the station's own", [] { throw StationError(QStringLiteral("Okno frm_Kom není v programu k dispozici.")); },
         "Okno frm_Kom není v programu k dispozici."},
        {"a memory request refused", [] { throw std::bad_alloc(); }, "nedostatek paměti"},
        {"a thread the system refused",
         [] { throw std::system_error(EAGAIN, std::system_category(), "Resource temporarily unavailable"); },
         "prostředek je dočasně nedostupný"},
        {"an index out of range", [] { throw std::out_of_range("vector::_M_range_check"); }, "vnitřní chyba programu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.thrown();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& caught) {
            EXPECT_EQ(systemerror::OfException(caught), QString::fromUtf8(c.text));
        }
    }
}

}  // namespace
