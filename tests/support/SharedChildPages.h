#pragma once
// A database whose table tree reaches one page many times over: each page of its interior
// levels holds cells that all point at the one page of the level below. SQLite reads such a file
// without complaint (it checks a tree for pages met twice only in its integrity check), and a
// scan of the table visits the page at the bottom once for every path down to it: three levels
// of a few hundred cells make a file of a few pages that a scan walks hundreds of millions of
// times. Made from a real database by rewriting the table's pages, header-only for the tests and
// the fuzz targets alike.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <sqlite3.h>

namespace sharedchildpages {

// The root page of the schema's entry `name` of the type (a table, an index); 0 when there is none.
inline quint32 RootOf(const QString& path, const char* name, const char* type = "table") {
    quint32 root = 0;
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = ? AND name = ?", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, type, -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, name, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW) root = quint32(sqlite3_column_int64(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return root;
}

inline void Put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

inline void Put16(QByteArray& bytes, qsizetype at, unsigned value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

// The most cells SQLite takes on a page of the size.
inline int MostCells(int pageSize) { return (pageSize - 8) / 6; }

// An interior page of the kind (a table's 0x05, an index's 0x02) whose `cells` cells and
// right-hand pointer all lead to `child`: the cells share one cell's bytes (the child's number and
// `key`), so that as many fit as SQLite takes on a page.
inline QByteArray InteriorPageOf(char kind, const QByteArray& key, int pageSize, int usable, int cells, quint32 child) {
    QByteArray page(pageSize, '\0');
    const int cellAt = usable - 4 - int(key.size());
    cells = std::clamp(cells, 0, (cellAt - 12) / 2);
    page[0] = kind;
    Put16(page, 3, unsigned(cells));
    Put16(page, 5, unsigned(cellAt));
    Put32(page, 8, child);
    for (int c = 0; c < cells; ++c) Put16(page, 12 + 2 * c, unsigned(cellAt));
    Put32(page, cellAt, child);
    page.replace(cellAt + 4, key.size(), key);
    return page;
}

// An interior page of a table tree, each cell's key one byte.
inline QByteArray InteriorPage(int pageSize, int usable, int cells, quint32 child) {
    return InteriorPageOf(char(0x05), QByteArray(1, char(1)), pageSize, usable, cells, child);
}

// Rewrites the database at `path` so that the tree rooted at `root` has `levels` interior levels
// above what it held, each page of them made by `interior` (page size, usable size, child) with
// cells that all point at the one page below; the lowest points at the former root, moved to the
// file's end. The root keeps its number, so the schema still names it.
template <typename Interior>
inline bool ShareChildrenBelow(const QString& path, quint32 root, int levels, Interior interior) {
    QFile file(path);
    if (root < 2 || levels < 1 || !file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 100) return false;
    const int pageSize = ((std::uint8_t(bytes[16]) << 8) | std::uint8_t(bytes[17])) == 1
                             ? 65536
                             : (std::uint8_t(bytes[16]) << 8) | std::uint8_t(bytes[17]);
    const int usable = pageSize - std::uint8_t(bytes[20]);
    const quint32 pages = quint32(bytes.size() / pageSize);
    if (pageSize < 512 || root > pages) return false;
    // The former root at the end, then the levels from the second down, the first in the root's place.
    const quint32 formerRoot = pages + 1;
    bytes += bytes.mid(qsizetype(root - 1) * pageSize, pageSize);
    quint32 below = formerRoot;
    for (int level = levels - 1; level >= 1; --level) {
        bytes += interior(pageSize, usable, below);
        below = quint32(bytes.size() / pageSize);
    }
    bytes.replace(qsizetype(root - 1) * pageSize, pageSize, interior(pageSize, usable, below));
    // The database's size as its header says it.
    Put32(bytes, 28, quint32(bytes.size() / pageSize));
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// The tree of `table` given `levels` interior levels of `cells` cells each (at most what SQLite
// takes). False when the file or the table is not there.
inline bool ShareChildren(const QString& path, const char* table, int levels, int cells) {
    return ShareChildrenBelow(path, RootOf(path, table), levels, [cells](int pageSize, int usable, quint32 child) {
        return InteriorPage(pageSize, usable, std::clamp(cells, 0, MostCells(pageSize)), child);
    });
}

// An interior page of an index tree, each cell's key a record of one small integer.
inline QByteArray IndexInteriorPage(int pageSize, int usable, int cells, quint32 child) {
    return InteriorPageOf(char(0x02), QByteArray::fromHex("03020100"), pageSize, usable, cells, child);
}

// The same for the tree of the index `index`.
inline bool ShareIndexChildren(const QString& path, const char* index, int levels, int cells) {
    return ShareChildrenBelow(path, RootOf(path, index, "index"), levels,
                              [cells](int pageSize, int usable, quint32 child) {
                                  return IndexInteriorPage(pageSize, usable, cells, child);
                              });
}

}  // namespace sharedchildpages
