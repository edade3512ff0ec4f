#include "archive/HotJournal.h"
#include "archive/DatabaseWay.h"
#include "common/SystemErrorText.h"
#include <QFile>
#include <array>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hotjournal {
namespace {

// The journals whose content can change the main file: a rollback journal or a write-ahead
// log with something in it. The station's own connections keep an emptied journal between
// transactions, which holds nothing to roll back.
bool HoldsTransaction(const QByteArray& database) {
    for (const char* suffix : {"-journal", "-wal"}) {
        struct stat info{};
        if (::stat((database + suffix).constData(), &info) == 0 && info.st_size > 0) return true;
    }
    return false;
}

// How long the roll-back waits for a lock another connection holds, as the station's own
// connections do.
constexpr int BusyMs = 2000;
}  // namespace

bool IsJournalName(const QString& path) {
    for (const char* suffix : JournalSuffixes)
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

QStringList JournalsOf(const QString& database) {
    QStringList names;
    for (const char* suffix : JournalSuffixes) names << database + QLatin1String(suffix);
    return names;
}

bool Settle(const QString& database, QString* error) {
    if (const QString refused = databaseway::FileRefusal(database); !refused.isEmpty()) {
        if (error) *error = refused;
        return false;
    }
    const QByteArray path = QFile::encodeName(database);
    if (!HoldsTransaction(path)) return true;
    // A reader under a shared lock finds the journal hot (no writer holds the file) and rolls
    // it back before it reads; the last connection's close plays a write-ahead log in.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BusyMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    const QString why = systemerror::Sqlite(db ? sqlite3_extended_errcode(db) : rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
    if (rc == SQLITE_OK) return true;
    if (error) *error = QStringLiteral("Soubor %1 nelze uvést do úplného stavu: %2").arg(database, why);
    return false;
}

void RemoveJournalsBeside(const QString& destination) {
    for (const QString& journal : JournalsOf(destination)) ::unlink(QFile::encodeName(journal).constData());
}

}  // namespace hotjournal
