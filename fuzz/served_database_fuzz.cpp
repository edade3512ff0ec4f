// Feeds another station's yearly database to the archive query of a probe that station serves:
// the file's bytes as they come, a real database with bytes changed, a database made by
// statements of the input (its schema, views, generated columns, values), or a real database
// whose table pages share their children.
// Input: [how] then, by how % 10:
//   0  the file's bytes;
//   1  changes to a real database of 2000 records: 4 bytes each, a 24-bit offset and a byte;
//   2  SQL text run on a new database before it is served (nothing attached, bounded);
//   3  the column definitions of the record table: "CREATE TABLE S_zaznam (" + text + ")";
//   4  the body of a view in its place: "CREATE VIEW S_zaznam AS " + text;
//   5  the values of a record of the plain table: "INSERT INTO S_zaznam VALUES (" + text + ")";
//   6  a schema of entries of their own beside the plain record table and its index, small or
//      large, made from five bytes and a text: a 16-bit count of entries, their kinds (two bits
//      of the byte for each entry in turn: table, index, view, trigger), how many times each
//      entry's statement repeats the text (1 + the byte squared, up to 64 KiB of statement), how
//      many times a view or trigger names the entry below it (the byte's low four bits) and
//      which entry that is (its high four bits: 1 + that many entries back, the record table
//      below the first), and the text: table "x<n>" with a column whose default is the text, per
//      repeat; index "x<n>" on S_zaznam whose condition is the text; view "x<n>" selecting the
//      text and, as often as the fan says, the entry below; trigger "x<n>" on S_zaznam whose body
//      selects the text from the entry below, per repeat and as often as the fan says. So views
//      and triggers name each other, chained down to the record table and fanned out at every
//      step. Tables share the record table's pages and indexes its index's, as SQLite takes them
//      when it reads the schema;
//   7  a real database of 2000 records, with the station's indexes or without them (the low bit of
//      the first byte), whose table tree, or index on time (the fourth bit), gets 1 to 4 levels
//      above it (the next two bits) of pages whose cells all point at the one page below, as many
//      cells as the next two bytes say (up to what a page takes): a few pages that a scan walks
//      hundreds of millions of times; the rest of the input then changes its bytes as in 1;
//   8  a real database of 2000 records whose index on time holds keys as long as the next three
//      bytes say (times 256), their chains through one page that leads back to itself; then
//      changed as in 1;
//   9  a real database of 2000 records as in 1.
//  Before any change, a real database of modes 7, 8 and 9 has the page size the second byte
//  says (512 << its low three bits), and once changed it is lengthened as the third and fourth
//  bytes say: by that many times 64 KiB, made sparse or padded with zero pages (the second byte's
//  high bit). So every mode of a real database meets page sizes from 512 to 65536 bytes and
//  lengths from its own to 4 GiB.
//
// The year is read as the archive query reads another station's file on that folder's reader
// (ReadYear with its watch), here on the fuzzer's thread. Beyond "no crash": the read ends (a
// hang or a run without end is a finding of its own), its whole cost is bounded (the processor
// time of the read at 1 s, the memory it takes at its height, SQLite's and every other allocation
// together, and SQLite's share of it, at 100 MiB), its work stays within the bound of the query,
// whatever the file's length, and it gives rows within the year's bound, or none, or a failure
// that names the file.
#include "FuzzSupport.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveYearRead.h"
#include "archive/CountedReadVfs.h"
#include "archive/DayCount.h"
#include "archive/UntrustedDatabase.h"
#include "common/WorkProgress.h"
#include "support/LongIndexKeys.h"
#include "support/SharedChildPages.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sanitizer/allocator_interface.h>
#include <sqlite3.h>

namespace {

constexpr const char* Target = "served_database_fuzz";
constexpr int TemplateRecords = 2000;
// SQLite's memory a read may take at its height: the station's page cache and far more.
constexpr sqlite3_int64 MostMemory = sqlite3_int64(64) << 20;
// All the memory a read may take at its height beyond what was held before it: SQLite's, and the
// rows of a year at its bound with room to spare.
constexpr qint64 MostReadMemory = qint64(100) << 20;
// The processor time a read may take, instrumented as it is here: a good year read takes
// milliseconds, and the work a file of the sizes made here may cost a fraction of a second.
constexpr double MostReadSeconds = 1.0;
// How far the work may go past its bound: the steps and page visits are looked at every thousand
// steps (a step walks a few levels of a tree, no chain of a long value), the bytes at every read.
constexpr qint64 StepsPastTheBound = 1000;
constexpr qint64 PageVisitsPastTheBound = 1000 * 64;
constexpr qint64 BytesPastTheBound = 65536;
constexpr const char* RecordColumns = "ID_Z LONG, Cas_Zaznam DATE, Pocet_Imp LONG, Cas_mereni LONG, T SINGLE, H SHORT, Tint SHORT";
const QDateTime YearStart(QDate(2026, 1, 1), QTime(0, 0));

struct Harness : fuzzsupport::FuzzStation {
    Harness() {
        server = station.folder.File(QStringLiteral("server"));
        file = archivefiles::DbFile(server, 1, 2026);
        QDir().mkpath(QFileInfo(file).path());
        ProbeRecord& probe = station.probes[1];
        probe.Type = QStringLiteral("TRV3D");
        probe.Name = QStringLiteral("Vzdalena");
        probe.Unit = QStringLiteral("uSv/h");
        probe.Connection = QStringLiteral("FILE:") + server;
        probe.Configuration = QStringLiteral("TRV3D - FILE:K01");
        realDatabase = MadeTemplate();
        realTableAlone = MadeTemplate(false);
    }

    // A database as a station writes it, with its indexes or without them, at the page size, read
    // back as bytes.
    QByteArray MadeTemplate(bool indexes = true, int pageSize = 4096) const {
        const QString path = station.folder.File(QStringLiteral("%1%2.MDB").arg(indexes ? "template" : "table").arg(pageSize));
        QString error;
        fuzzsupport::Check(ArchiveDatabase::Create(path, &error), Target, "no template database");
        {
            ArchiveDatabase db;
            fuzzsupport::Check(db.Open(path, ArchiveDatabase::Access::ReadWrite), Target, "template not opened");
            if (pageSize != 4096)
                fuzzsupport::Check(db.Exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize)) && db.Exec("VACUUM"),
                                   Target, "template's page size not set");
            fuzzsupport::Check(
                db.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                                       "INSERT INTO S_zaznam SELECT i + 1, ? + i / 1440.0, 12000 + i % 100, 60, 20.5, "
                                       "40, 60 FROM n"),
                        {TemplateRecords, daycount::FromDateTime(YearStart)}),
                Target, "template not filled");
            if (!indexes)
                for (const char* statement : {"DROP INDEX S_zaznam_ID_Z", "DROP INDEX S_zaznam_Cas", "VACUUM"})
                    fuzzsupport::Check(db.Exec(QLatin1String(statement)), Target, "template's indexes not dropped");
        }
        QFile f(path);
        fuzzsupport::Check(f.open(QIODevice::ReadOnly), Target, "template not read");
        return f.readAll();
    }

    void PutFile(QByteArrayView bytes) const {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(bytes.data(), bytes.size());
    }

    // The real database at a page size from 512 to 65536 bytes, made the first time it is asked for.
    const QByteArray& Real(int pageSizeCode, bool indexes = true) {
        const int pageSize = 512 << (pageSizeCode & 7);
        QByteArray& made = (indexes ? realBySize : tableBySize)[pageSizeCode & 7];
        if (made.isEmpty()) made = pageSize == 4096 ? (indexes ? realDatabase : realTableAlone) : MadeTemplate(indexes, pageSize);
        return made;
    }

    QString server, file;
    QByteArray realDatabase, realTableAlone;
    QByteArray realBySize[8], tableBySize[8];
};

// The bytes of a real database's input before its changes: the page size and the length.
struct Shape {
    int pageSizeCode = 3;  // 4096
    qint64 length = 0;
    longindexkeys::Lengthened how = longindexkeys::Lengthened::Sparse;
};

Shape ShapeOf(QByteArrayView& input) {
    Shape shape;
    if (input.size() < 3) return shape;
    shape.pageSizeCode = std::uint8_t(input[0]) & 7;
    shape.how = std::uint8_t(input[0]) & 0x80 ? longindexkeys::Lengthened::Padded : longindexkeys::Lengthened::Sparse;
    shape.length = qint64((std::uint8_t(input[1]) << 8) | std::uint8_t(input[2])) << 16;
    // Zero pages written take the time of writing them: a padded file stays within 64 MiB.
    if (shape.how == longindexkeys::Lengthened::Padded) shape.length = std::min<qint64>(shape.length, qint64(64) << 20);
    input = input.sliced(3);
    return shape;
}

void Lengthen(const Harness& h, const Shape& shape) {
    if (shape.length > 0) longindexkeys::Lengthen(h.file, shape.length, shape.how);
}

QByteArray Patched(const QByteArray& real, QByteArrayView patches) {
    QByteArray bytes = real;
    for (qsizetype i = 0; i + 4 <= patches.size(); i += 4) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(patches.data() + i);
        const qsizetype offset = qsizetype((p[0] << 16) | (p[1] << 8) | p[2]) % bytes.size();
        bytes[offset] = char(p[3]);
    }
    return bytes;
}

// The input's statements may make any schema and rows, and nothing beyond this one file.
int OnlyThisFile(void*, int action, const char* name, const char*, const char*, const char*) {
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
    if (action != SQLITE_PRAGMA) return SQLITE_OK;
    for (const char* allowed : {"writable_schema", "page_size", "auto_vacuum", "encoding", "user_version"})
        if (name && sqlite3_stricmp(name, allowed) == 0) return SQLITE_OK;
    return SQLITE_DENY;
}

int Budget(void* steps) { return ++*static_cast<int*>(steps) > 10000; }

void MadeBy(const QString& path, QByteArrayView sql) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_exec(db, "PRAGMA max_page_count = 2048", nullptr, nullptr, nullptr);
    int steps = 0;
    sqlite3_progress_handler(db, 1000, Budget, &steps);
    sqlite3_set_authorizer(db, OnlyThisFile, nullptr);
    const std::string text(sql.data(), std::size_t(sql.size()));
    sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The longest statement the reading station takes, and the most the entries hold together, so
// that a file is made in moments and stays within a few MiB.
constexpr qsizetype LongestStatement = 64 * 1024;
constexpr qsizetype MostEntryBytes = 6 << 20;

QByteArray Quoted(QByteArray text) { return "'" + text.replace('\'', "''") + "'"; }

// Stands in an entry's statement for the name of the entry below it, put in as the schema is made.
constexpr char Below[] = "\x01" "below" "\x01";

// The memory taken while a read runs: the height the process's allocations reach, every thread's
// together, over what they held at the read's start.
class ReadMemory {
public:
    ReadMemory() {
        fuzzsupport::Check(__sanitizer_install_malloc_and_free_hooks(Allocated, Released) != 0, Target,
                           "the allocations cannot be watched");
    }
    void Start() {
        start_ = qint64(__sanitizer_get_current_allocated_bytes());
        height_ = start_.load();
        watching_ = true;
    }
    qint64 Height() {
        watching_ = false;
        return height_ - start_;
    }

private:
    static void Allocated(const volatile void*, std::size_t) {
        if (!watching_) return;
        const qint64 now = qint64(__sanitizer_get_current_allocated_bytes());
        for (qint64 height = height_; now > height && !height_.compare_exchange_weak(height, now);) {
        }
    }
    // The height is reached by an allocation; the sanitizer takes hooks only in pairs.
    static void Released(const volatile void*) {}
    static inline std::atomic<bool> watching_{false};
    static inline std::atomic<qint64> start_{0}, height_{0};
};

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// What an entry of a kind is made of: its type, the table it belongs to, its pages and its
// statement around its name, the text repeated `times` as that kind repeats it.
struct EntryKind {
    const char* type;
    const char* table;  // null: its own name
    const char* pagesOf;  // the entry whose pages it shares; null: none
    QByteArray before, after;
};

EntryKind KindOf(int kind, const QByteArray& text, int times, int fan) {
    QByteArray body;
    auto repeated = [&](auto piece, const char* between) {
        // Room kept for the name and the words around the body.
        for (int k = 0; k < times && body.size() < LongestStatement - 256; ++k) body += (k ? between : "") + piece(k);
        return body;
    };
    const auto bracketed = [&](int) { return "(" + text + ")"; };
    // The entry below, named `fan` times.
    QByteArray belowNamed, belowJoined = "S_zaznam";
    for (int f = 0; f < fan; ++f) {
        belowNamed += ", (SELECT 1 FROM " + QByteArray(Below) + ")";
        belowJoined += ", " + QByteArray(Below);
    }
    switch (kind) {
    case 0:
        return {"table", nullptr, "S_zaznam", "CREATE TABLE ",
                " (" + repeated([&](int k) { return "c" + QByteArray::number(k) + " DEFAULT (" + text + ")"; }, ", ") + ")"};
    case 1:
        return {"index", "S_zaznam", "S_zaznam_Cas", "CREATE INDEX ", " ON S_zaznam (ID_Z) WHERE " + repeated(bracketed, " AND ")};
    case 2: return {"view", nullptr, nullptr, "CREATE VIEW ", " AS SELECT " + repeated(bracketed, ", ") + belowNamed};
    default:
        return {"trigger", "S_zaznam", nullptr, "CREATE TRIGGER ",
                " AFTER INSERT ON S_zaznam BEGIN " +
                    repeated([&](int) { return "SELECT (" + text + ") FROM " + belowJoined + ";"; }, " ") + " END"};
    }
}

// Entries put into the schema as their statements stand, without SQLite making what they name: a
// schema of tens of thousands of entries, or of sixty large ones, made in moments.
void WithEntriesOfTheirOwn(const QString& path, QByteArrayView input) {
    if (input.size() < 5) return MadeBy(path, {});
    const int count = (std::uint8_t(input[0]) << 8) | std::uint8_t(input[1]);
    const int kinds = std::uint8_t(input[2]);
    const int times = 1 + std::uint8_t(input[3]) * std::uint8_t(input[3]);
    const int fan = std::uint8_t(input[4]) & 0x0f;
    const int back = 1 + (std::uint8_t(input[4]) >> 4);
    const QByteArray text = input.sliced(5).toByteArray();
    // The entry `back` entries before, or the record table below the first.
    const QByteArray below = "CASE WHEN i >= " + QByteArray::number(back) + " THEN 'x' || (i - " +
                             QByteArray::number(back) + ") ELSE 'S_zaznam' END";
    QByteArray sql = "CREATE TABLE S_zaznam (" + QByteArray(RecordColumns) +
                     "); CREATE INDEX S_zaznam_Cas ON S_zaznam (Cas_Zaznam); PRAGMA writable_schema = ON;";
    // One statement per place of the kinds byte: entries n, n + 4, n + 8 ... are of its kind.
    for (int place = 0; place < 4; ++place) {
        const EntryKind kind = KindOf((kinds >> (2 * place)) & 3, text, times, fan);
        const qsizetype size = kind.before.size() + kind.after.size() + 8;
        const int made = int(std::min<qsizetype>(count, MostEntryBytes / size));
        const QByteArray name = "'x' || i";
        sql += " WITH RECURSIVE n(i) AS (SELECT " + QByteArray::number(place) + " UNION ALL SELECT i + 4 FROM n WHERE i + 4 < " +
               QByteArray::number(made) + ") INSERT INTO sqlite_schema SELECT '" + kind.type + "', " + name + ", " +
               (kind.table ? Quoted(kind.table) : name) + ", " +
               (kind.pagesOf ? "(SELECT rootpage FROM sqlite_schema WHERE name = '" + QByteArray(kind.pagesOf) + "')"
                             : QByteArray("0")) +
               ", " + Quoted(kind.before) + " || " + name + " || replace(" + Quoted(kind.after) + ", " + Quoted(Below) +
               ", " + below + ") FROM n WHERE i < " +
               QByteArray::number(made) + ";";
    }
    MadeBy(path, sql);
}

// The file changed as in 1, then lengthened.
void ChangedAndLengthened(const Harness& h, QByteArrayView patches, const Shape& size) {
    QFile f(h.file);
    if (!f.open(QIODevice::ReadWrite)) std::abort();
    const QByteArray changed = Patched(f.readAll(), patches);
    f.seek(0);
    f.write(changed);
    f.close();
    Lengthen(h, size);
}

// A real database whose table or index pages share their children, then changed as in 1.
void WithSharedChildPages(Harness& h, QByteArrayView input) {
    Shape size = ShapeOf(input);
    if (input.size() < 3) return h.PutFile({});
    const auto shape = std::uint8_t(input[0]);
    const int levels = 1 + ((shape >> 1) & 3);
    const int cells = (std::uint8_t(input[1]) << 8) | std::uint8_t(input[2]);
    const bool ofTheIndex = (shape & 8) && !(shape & 1);
    h.PutFile(h.Real(size.pageSizeCode, !(shape & 1)));
    if (ofTheIndex)
        sharedchildpages::ShareIndexChildren(h.file, "S_zaznam_Cas", levels, cells);
    else
        sharedchildpages::ShareChildren(h.file, "S_zaznam", levels, cells);
    ChangedAndLengthened(h, input.sliced(3), size);
}

// A real database whose index on time holds long keys, then changed as in 1 and lengthened.
void WithLongKeys(Harness& h, QByteArrayView input) {
    Shape size = ShapeOf(input);
    if (input.size() < 3) return h.PutFile({});
    const qint64 keyBytes = qint64((std::uint8_t(input[0]) << 16) | (std::uint8_t(input[1]) << 8) | std::uint8_t(input[2])) << 8;
    h.PutFile(h.Real(size.pageSizeCode));
    longindexkeys::LongKeys(h.file, "S_zaznam_Cas", keyBytes);
    ChangedAndLengthened(h, input.sliced(3), size);
}

// A real database at a page size, changed as in 1 and lengthened.
void Reshaped(Harness& h, QByteArrayView input) {
    const Shape size = ShapeOf(input);
    h.PutFile(Patched(h.Real(size.pageSizeCode), input));
    Lengthen(h, size);
}

// One read of the year file as the archive query reads another station's, with what it cost:
// its processor time, the memory it took at its height over what was held before it (all of it,
// and SQLite's), and its work.
struct Read {
    YearJob job;
    double seconds = 0;
    qint64 memory = 0;
    sqlite3_int64 sqliteMemory = 0;
    untrusteddb::Work done;
};

Read ReadTheYear(const QString& file) {
    static ReadMemory memory;
    Read read;
    read.job.path = file;
    // A day's query, of the day the real database's records begin on.
    read.job.range = {2026, YearStart, YearStart.addDays(1)};
    WorkProgress progress;
    const std::atomic<bool> givenUp{false};
    const untrusteddb::Watch watch{&progress, &givenUp, std::nullopt, &read.done};
    const sqlite3_int64 sqliteBefore = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    const double secondsBefore = ProcessorSeconds();
    memory.Start();
    {
        const countedreads::Scope counted(&progress);
        ReadYear(read.job, &watch);
    }
    read.memory = memory.Height();
    read.seconds = ProcessorSeconds() - secondsBefore;
    read.sqliteMemory = sqlite3_memory_highwater(0) - sqliteBefore;
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness h;
    if (size < 1) return 0;
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray text = rest.toByteArray();
    switch (data[0] % 10) {
    case 0: h.PutFile(rest); break;
    case 1: h.PutFile(Patched(h.realDatabase, rest)); break;
    case 2: MadeBy(h.file, text); break;
    case 3: MadeBy(h.file, "CREATE TABLE S_zaznam (" + text + ")"); break;
    case 4: MadeBy(h.file, "CREATE VIEW S_zaznam AS " + text); break;
    case 5: MadeBy(h.file, "CREATE TABLE S_zaznam (" + QByteArray(RecordColumns) + "); INSERT INTO S_zaznam VALUES (" + text + ")"); break;
    case 6: WithEntriesOfTheirOwn(h.file, rest); break;
    case 7: WithSharedChildPages(h, rest); break;
    case 8: WithLongKeys(h, rest); break;
    default: Reshaped(h, rest); break;
    }

    const Read read = ReadTheYear(h.file);
    const YearJob& job = read.job;
    // A busy machine may stretch a read's processor time now and then (the sanitizer's allocator
    // giving memory back, page faults): a read past the bound is done again, and counts only when
    // it is past the bound again. Its work is the same each time, and bounded by the file's size.
    const double seconds =
        read.seconds < MostReadSeconds ? read.seconds : std::min(read.seconds, ReadTheYear(h.file).seconds);
    fuzzsupport::Check(seconds < MostReadSeconds, Target, "processor time beyond the bound");
    fuzzsupport::Check(read.memory < MostReadMemory, Target, "memory of the read beyond the bound");
    fuzzsupport::Check(read.sqliteMemory < MostMemory, Target, "SQLite's memory beyond the bound");
    const untrusteddb::Work bound = WorkOfAYear(job.range);
    fuzzsupport::Check(read.done.steps <= bound.steps + StepsPastTheBound, Target, "steps beyond the bound of the query");
    fuzzsupport::Check(read.done.pageVisits <= bound.pageVisits + PageVisitsPastTheBound, Target,
                       "page visits beyond the bound of the query");
    fuzzsupport::Check(read.done.bytesRead <= bound.bytesRead + BytesPastTheBound, Target,
                       "bytes read beyond the bound of the query");
    if (!job.error.isEmpty()) {
        fuzzsupport::Check(job.error.contains(h.file), Target, "a failure that does not name the file");
        fuzzsupport::Check(job.rows.empty(), Target, "rows kept from a failed read");
    } else if (job.read == YearRead::Rows) {
        fuzzsupport::Check(!job.rows.empty() && job.rows.size() <= std::size_t(MaxRowsPerYear), Target,
                           "rows outside the year's bound");
    } else {
        fuzzsupport::Check(job.rows.empty(), Target, "rows of a year said to have none or too many");
    }
    return 0;
}
