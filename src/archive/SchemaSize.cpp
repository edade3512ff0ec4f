#include "archive/SchemaSize.h"
#include "common/UntrustedFile.h"
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace untrusteddb {

namespace {

// The SQLite file format: a 100-byte header, then the b-tree pages, the first of them holding
// the schema's root after the header.
constexpr int HeaderSize = 100;
constexpr char Magic[] = "SQLite format 3";
constexpr int ReservedBytesField = 20;
constexpr int SmallestUsablePage = 480;
constexpr std::uint8_t LeafTablePage = 0x0d;
constexpr std::uint8_t InteriorTablePage = 0x05;
constexpr int LeafHeader = 8;
constexpr int InteriorHeader = 12;
// Levels below the root: a schema within the bounds needs one at most, even on the smallest pages.
constexpr int DeepestLevel = 2;
// The pages the tree is stored in, together: a schema within the bounds takes a few pages of any
// size, and whatever is read of them is kept while the file is read.
constexpr qint64 MostTreeBytes = qint64(1) << 20;

unsigned Big16(const QByteArray& b, qsizetype at) {
    return (unsigned(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]);
}

quint32 Big32(const QByteArray& b, qsizetype at) { return (quint32(Big16(b, at)) << 16) | Big16(b, at + 2); }

// A number in the file format's variable length (one to nine bytes) at `at`; nullopt when it would
// run to `end`.
std::optional<quint64> Varint(const QByteArray& b, qsizetype at, qsizetype end) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end) return std::nullopt;
        const auto byte = std::uint8_t(b[at + i]);
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return value;
    }
    return value;
}

// The page size the header names; 0 when it names none SQLite would take.
int PageSizeOf(const QByteArray& header) {
    const unsigned named = Big16(header, 16);
    const int size = named == 1 ? 65536 : int(named);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

// `bytes` as read at `offset`, cut or filled with zeros to `size`, as SQLite takes a short read.
QByteArray Held(countedreads::HeldBytes& held, qint64 offset, QByteArray bytes, int size) {
    bytes.resize(size, '\0');
    held[offset] = bytes;
    return bytes;
}

enum class Verdict { Within, TooManyEntries, TooManyBytes, Broken };

// The schema's b-tree, walked from its root on the first page: every entry counted with the bytes
// it holds (its overflow pages too, by the size its cell gives), every page read once and held.
class SchemaTree {
public:
    SchemaTree(const untrusted::UntrustedFile& file, countedreads::HeldBytes& held, int pageSize, int usable,
               QByteArray firstPage)
        : file_(file), held_(held), pageSize_(pageSize), usable_(usable), firstPage_(std::move(firstPage)) {}

    Verdict Walk() { return Visit(1, 0); }

private:
    Verdict Visit(quint32 number, int level) {
        // A page met twice is a tree that loops.
        if (number < 1 || !visited_.insert(number).second) return Verdict::Broken;
        if ((treeBytes_ += pageSize_) > MostTreeBytes) return Verdict::TooManyBytes;
        const QByteArray page = number == 1 ? firstPage_ : Page(number);
        if (page.size() < pageSize_) return Verdict::Broken;
        const int start = number == 1 ? HeaderSize : 0;
        const auto kind = std::uint8_t(page[start]);
        const unsigned cells = Big16(page, start + 3);
        // SQLite takes no page below the root without a cell.
        if (cells == 0 && number != 1) return Verdict::Broken;
        if (kind == LeafTablePage) return Leaf(page, start, cells);
        if (kind != InteriorTablePage) return Verdict::Broken;
        // Every page below holds an entry at least: more of them than entries allowed is too many,
        // and so is a tree deeper than the entries allowed ever need.
        if (cells + 1 > unsigned(MostSchemaEntries) || level >= DeepestLevel) return Verdict::TooManyEntries;
        return Interior(page, start, cells, level);
    }

    Verdict Leaf(const QByteArray& page, int start, unsigned cells) {
        if (start + LeafHeader + 2 * qsizetype(cells) > usable_) return Verdict::Broken;
        for (unsigned c = 0; c < cells; ++c) {
            const unsigned cellAt = Big16(page, start + LeafHeader + 2 * c);
            const std::optional<quint64> size = Varint(page, cellAt, usable_);
            if (!size) return Verdict::Broken;
            if (++entries_ > MostSchemaEntries) return Verdict::TooManyEntries;
            if (*size > quint64(MostSchemaBytes) || (bytes_ += qint64(*size)) > MostSchemaBytes)
                return Verdict::TooManyBytes;
        }
        return Verdict::Within;
    }

    Verdict Interior(const QByteArray& page, int start, unsigned cells, int level) {
        if (start + InteriorHeader + 2 * qsizetype(cells) > usable_) return Verdict::Broken;
        std::vector<quint32> children;
        for (unsigned c = 0; c < cells; ++c) {
            const unsigned cellAt = Big16(page, start + InteriorHeader + 2 * c);
            if (cellAt + 4 > unsigned(usable_)) return Verdict::Broken;
            children.push_back(Big32(page, cellAt));
        }
        children.push_back(Big32(page, start + 8));
        for (const quint32 child : children)
            if (const Verdict v = Visit(child, level + 1); v != Verdict::Within) return v;
        return Verdict::Within;
    }

    // The page whole, as read now and held from now on; shorter when the file does not hold it.
    QByteArray Page(quint32 number) {
        const qint64 offset = qint64(number - 1) * pageSize_;
        const QByteArray bytes = file_.Read(offset, pageSize_);
        if (bytes.size() == pageSize_) held_[offset] = bytes;
        return bytes;
    }

    const untrusted::UntrustedFile& file_;
    countedreads::HeldBytes& held_;
    const int pageSize_;
    const int usable_;
    const QByteArray firstPage_;
    std::set<quint32> visited_;
    qint64 entries_ = 0;
    qint64 bytes_ = 0;
    qint64 treeBytes_ = 0;
};

}  // namespace

bool SchemaWithinBound(const untrusted::UntrustedFile& file, countedreads::HeldBytes& held, QString* why) {
    held.clear();
    const QByteArray header = Held(held, 0, file.Read(0, HeaderSize), HeaderSize);
    // Not a database SQLite reads: it refuses the very header held here.
    if (!header.startsWith(QByteArray(Magic, sizeof Magic))) return true;
    const int pageSize = PageSizeOf(header);
    if (pageSize == 0 || pageSize - std::uint8_t(header[ReservedBytesField]) < SmallestUsablePage) return true;
    const QByteArray rest = Held(held, HeaderSize, file.Read(HeaderSize, pageSize - HeaderSize), pageSize - HeaderSize);
    const auto rootKind = std::uint8_t(rest[0]);
    // A first page that is no table's page: SQLite finds that on the same bytes.
    if (rootKind != LeafTablePage && rootKind != InteriorTablePage) return true;
    SchemaTree tree(file, held, pageSize, pageSize - std::uint8_t(header[ReservedBytesField]), header + rest);
    switch (tree.Walk()) {
    case Verdict::Within: return true;
    case Verdict::TooManyEntries:
        *why = QStringLiteral("schéma databáze má víc než %1 položek").arg(MostSchemaEntries);
        return false;
    case Verdict::TooManyBytes:
        *why = QStringLiteral("schéma databáze je větší než %1 KiB").arg(MostSchemaBytes / 1024);
        return false;
    case Verdict::Broken:
        // Below the root: SQLite would read every leaf it can before it meets one it cannot.
        *why = QStringLiteral("schéma databáze je poškozené");
        return false;
    }
    return true;
}

}  // namespace untrusteddb
