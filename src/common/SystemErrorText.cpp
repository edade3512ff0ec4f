/*
 * Turns failures from the C library, SQLite, Qt files, Qt SQL and caught exceptions into the
 * station's Czech words through fixed tables of codes. Qt and the C library report many file
 * errors only as text, so ErrnoOfText matches that text back to an errno before the table is
 * searched. Whatever cannot be matched or says more than its code is written to standard error by
 * KeepInLog, and a generic sentence is returned instead. Every public function returns a non-empty
 * text; none of them throws on an unknown code.
 */
#include "common/SystemErrorText.h"
#include "common/StationError.h"
#include <QFileDevice>
#include <QSqlError>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <sqlite3.h>

namespace systemerror {
namespace {

// A code of the C library or of SQLite and its words.
struct CodeWords {
    int code;
    const char* words;
};

// The errors file work, the logs, the share and another station's folder can meet.
constexpr CodeWords ErrnoTexts[] = {
    {EPERM, "operace není povolena"},
    {ENOENT, "soubor nebo adresář neexistuje"},
    {EINTR, "operace byla přerušena"},
    {EIO, "chyba čtení nebo zápisu na zařízení"},
    {ENXIO, "zařízení nebo adresa neexistuje"},
    {EBADF, "neplatný popisovač souboru"},
    {EAGAIN, "prostředek je dočasně nedostupný"},
    {ENOMEM, "nedostatek paměti"},
    {EACCES, "přístup odepřen"},
    {EBUSY, "zařízení nebo prostředek je obsazen"},
    {EEXIST, "soubor již existuje"},
    {EXDEV, "soubor nelze přesunout na jiný systém souborů"},
    {ENODEV, "zařízení neexistuje"},
    {ENOTDIR, "část cesty není adresář"},
    {EISDIR, "je to adresář"},
    {EINVAL, "neplatný argument"},
    {ENFILE, "v systému je otevřeno příliš mnoho souborů"},
    {EMFILE, "program má otevřeno příliš mnoho souborů"},
    {ETXTBSY, "soubor je právě používán"},
    {EFBIG, "soubor je příliš velký"},
    {ENOSPC, "na disku není volné místo"},
    {ESPIPE, "v souboru nelze přejít na jiné místo"},
    {EROFS, "systém souborů je jen pro čtení"},
    {EMLINK, "příliš mnoho odkazů"},
    {EPIPE, "roura je uzavřena"},
    {EDEADLK, "zámek souboru by vedl k uváznutí"},
    {ENAMETOOLONG, "název souboru je příliš dlouhý"},
    {ENOLCK, "zámek souboru nelze získat"},
    {ENOSYS, "operace není v systému k dispozici"},
    {ENOTEMPTY, "adresář není prázdný"},
    {ELOOP, "příliš mnoho symbolických odkazů za sebou"},
    {EOVERFLOW, "hodnota je pro soubor příliš velká"},
    {EOPNOTSUPP, "operace není podporována"},
    {ENETDOWN, "síť není v provozu"},
    {ENETUNREACH, "síť není dostupná"},
    {ECONNABORTED, "spojení bylo přerušeno"},
    {ECONNRESET, "spojení bylo přerušeno druhou stranou"},
    {ENOTCONN, "spojení není navázáno"},
    {ETIMEDOUT, "vypršel časový limit"},
    {ECONNREFUSED, "spojení bylo odmítnuto"},
    {EHOSTDOWN, "počítač není v provozu"},
    {EHOSTUNREACH, "počítač není dostupný"},
    {ESTALE, "soubor na síťovém disku již není platný"},
    {EDQUOT, "překročena disková kvóta"},
    {ECANCELED, "operace byla zrušena"},
};

// Extended codes worth their own words, before the primary codes.
constexpr CodeWords SqliteExtendedTexts[] = {
    {SQLITE_READONLY_ROLLBACK, "rozepsané změny databáze nelze vrátit, soubor je jen pro čtení"},
    {SQLITE_READONLY_DBMOVED, "soubor databáze byl mezitím přesunut nebo smazán"},
    {SQLITE_IOERR_NOMEM, "nedostatek paměti"},
    {SQLITE_CANTOPEN_ISDIR, "soubor databáze je adresář"},
    {SQLITE_CANTOPEN_SYMLINK, "soubor databáze je symbolický odkaz"},
};

constexpr CodeWords SqliteTexts[] = {
    {SQLITE_ERROR, "chyba databáze"},
    {SQLITE_INTERNAL, "vnitřní chyba databázového stroje"},
    {SQLITE_PERM, "přístup k databázi odepřen"},
    {SQLITE_ABORT, "operace s databází byla přerušena"},
    {SQLITE_BUSY, "databázi právě používá jiný program"},
    {SQLITE_LOCKED, "databáze je zamčena"},
    {SQLITE_NOMEM, "nedostatek paměti"},
    {SQLITE_READONLY, "do databáze nelze zapisovat, je jen pro čtení"},
    {SQLITE_INTERRUPT, "operace s databází byla přerušena"},
    {SQLITE_IOERR, "chyba čtení nebo zápisu databáze"},
    {SQLITE_CORRUPT, "databáze je poškozená"},
    {SQLITE_NOTFOUND, "databázový stroj nezná požadovanou operaci"},
    {SQLITE_FULL, "databáze nebo disk je plný"},
    {SQLITE_CANTOPEN, "databázi nelze otevřít"},
    {SQLITE_PROTOCOL, "chyba zamykání databáze"},
    {SQLITE_SCHEMA, "struktura databáze se mezitím změnila"},
    {SQLITE_TOOBIG, "hodnota je pro databázi příliš velká"},
    {SQLITE_CONSTRAINT, "záznam porušuje pravidla databáze"},
    {SQLITE_MISMATCH, "hodnota nemá očekávaný typ"},
    {SQLITE_MISUSE, "nesprávné použití databáze"},
    {SQLITE_NOLFS, "systém neumí tak velké soubory"},
    {SQLITE_AUTH, "přístup k databázi nebyl povolen"},
    {SQLITE_RANGE, "parametr dotazu mimo rozsah"},
    {SQLITE_NOTADB, "soubor není databáze"},
};

// Linear search through a table of any length; nullptr when the code is not listed, so each caller
// picks its own fallback.
template <std::size_t N>
const char* WordsOf(const CodeWords (&table)[N], int code) {
    for (const CodeWords& entry : table)
        if (entry.code == code) return entry.words;
    return nullptr;
}

// An extended code's own words, else its primary code's.
const char* SqliteWordsOf(int code) {
    if (const char* words = WordsOf(SqliteExtendedTexts, code)) return words;
    // An extended code keeps its primary code in the low byte: SQLITE_IOERR_READ is 266, it is not
    // in the extended table, and 266 & 0xFF is 10, SQLITE_IOERR, whose words are returned.
    return WordsOf(SqliteTexts, code & 0xFF);
}

// The errno whose C library text is the text; 0 when none is. Qt writes four of them in its
// own English whatever the language of the C library.
int ErrnoOfWholeText(const QString& text) {
    // Checked before strerror, because Qt's own English would not match a C library whose texts
    // are in another language.
    static const struct {
        int error;
        const char* english;
    } qtOwn[] = {{EACCES, "Permission denied"},
                 {EMFILE, "Too many open files"},
                 {ENOENT, "No such file or directory"},
                 {ENOSPC, "No space left on device"}};
    for (const auto& own : qtOwn)
        if (text == QLatin1String(own.english)) return own.error;
    // Only codes listed in ErrnoTexts can be recognized. strerror's text is decoded from the local
    // 8-bit encoding and trimmed before the comparison.
    for (const CodeWords& entry : ErrnoTexts)
        if (text == QString::fromLocal8Bit(std::strerror(entry.code)).trimmed()) return entry.code;
    return 0;
}

// The errno whose C library text Qt put into its error text, alone or after "what: ".
int ErrnoOfText(const QString& text) {
    if (const int error = ErrnoOfWholeText(text)) return error;
    // The last ": " is used, so "Cannot open x: Permission denied" yields "Permission denied",
    // which is EACCES. A text without ": " gives 0.
    const qsizetype colon = text.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? 0 : ErrnoOfWholeText(text.mid(colon + 2).trimmed());
}

void KeepInLog(const QString& what, const QString& words) {
    // Each logged line is "zolt: <what>: <words>" in UTF-8 on standard error.
    std::fprintf(stderr, "zolt: %s: %s\n", what.toUtf8().constData(), words.toUtf8().constData());
}

}  // namespace

QString Errno(int error) {
    if (const char* words = WordsOf(ErrnoTexts, error)) return QString::fromUtf8(words);
    // An errno missing from the table still yields a sentence, with the number in it.
    return QStringLiteral("systémová chyba č. %1").arg(error);
}

QString Sqlite(int resultCode) {
    if (const char* words = SqliteWordsOf(resultCode)) return QString::fromUtf8(words);
    // An unknown result code still yields a sentence, with the number in it.
    return QStringLiteral("chyba databáze č. %1").arg(resultCode);
}

QString Sqlite(int resultCode, const QString& engineWords) {
    const QString text = Sqlite(resultCode);
    // The engine's own text of a primary code says no more than the code's words: a line of it
    // beside the message that names the file would only be a second line naming nothing.
    const bool codesOwnText =
        resultCode == (resultCode & 0xFF) && engineWords == QString::fromUtf8(sqlite3_errstr(resultCode));
    // Empty engine words are never logged.
    if (!engineWords.isEmpty() && !codesOwnText)
        KeepInLog(QStringLiteral("SQLite %1 (%2)").arg(resultCode).arg(text), engineWords);
    return text;
}

QString OfSystemText(const QString& english) {
    // A text with a recognized errno is not logged; any other text is logged and reported as a
    // generic system failure.
    if (const int error = ErrnoOfText(english)) return Errno(error);
    KeepInLog(QStringLiteral("system"), english);
    return QStringLiteral("chyba systému");
}

QString OfFile(const QFileDevice& file) {
    const QString english = file.errorString();
    // A matched errno wins over Qt's error kind. Only texts that cannot be matched are logged,
    // with the file's name, and are then said by the kind of operation that failed.
    if (const int error = ErrnoOfText(english)) return Errno(error);
    KeepInLog(QStringLiteral("file %1").arg(file.fileName()), english);
    switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("soubor nelze číst");
    case QFileDevice::WriteError: return QStringLiteral("do souboru nelze zapisovat");
    case QFileDevice::OpenError: return QStringLiteral("soubor nelze otevřít");
    case QFileDevice::RemoveError: return QStringLiteral("soubor nelze odstranit");
    case QFileDevice::RenameError: return QStringLiteral("soubor nelze přejmenovat");
    case QFileDevice::CopyError: return QStringLiteral("soubor nelze zkopírovat");
    case QFileDevice::ResizeError: return QStringLiteral("velikost souboru nelze změnit");
    case QFileDevice::PermissionsError: return QStringLiteral("přístup odepřen");
    default: return QStringLiteral("chyba souboru");
    }
}

QString OfSql(const QSqlError& error) {
    bool isNumber = false;
    // nativeErrorCode is a string. An empty or non-numeric string, or "0", carries no code and
    // falls through to the generic text.
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (isNumber && code != 0) return Sqlite(code, error.text());
    KeepInLog(QStringLiteral("SQL"), error.text());
    return QStringLiteral("chyba databáze");
}

QString OfException(const std::exception& caught) {
    // A StationError already holds screen text, so it is returned unchanged and not logged.
    if (const auto* own = dynamic_cast<const StationError*>(&caught)) return own->Text();
    // Every other exception is logged before it is classified, so its English is kept even when it
    // is reported only as an internal error.
    KeepInLog(QStringLiteral("exception"), QString::fromLocal8Bit(caught.what()));
    if (dynamic_cast<const std::bad_alloc*>(&caught)) return Errno(ENOMEM);
    // Only values of the generic and system categories are treated as errno numbers; codes of
    // other categories fall through to the generic text.
    if (const auto* system = dynamic_cast<const std::system_error*>(&caught);
        system && (system->code().category() == std::generic_category() ||
                   system->code().category() == std::system_category()))
        return Errno(system->code().value());
    return QStringLiteral("vnitřní chyba programu");
}

}  // namespace systemerror
