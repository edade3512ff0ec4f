#pragma once
// A database left as a writer killed mid-transaction leaves it: committed rows, then a
// transaction whose pages were forced out into the main file, its former pages in the hot
// journal beside it. The writer is a child process of its own, killed for real.
#include "archive/ArchiveDatabase.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killedwriter {

// SQL run by the child; nothing of it must be left to the parent.
inline bool Run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Rows 1..count of S_zaznam, in the transaction the connection is in.
inline bool InsertRows(sqlite3* db, int first, int count) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO S_zaznam (ID_Z, Cas_Zaznam, Pocet_Imp, Cas_mereni, Tint, T, H) "
                           "VALUES (?, ?, 12000, 60, 60, 20.5, 40)",
                           -1, &insert, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int id = first; ok && id < first + count; ++id) {
        sqlite3_bind_int(insert, 1, id);
        sqlite3_bind_double(insert, 2, 45000.0 + id / 1440.0);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    return ok;
}

// In the child: `committed` rows committed, then `torn` more inserted in a transaction whose
// pages go out to the file (a cache of one page spills them), then it tells the parent and
// waits to be killed. Journals kept as the station keeps them.
[[noreturn]] inline void WriteUntilKilled(const QByteArray& path, int committed, int torn, int told) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    Run(db, "PRAGMA journal_mode = TRUNCATE") && Run(db, "BEGIN") && InsertRows(db, 1, committed) &&
                    Run(db, "COMMIT") && Run(db, "PRAGMA cache_size = 1") && Run(db, "BEGIN") &&
                    InsertRows(db, committed + 1, torn);
    const char byte = ok ? 'k' : 'f';
    if (::write(told, &byte, 1) != 1) ::_exit(3);
    for (;;) ::pause();
}

// Makes the database at `path` (an empty archive database first) and leaves it torn as above.
inline void LeaveTorn(const QString& path, int committed, int torn) {
    QString error;
    ASSERT_TRUE(ArchiveDatabase::Create(path, &error)) << error.toStdString();
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const QByteArray name = QFile::encodeName(path);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) WriteUntilKilled(name, committed, torn, told[1]);
    ::close(told[1]);
    char byte = 0;
    const bool read = ::read(told[0], &byte, 1) == 1;
    ::close(told[0]);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(read && byte == 'k') << "the writer failed before it was killed";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

struct Content {
    std::string integrity;  // what integrity_check says: "ok" for a whole file
    qint64 rows = -1;       // rows of S_zaznam, -1 when they cannot be counted
};

// The file as a client station opens a shared copy: read-only and taken as unchanging, so that
// nothing beside it (a journal) is read or rolled back.
inline Content AsClientsOpenIt(const QString& path) {
    Content content;
    sqlite3* db = nullptr;
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            content.integrity = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        else
            content.integrity = sqlite3_errmsg(db);
        sqlite3_finalize(query);
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM S_zaznam", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            content.rows = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return content;
}

// The main file alone, without its journal: what a copy of it alone would hold.
inline Content MainFileAlone(const QString& path) {
    QTemporaryDir apart;
    const QString copy = apart.filePath("alone.MDB");
    if (!QFile::copy(path, copy)) return {};
    return AsClientsOpenIt(copy);
}

}  // namespace killedwriter
