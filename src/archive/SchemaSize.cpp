#include "archive/SchemaSize.h"
#include "common/UntrustedFile.h"
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace untrusteddb {

namespace {

// The SQLite file format: a 100-byte header, then the b-tree pages, the first of them holding
// the schema's root after the header.
constexpr int HeaderSize = 100;
constexpr char Magic[] = "SQLite format 3";
constexpr std::uint8_t LeafTablePage = 0x0d;
constexpr std::uint8_t InteriorTablePage = 0x05;
constexpr int LeafHeader = 8;
constexpr int InteriorHeader = 12;

unsigned Big16(const QByteArray& b, int at) { return (unsigned(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]); }

quint32 Big32(const QByteArray& b, int at) { return (quint32(Big16(b, at)) << 16) | Big16(b, at + 2); }

// The page size the header names; 0 when it names none SQLite would take.
int PageSizeOf(const QByteArray& header) {
    const unsigned named = Big16(header, 16);
    const int size = named == 1 ? 65536 : int(named);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

bool TooLarge(QString* why) {
    *why = QStringLiteral("schéma databáze má víc než %1 položek").arg(MostSchemaEntries);
    return false;
}

// Below the root: SQLite would read every leaf it can before it meets one it cannot.
bool Broken(QString* why) {
    *why = QStringLiteral("schéma databáze je poškozené");
    return false;
}

}  // namespace

bool SchemaWithinBound(const untrusted::UntrustedFile& file, QString* why) {
    const QByteArray header = file.Read(0, HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith(QByteArray(Magic, sizeof Magic))) return true;
    const int pageSize = PageSizeOf(header);
    if (pageSize == 0) return true;
    const QByteArray root = file.Read(0, pageSize);
    if (root.size() < HeaderSize + InteriorHeader) return true;
    const auto kind = std::uint8_t(root[HeaderSize]);
    const unsigned cells = Big16(root, HeaderSize + 3);
    if (kind == LeafTablePage) {
        return cells <= unsigned(MostSchemaEntries) || TooLarge(why);
    }
    if (kind != InteriorTablePage) return true;
    // Every leaf below holds one entry at least: more leaves than entries allowed is too large.
    if (cells + 1 > unsigned(MostSchemaEntries)) return TooLarge(why);
    std::vector<quint32> leaves{Big32(root, HeaderSize + 8)};
    for (unsigned c = 0; c < cells; ++c) {
        const int pointerAt = HeaderSize + InteriorHeader + int(2 * c);
        if (pointerAt + 2 > root.size()) return Broken(why);
        const int cellAt = int(Big16(root, pointerAt));
        if (cellAt + 4 > root.size()) return Broken(why);
        leaves.push_back(Big32(root, cellAt));
    }
    qint64 entries = 0;
    for (const quint32 leaf : leaves) {
        if (leaf < 2) return Broken(why);
        const QByteArray page = file.Read(qint64(leaf - 1) * pageSize, LeafHeader);
        if (page.size() < LeafHeader) return Broken(why);
        // A schema two levels deep under its root holds thousands of entries.
        if (std::uint8_t(page[0]) != LeafTablePage) return TooLarge(why);
        entries += Big16(page, 3);
    }
    return entries <= MostSchemaEntries || TooLarge(why);
}

}  // namespace untrusteddb
