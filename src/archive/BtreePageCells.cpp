#include "archive/BtreePageCells.h"

namespace btreepagecells {

namespace {

// The first page begins with the file's header; its b-tree header follows.
constexpr int FileHeaderBytes = 100;

enum PageKind : unsigned char { IndexInner = 0x02, TableInner = 0x05, IndexLeaf = 0x0a, TableLeaf = 0x0d };

int Read16(const unsigned char* at) { return (at[0] << 8) | at[1]; }

// SQLite's variable-length integer at `at`, within `end`; -1 when it runs past the end.
qint64 Varint(const unsigned char* at, const unsigned char* end) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end) return -1;
        if (i == 8) return qint64((value << 8) | at[i]);
        value = (value << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80)) return qint64(value);
    }
    return -1;
}

}  // namespace

qint64 LongestPayload(const unsigned char* page, int size, qint64 number) {
    const int header = number == 1 ? FileHeaderBytes : 0;
    if (size < header + 12) return 0;
    const unsigned char kind = page[header];
    if (kind != IndexInner && kind != IndexLeaf && kind != TableLeaf) return 0;
    const int pointers = header + (kind == IndexInner ? 12 : 8);
    const int cells = Read16(page + header + 3);
    // An inner page of an index begins each cell with its child's page number.
    const int payloadAt = kind == IndexInner ? 4 : 0;
    const unsigned char* end = page + size;
    qint64 longest = 0;
    for (int c = 0; c < cells && pointers + 2 * c + 2 <= size; ++c) {
        const int cell = Read16(page + pointers + 2 * c);
        if (cell < pointers || cell + payloadAt >= size) continue;
        const qint64 payload = Varint(page + cell + payloadAt, end);
        if (payload > longest) longest = payload;
    }
    return longest;
}

}  // namespace btreepagecells
