#pragma once
// Index keys as long as the file on a chain through one page that leads back to itself: SQLite
// reads a key that flows over its page whole, into one buffer, each time it compares it, so a seek
// walks the chain's page as often as the key has pages and takes the key's length in memory. And
// a database lengthened past its pages, sparse or padded with zero pages, its header saying so,
// as a file copied to a share or grown by its writer may be. Built from a real database.
#include "support/SharedChildPages.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace longindexkeys {

inline int PageSizeOf(const QByteArray& bytes) {
    const int field = (std::uint8_t(bytes[16]) << 8) | std::uint8_t(bytes[17]);
    return field == 1 ? 65536 : field;
}

inline QByteArray Varint(quint64 value) {
    QByteArray bytes;
    bytes.prepend(char(value & 0x7f));
    for (value >>= 7; value; value >>= 7) bytes.prepend(char(0x80 | (value & 0x7f)));
    return bytes;
}

// Rewrites the database at `path` so that the root of `index` is a leaf of as many keys as it
// takes, each at least `keyBytes` long (a blob and the record's number), their chains all
// through one page added at the file's end that leads back to itself. SQLite takes a key no longer
// than the file's pages together, so a long key wants a file lengthened after (Lengthen). False
// when the file or the index is not there.
inline bool LongKeys(const QString& path, const char* index, qint64 keyBytes) {
    const quint32 root = sharedchildpages::RootOf(path, index, "index");
    QFile file(path);
    if (root < 2 || !file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 100) return false;
    const int pageSize = PageSizeOf(bytes);
    const int usable = pageSize - std::uint8_t(bytes[20]);
    // What of a key SQLite keeps on the index's page when the key flows over it.
    const qint64 local = qint64(usable - 12) * 32 / 255 - 23;
    const qint64 chainPage = usable - 4;
    const qint64 pages = std::max<qint64>(1, (std::max(keyBytes, local + 1) - local + chainPage - 1) / chainPage);
    const qint64 payload = local + pages * chainPage;  // all of it but `local` on the chain
    // The record: its header (its length, a blob's type, a one-byte integer's), the blob, the number.
    qint64 blob = payload - 8;
    QByteArray header;
    for (int tries = 0; tries < 4; ++tries) {
        const QByteArray types = Varint(quint64(2 * blob + 12)) + char(1);
        header = Varint(quint64(types.size() + 1)) + types;
        blob = payload - header.size() - 1;
    }
    const quint32 loop = quint32(bytes.size() / pageSize) + 1;
    QByteArray cell = Varint(quint64(payload)) + header;
    cell += QByteArray(int(local - header.size()), '\0');
    cell += QByteArray(4, '\0');
    sharedchildpages::Put32(cell, cell.size() - 4, loop);
    const int cells = std::min<int>((usable - 8) / int(cell.size() + 2), 4000);
    QByteArray leaf(pageSize, '\0');
    leaf[0] = char(0x0a);
    int at = usable;
    for (int c = 0; c < cells; ++c) {
        at -= int(cell.size());
        leaf.replace(at, cell.size(), cell);
        sharedchildpages::Put16(leaf, 8 + 2 * c, unsigned(at));
    }
    sharedchildpages::Put16(leaf, 3, unsigned(cells));
    sharedchildpages::Put16(leaf, 5, unsigned(at));
    bytes.replace(qsizetype(root - 1) * pageSize, pageSize, leaf);
    QByteArray chain(pageSize, '\0');
    sharedchildpages::Put32(chain, 0, loop);
    bytes += chain;
    sharedchildpages::Put32(bytes, 28, quint32(bytes.size() / pageSize));
    return file.seek(0) && file.write(bytes) == bytes.size();
}

enum class Lengthened { Sparse, Padded };

// Lengthens the database at `path` to `bytes` (whole pages), sparse or with zeros written, and
// has its header say so.
inline bool Lengthen(const QString& path, qint64 bytes, Lengthened how) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray header = file.read(100);
    if (header.size() < 100) return false;
    const int pageSize = PageSizeOf(header);
    bytes = bytes / pageSize * pageSize;
    if (bytes <= file.size()) return true;
    if (how == Lengthened::Padded) {
        const QByteArray zeros(1 << 20, '\0');
        file.seek(file.size());
        while (file.size() < bytes)
            if (file.write(zeros.constData(), std::min<qint64>(zeros.size(), bytes - file.size())) <= 0) return false;
    } else if (::ftruncate(file.handle(), off_t(bytes)) != 0) {
        return false;
    }
    sharedchildpages::Put32(header, 28, quint32(bytes / pageSize));
    return file.seek(0) && file.write(header) == header.size();
}

}  // namespace longindexkeys
