#include "archive/ShareCopier.h"
#include "archive/FileCopy.h"
#include "support/HangingShare.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <functional>
#include <future>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Only bounds a wait that must end: the test's processes' rest (PatientWait), which a busy
// machine never adds to.
constexpr int Generous = 30000;

// The copier once it has nothing left to do; false once the test's processes rested `restMs`
// without that.
bool Settled(ShareCopier& copier, int restMs = Generous) {
    return WaitPatiently([&] { return copier.WaitIdle(0); }, restMs, {}, 5);
}

// The copy once it is over, the same way.
bool Done(const std::shared_ptr<ShareCopier::Pending>& copy, int restMs = Generous) {
    return WaitPatiently([&] { return copy->WaitFor(std::chrono::milliseconds(0)); }, restMs, {}, 5);
}

// The share a destination lies in, as a caller names it.
QString ShareOf(const QString& destination) { return QFileInfo(destination).path(); }

// Journal names are looked for beside a database only: a copy of a database removes what
// stands at its journals' names in the share (it would be played into the new copy), while a
// copy of any other file (the current data, the configuration, the end's "OFF") touches no
// name but its own, and costs no look-ups on a network share.
TEST(ShareCopier, JournalNamesAreRemovedBesideADatabaseOnly) {
    struct Case {
        const char* what;
        const char* name;
        bool database;
    } cases[] = {{"the current data", "didu.akt", false},
                 {"the configuration", "didu.cfg", false},
                 {"a database", "S01_2026.MDB", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir station, shared;
        const QString source = station.filePath(c.name), destination = shared.filePath(c.name);
        if (c.database) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            Write(source, "13.12.2026 10:00:00\r\nOFF\r\n");
        }
        for (const char* journal : {"-journal", "-wal", "-shm"}) Write(destination + journal, "left there");
        ShareCopier copier;
        QString error;
        ASSERT_TRUE(copier.Copy(source, destination, &error)) << error.toStdString();
        EXPECT_EQ(Read(destination), Read(source));
        for (const char* journal : {"-journal", "-wal", "-shm"})
            EXPECT_EQ(QFileInfo::exists(destination + journal), !c.database) << journal;
    }
}

TEST(ShareCopier, CopiesEachNotedFileOnceWhenTheBatchStarts) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S01_2026.MDB"), shared = dir.filePath("shared.MDB");
    Write(source, "first");
    ShareCopier copier;
    copier.Queue(ShareOf(shared), source, shared);
    copier.Queue(ShareOf(shared), source, shared);
    ASSERT_TRUE(Settled(copier));
    EXPECT_FALSE(QFile::exists(shared));  // nothing before the batch starts

    Write(source, "second");
    copier.StartBatch();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(shared), "second");
    const auto results = copier.TakeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].copied);
    EXPECT_TRUE(copier.TakeResults().empty());
}

TEST(ShareCopier, NeverCopiesAFileWhileItIsWritten) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S02_2026.MDB"), shared = dir.filePath("shared.MDB");
    Write(source, "old");
    ShareCopier copier;
    {
        auto writing = copier.LockForWriting(source);
        copier.Queue(ShareOf(shared), source, shared);
        copier.StartBatch();
        EXPECT_FALSE(copier.WaitIdle(100));  // the copy waits for the write to end
        Write(source, "new");
    }
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(shared), "new");
}

// A copy waits while its destination is being written, however the two name the file: a
// shared file has one writer at a time.
TEST(ShareCopier, CopyWaitsForTheWriterOfItsDestinationWhateverItsSpelling) {
    QTemporaryDir dir, links;
    const QString source = dir.filePath("S04_2026.MDB"), shared = dir.filePath("shared.MDB");
    ASSERT_TRUE(QFile::link(dir.path(), links.filePath("share")));
    const QString spellings[] = {
        shared,
        dir.path() + "//shared.MDB",
        links.filePath("share") + "/shared.MDB",
        dir.filePath("SHARED.mdb"),  // the file there in another letter case
    };
    for (const QString& spelled : spellings) {
        SCOPED_TRACE(spelled.toStdString());
        Write(shared, "old");
        Write(source, "new");
        ShareCopier copier;
        {
            auto writing = copier.LockForWriting(shared);
            copier.Queue(ShareOf(spelled), source, spelled);
            copier.StartBatch();
            EXPECT_FALSE(copier.WaitIdle(100));  // the copy waits for the other writer
            EXPECT_EQ(Read(shared), "old");
        }
        ASSERT_TRUE(Settled(copier));
        EXPECT_EQ(Read(shared), "new");
        const auto results = copier.TakeResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].copied) << results[0].error.toStdString();
    }
}

TEST(ShareCopier, ReportsAFailedCopyAndFinishesQueuedCopiesWhenItEnds) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S03_2026.MDB");
    Write(source, "data");
    {
        ShareCopier copier;
        copier.Queue(ShareOf(dir.filePath("a.MDB")), dir.filePath("missing.MDB"), dir.filePath("a.MDB"));
        copier.StartBatch();
        ASSERT_TRUE(Settled(copier));
        const auto results = copier.TakeResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].copied);
        EXPECT_FALSE(results[0].error.isEmpty());
        copier.Queue(ShareOf(dir.filePath("b.MDB")), source, dir.filePath("b.MDB"));  // noted, batch never started
    }
    EXPECT_EQ(Read(dir.filePath("b.MDB")), "data");
}

// A write that hangs in the share (a network mount whose server went away) keeps no lock on
// the database it copies: the next record goes in at once, and the copy publishes the
// database whole as it held after a record, never one caught between two.
TEST(ShareCopier, AWriteHangingInTheShareLeavesItsDatabaseFreeForTheNextRecord) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S05_2026.MDB"), shared = dir.filePath("shared.MDB");
    Write(source, "first");
    HangingShare share;
    ShareCopier copier;
    copier.UseWriter(share.Writer());
    copier.Queue(ShareOf(shared), source, shared);
    copier.StartBatch();
    ASSERT_TRUE(share.WaitHanging());

    auto nextRecord = std::async(std::launch::async, [&] {
        const auto writing = copier.LockForWriting(source);
        Write(source, "second");
    });
    // Before the share's watchdog, both counting the test's processes' rest: a record held by
    // the hung share rests, one a busy machine delays does not.
    const auto recorded = [&] { return nextRecord.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    EXPECT_TRUE(WaitPatiently(recorded, HangingShare::WatchdogMs / 2)) << "the next record waited for the share";
    EXPECT_FALSE(share.Expired());
    share.Release();
    nextRecord.get();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(shared), "second");

    Write(source, "third");
    copier.Queue(ShareOf(shared), source, shared);
    copier.StartBatch();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(shared), "third");
}

// The single files a caller waits for take a lane of their own: one that hangs holds up
// neither the archive's copies nor its caller, who may stop waiting; the copies handed over
// to the same file meanwhile become one, made with the latest source, once the share answers.
TEST(ShareCopier, ASingleFileHangingInTheShareHoldsUpNeitherItsCallerNorTheArchive) {
    QTemporaryDir dir, share;
    const QString current = dir.filePath("DIDU.AKT"), database = dir.filePath("S01_2026.MDB");
    const QString sharedCurrent = share.filePath("didu.akt");
    const QString sharedDatabase = share.filePath("DATABASE/2026/S01_2026.MDB");
    ASSERT_TRUE(QDir(share.path()).mkdir("DATABASE"));
    Write(current, "cycle 1");
    Write(database, "records");
    HangingShare hanging([&](const QString& destination) { return destination == sharedCurrent; });
    ShareCopier copier;
    copier.UseWriter(hanging.Writer());

    const auto first = copier.Send(ShareOf(sharedCurrent), current, sharedCurrent);
    ASSERT_TRUE(hanging.WaitHanging());
    EXPECT_FALSE(first->WaitFor(std::chrono::milliseconds(0)));
    Write(current, "cycle 2");
    const auto second = copier.Send(ShareOf(sharedCurrent), current, sharedCurrent);
    Write(current, "cycle 3");
    const auto third = copier.Send(ShareOf(sharedCurrent), current, sharedCurrent);
    EXPECT_EQ(second, third);  // one copy waiting for the file
    EXPECT_FALSE(third->WaitFor(std::chrono::milliseconds(0)));

    // The archive lane makes the year's folder and copies meanwhile.
    copier.Queue(share.path(), database, sharedDatabase);
    copier.StartBatch();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(sharedDatabase), "records");
    const auto archived = copier.TakeResults();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_TRUE(archived[0].copied) << archived[0].error.toStdString();

    EXPECT_FALSE(hanging.Expired());
    hanging.Release();
    for (const auto& pending : {first, third}) {
        ASSERT_TRUE(Done(pending));
        EXPECT_TRUE(pending->Outcome().copied) << pending->Outcome().error.toStdString();
    }
    EXPECT_EQ(hanging.Finished(), 3);  // the database, and the current data twice
    EXPECT_EQ(Read(sharedCurrent), "cycle 3");
    EXPECT_TRUE(copier.TakeResults().empty());  // a caller's file is the caller's to report
}

// A caller that stopped waiting for its copy of a small current file (the cycle's didu.akt)
// learns whether the share still answers: while the lane moves, yes however long the copy
// takes; once it moved nothing for the limit while holding the copy, no; and no when the latest
// copy of the file that finished failed, until one is made again.
TEST(ShareCopier, ACurrentFileStillGoingIsJudgedByWhatItsLaneMoves) {
    constexpr qint64 Limit = ForeignFolderStallLimitMs;
    QTemporaryDir dir, share;
    const QString current = dir.filePath("DIDU.AKT"), shared = share.filePath("didu.akt");
    Write(current, "cycle 1");
    HangingShare hanging;
    ShareCopier copier;
    copier.UseWriter(hanging.Writer());
    const auto hung = copier.Send(share.path(), current, shared);
    ASSERT_TRUE(hanging.WaitHanging());
    EXPECT_TRUE(copier.CurrentFilesAnswer(share.path(), shared, 1000));
    EXPECT_TRUE(copier.CurrentFilesAnswer(share.path(), shared, 1000 + Limit - 1));
    EXPECT_FALSE(copier.CurrentFilesAnswer(share.path(), shared, 1000 + Limit));
    hanging.Release();
    ASSERT_TRUE(Done(hung));
    EXPECT_TRUE(copier.CurrentFilesAnswer(share.path(), shared, 1000 + 2 * Limit));  // moved, and made

    // A share whose folder is gone fails every copy of the file, however soon.
    const QString gone = share.filePath("gone/didu.akt");
    const auto failed = copier.Send(ShareOf(gone), current, gone);
    ASSERT_TRUE(Done(failed));
    ASSERT_FALSE(failed->Outcome().copied);
    EXPECT_FALSE(copier.CurrentFilesAnswer(ShareOf(gone), gone, 0));
    EXPECT_TRUE(copier.CurrentFilesAnswer(share.path(), shared, 0)) << "another share's failure counted";
    ASSERT_TRUE(QDir(share.path()).mkdir("gone"));
    const auto made = copier.Send(ShareOf(gone), current, gone);
    ASSERT_TRUE(Done(made));
    EXPECT_TRUE(copier.CurrentFilesAnswer(ShareOf(gone), gone, 0));
}

// A copier destroyed while a write still hangs in the share is not held up by it: it waits
// for its copies as long as it was told, then leaves the hung one behind. (The station
// program never destroys its copier: it ends through _exit, which the end-to-end tests time.)
TEST(ShareCopier, EndsWhileAWriteStillHangsInTheShare) {
    QTemporaryDir dir, shared;
    const QString source = dir.filePath("DIDU.AKT");
    Write(source, "OFF");
    HangingShare share;
    {
        ShareCopier copier(100);
        copier.UseWriter(share.Writer());
        copier.Send(ShareOf(shared.filePath("didu.akt")), source, shared.filePath("didu.akt"));
        ASSERT_TRUE(share.WaitHanging());
    }
    EXPECT_FALSE(share.Expired());
    share.Release();
    ASSERT_TRUE(share.WaitFinished(1));  // the thread left behind finishes its copy
    EXPECT_EQ(Read(shared.filePath("didu.akt")), "OFF");
}

// Others write into the share too: whatever stands beside the shared file, under the name an
// older copier wrote through or under a name of the copier's own pattern, is never written
// into nor through. What the copier's own pattern names is a copy cut off by an end: it is
// removed, as a name, by the next copy of the file.
TEST(ShareCopier, WritesBesideTheDestinationWhateverIsLeftThere) {
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const auto hardLink = [](const QString& target, const QString& path) {
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    };
    struct Case {
        const char* left;
        std::function<void(const QString& shared, const QString& elsewhere)> leave;
        QStringList standing;  // what is left beside "didu.akt" after the copy
    } cases[] = {
        {"nothing", [](const QString&, const QString&) {}, {}},
        {"a file at the old scratch name",
         [](const QString& shared, const QString&) { Write(shared + ".part", "half of an old cop"); },
         {"didu.akt.part"}},
        {"a link at the old scratch name to a file elsewhere",
         [](const QString& shared, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, shared + ".part")); },
         {"didu.akt.part"}},
        {"a hard link at the old scratch name to a file elsewhere",
         [&](const QString& shared, const QString& elsewhere) { hardLink(elsewhere, shared + ".part"); },
         {"didu.akt.part"}},
        {"a named pipe at the old scratch name", [&](const QString& shared, const QString&) { fifo(shared + ".part"); },
         {"didu.akt.part"}},
        {"a copy of ours cut off",
         [](const QString& shared, const QString&) { Write(shared + ".zolt-AbC123", "half of a cop"); }, {}},
        {"a hard link at a name of our pattern",
         [&](const QString& shared, const QString& elsewhere) { hardLink(elsewhere, shared + ".zolt-Xyz789"); }, {}},
        {"a named pipe at a name of our pattern",
         [&](const QString& shared, const QString&) { fifo(shared + ".zolt-pIpE00"); }, {}},
        {"names of our pattern for another file",
         [](const QString& shared, const QString&) {
             Write(shared + ".zolt-AbC12", "not six");
             Write(QFileInfo(shared).path() + "/didu.cfg.zolt-AbC123", "another file's");
         },
         {"didu.akt.zolt-AbC12", "didu.cfg.zolt-AbC123"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        QTemporaryDir station, dir;
        const QString source = station.filePath("DIDU.AKT"), shared = dir.filePath("didu.akt");
        const QString elsewhere = dir.filePath("precious");  // another file of the share
        Write(source, "current");
        Write(shared, "former");
        Write(elsewhere, "keep me");
        c.leave(shared, elsewhere);
        const QByteArray partBefore = QFileInfo(shared + ".part").isFile() ? Read(shared + ".part") : QByteArray();
        ShareCopier copier;
        const auto copy = copier.Send(ShareOf(shared), source, shared);
        const bool done = Done(copy, 5000);  // of rest: a copy blocked on the pipe rests
        if (!done) {  // a copy blocked on the pipe: read what it writes, so that the test ends
            const int fd = ::open(QFile::encodeName(shared + ".part").constData(), O_RDONLY | O_CLOEXEC);
            char buffer[64];
            while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
            }
            if (fd >= 0) ::close(fd);
            ASSERT_TRUE(Done(copy));
            ADD_FAILURE() << "the copy hung";
            continue;
        }
        EXPECT_TRUE(copy->Outcome().copied) << copy->Outcome().error.toStdString();
        EXPECT_EQ(Read(shared), "current");
        EXPECT_TRUE(QFileInfo(shared).isFile() && !QFileInfo(shared).isSymLink());
        EXPECT_EQ(Read(elsewhere), "keep me");
        if (QFileInfo(shared + ".part").isFile()) EXPECT_EQ(Read(shared + ".part"), partBefore);
        QStringList expected = c.standing;
        expected << "didu.akt" << "precious";
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name),
                  expected);
    }
}

// What a descriptor reads, as the kernel names it ("/memfd:..." for one in memory).
QString DescriptorTarget(int fd) {
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

// A copy reads its database straight from the file, or, once a record overtook a copy of it,
// from a snapshot held in memory: on either road a copy hanging in the share, or cut off by the
// end, leaves nothing in the temporary folder.
TEST(ShareCopier, WritesNothingIntoTheTemporaryFolder) {
    for (const bool overtaken : {false, true}) {
        SCOPED_TRACE(overtaken ? "through a snapshot" : "straight from the file");
        QTemporaryDir station, share, temporary;
        const struct Restore {
            bool set = qEnvironmentVariableIsSet("TMPDIR");
            QByteArray value = qgetenv("TMPDIR");
            ~Restore() { set ? qputenv("TMPDIR", value) : qunsetenv("TMPDIR"); }
        } restore;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        ASSERT_EQ(QDir::tempPath(), temporary.path());
        const QString source = station.filePath("S07_2026.MDB"), shared = share.filePath("S07_2026.MDB");
        Write(source, QByteArray(1 << 20, 'r'));
        const auto leftInTemporary = [&] {
            return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        HangingShare hanging;
        // Kept by the writer: its thread outlives the copier while the share hangs.
        struct Seen {
            std::mutex mutex;
            QStringList readFrom;  // what each write read its bytes from
            bool recordComes = false;
        };
        const auto seen = std::make_shared<Seen>();
        seen->recordComes = overtaken;
        {
            ShareCopier copier(0);
            copier.UseWriter([seen, hang = hanging.Writer(), &copier, source](
                                 int from, const QString& to, const filecopy::ChunkWritten& written, QString* error) {
                std::unique_lock<std::mutex> lock(seen->mutex);
                seen->readFrom << DescriptorTarget(from);
                if (!std::exchange(seen->recordComes, false)) {
                    lock.unlock();
                    return hang(from, to, written, error);
                }
                {
                    const auto writing = copier.LockForWriting(source);
                    Write(source, QByteArray(1 << 20, 's'));
                }
                return filecopy::WriteReplacing(from, to, written, error);
            });
            copier.Queue(ShareOf(shared), source, shared);
            copier.StartBatch();
            ASSERT_TRUE(hanging.WaitHanging());
            EXPECT_EQ(leftInTemporary(), QStringList());
        }
        {
            std::lock_guard<std::mutex> lock(seen->mutex);
            ASSERT_EQ(seen->readFrom.size(), overtaken ? 2 : 1);
            EXPECT_EQ(seen->readFrom.last().startsWith("/memfd:"), overtaken) << seen->readFrom.last().toStdString();
        }
        hanging.Release();
        ASSERT_TRUE(hanging.WaitFinished(1));
        EXPECT_EQ(Read(shared), Read(source));
        EXPECT_EQ(leftInTemporary(), QStringList());
    }
}

// A copier whose copies hang on the share until released, noting the order the databases
// reach it in.
struct OrderedCopies {
    HangingShare hanging;
    std::mutex mutex;
    QStringList order;
    ShareCopier copier;

    OrderedCopies() {
        copier.UseWriter([this, hang = hanging.Writer()](int from, const QString& to,
                                                         const filecopy::ChunkWritten& written, QString* error) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                order << QFileInfo(to).fileName();
            }
            return hang(from, to, written, error);
        });
    }
    QStringList Order() {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
};

QString SlotDatabase(int slot) { return QStringLiteral("S%1_2026.MDB").arg(slot, 2, 10, QLatin1Char('0')); }

// The start-up's catch-up is the station's own background work: a record's copy handed over
// later goes ahead of every catch-up still waiting (the one under way finishes first).
TEST(ShareCopier, TheCatchUpWaitsBehindTheCyclesCopies) {
    QTemporaryDir station, share;
    const auto name = SlotDatabase;
    for (const int slot : {1, 2, 3, 4, 10}) Write(station.filePath(name(slot)), QByteArray::number(slot));
    OrderedCopies copies;
    HangingShare& hanging = copies.hanging;
    ShareCopier& copier = copies.copier;
    for (const int slot : {1, 2, 3, 4}) copier.CatchUp(share.path(), station.filePath(name(slot)), share.filePath(name(slot)));
    ASSERT_TRUE(hanging.WaitHanging());
    copier.Queue(share.path(), station.filePath(name(10)), share.filePath(name(10)));
    copier.StartBatch(0);
    hanging.Release();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(copies.Order(), QStringList({name(1), name(10), name(2), name(3), name(4)}));
}

// A share slower than the records come: whenever a copy ends, the recording databases wait
// again. A database the share lacks still gets there once each of them had its turn.
TEST(ShareCopier, ACatchUpGetsItsTurnWhileRecordsKeepComing) {
    QTemporaryDir station, share;
    const auto name = SlotDatabase;
    for (const int slot : {1, 2, 10, 11}) Write(station.filePath(name(slot)), QByteArray::number(slot));
    OrderedCopies copies;
    HangingShare& hanging = copies.hanging;
    ShareCopier& copier = copies.copier;
    const auto recordsCome = [&] {
        for (const int slot : {10, 11}) copier.Queue(share.path(), station.filePath(name(slot)), share.filePath(name(slot)));
        copier.StartBatch(0);
    };
    for (const int slot : {1, 2}) copier.CatchUp(share.path(), station.filePath(name(slot)), share.filePath(name(slot)));
    ASSERT_TRUE(hanging.WaitHanging());
    recordsCome();
    constexpr int Copies = 8;
    for (int copied = 1; copied < Copies; ++copied) {
        hanging.ReleaseOne();
        ASSERT_TRUE(hanging.WaitFinished(copied));
        ASSERT_TRUE(hanging.WaitHanging());
        recordsCome();
    }
    hanging.Release();
    ASSERT_TRUE(Settled(copier));
    const QStringList order = copies.Order();
    EXPECT_EQ(order.mid(0, 4), QStringList({name(1), name(10), name(11), name(2)})) << order.join(' ').toStdString();
}

// A share the station no longer publishes to: what waits for it is dropped (its callers told it
// was not copied), the copies under way there are cut, and nothing reaches it once it answers
// again. Handed work afresh, it is a share again.
TEST(ShareCopier, ALeftShareGetsNothingMore) {
    QTemporaryDir station, share;
    for (const char* name : {"S01_2026.MDB", "S02_2026.MDB", "DIDU.AKT", "DIDU.CFG"}) Write(station.filePath(name), name);
    HangingShare hanging;
    ShareCopier copier;
    copier.UseWriter(hanging.Writer());
    copier.Queue(share.path(), station.filePath("S01_2026.MDB"), share.filePath("S01_2026.MDB"));
    copier.Queue(share.path(), station.filePath("S02_2026.MDB"), share.filePath("S02_2026.MDB"));
    copier.StartBatch(0);
    const auto current = copier.Send(share.path(), station.filePath("DIDU.AKT"), share.filePath("didu.akt"));
    ASSERT_TRUE(hanging.WaitHanging(2));
    const auto configuration = copier.Send(share.path(), station.filePath("DIDU.CFG"), share.filePath("didu.cfg"));
    copier.Queue(share.path(), station.filePath("S01_2026.MDB"), share.filePath("S01_2026.MDB"));  // noted, not handed

    copier.Leave(share.path());
    ASSERT_TRUE(configuration->WaitFor(std::chrono::milliseconds(0)));
    EXPECT_FALSE(configuration->Outcome().copied);
    hanging.Release();
    ASSERT_TRUE(Done(current));
    EXPECT_FALSE(current->Outcome().copied);
    ASSERT_TRUE(hanging.WaitFinished(2));
    copier.StartBatch(0);
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(QDir(share.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(copier.TakeResults().empty());

    const auto again = copier.Send(share.path(), station.filePath("DIDU.AKT"), share.filePath("didu.akt"));
    ASSERT_TRUE(Done(again));
    EXPECT_TRUE(again->Outcome().copied) << again->Outcome().error.toStdString();
    EXPECT_EQ(Read(share.filePath("didu.akt")), "DIDU.AKT");
}

// A share slower than the records: each cycle hands over every database again while the share
// takes two copies. The copies waiting longest go first, so every database gets its turn.
TEST(ShareCopier, ServesTheCopiesWaitingLongestFirst) {
    constexpr int Databases = 20, CopiesPerCycle = 2, Cycles = Databases / CopiesPerCycle;
    struct Lane {
        const char* name;
        std::function<void(ShareCopier&, const QString& source, const QString& destination)> hand;
        std::function<void(ShareCopier&)> cycleEnds;
    } lanes[] = {
        {"archive", [](ShareCopier& c, const QString& s, const QString& d) { c.Queue(ShareOf(d), s, d); },
         [](ShareCopier& c) { c.StartBatch(); }},
        {"single files", [](ShareCopier& c, const QString& s, const QString& d) { c.Send(ShareOf(d), s, d); },
         [](ShareCopier&) {}},
    };
    for (const Lane& lane : lanes) {
        SCOPED_TRACE(lane.name);
        QTemporaryDir station, share;
        ASSERT_TRUE(QDir(share.path()).mkdir("2026"));
        // The share takes one copy for each turn the test gives it.
        struct Turns {
            std::mutex mutex;
            std::condition_variable changed;
            int given = 0, taken = 0;
            QStringList written;
        };
        const auto turns = std::make_shared<Turns>();
        ShareCopier copier;
        copier.UseWriter([turns](int snapshot, const QString& destination, const filecopy::ChunkWritten& current, QString* error) {
            std::unique_lock<std::mutex> lock(turns->mutex);
            turns->changed.wait(lock, [&] { return turns->taken < turns->given; });
            ++turns->taken;
            lock.unlock();
            const bool written = filecopy::WriteReplacing(snapshot, destination, current, error);
            lock.lock();
            turns->written << QFileInfo(destination).fileName();
            turns->changed.notify_all();
            return written;
        });
        for (int cycle = 1; cycle <= Cycles; ++cycle) {
            for (int slot = 1; slot <= Databases; ++slot) {
                const QString name = QStringLiteral("S%1_2026.MDB").arg(slot, 2, 10, QLatin1Char('0'));
                Write(station.filePath(name), QByteArray::number(cycle));
                lane.hand(copier, station.filePath(name), share.filePath("2026/" + name));
            }
            lane.cycleEnds(copier);
            std::unique_lock<std::mutex> lock(turns->mutex);
            turns->given += CopiesPerCycle;
            turns->changed.notify_all();
            ASSERT_TRUE(WaitPatientlyOn(turns->changed, lock, [&] { return turns->written.size() == turns->given; },
                                        Generous));
        }
        QStringList reached = QDir(share.filePath("2026")).entryList(QDir::Files);
        EXPECT_EQ(reached.size(), Databases) << turns->written.join(' ').toStdString();
        std::lock_guard<std::mutex> lock(turns->mutex);
        turns->given = 1 << 20;  // the rest goes through as the copier ends
        turns->changed.notify_all();
    }
}

// Records handed to a share that moves nothing are named as not answered once the share moved
// nothing for the stall limit while it owed them, never sooner. A catch-up after start-up is
// the station's own background work, owed to nobody, until a record merges with it.
TEST(ShareCopier, RecordsAreNotAnsweredOnceTheShareMovedNothingForTheLimit) {
    constexpr qint64 Limit = ForeignFolderStallLimitMs;
    QTemporaryDir station, shared;
    ASSERT_TRUE(QDir(shared.path()).mkdir("DATABASE"));
    const QString first = station.filePath("S01_2026.MDB"), second = station.filePath("S02_2026.MDB");
    Write(first, "one");
    Write(second, "two");
    const QString firstShared = shared.filePath("DATABASE/S01_2026.MDB");
    const QString secondShared = shared.filePath("DATABASE/S02_2026.MDB");
    HangingShare share;
    ShareCopier copier;
    copier.UseWriter(share.Writer());
    copier.CatchUp(shared.path(), first, firstShared);
    copier.CatchUp(shared.path(), second, secondShared);
    ASSERT_TRUE(share.WaitHanging());
    EXPECT_EQ(copier.NotAnswering(0), std::vector<QString>{});
    EXPECT_EQ(copier.NotAnswering(10 * Limit), std::vector<QString>{});
    copier.Queue(shared.path(), second, secondShared);
    copier.StartBatch(500);
    const qint64 owedFrom = 20 * Limit;
    EXPECT_EQ(copier.NotAnswering(owedFrom), std::vector<QString>{});
    EXPECT_EQ(copier.NotAnswering(owedFrom + Limit - 1), std::vector<QString>{});
    EXPECT_EQ(copier.NotAnswering(owedFrom + Limit), std::vector<QString>{secondShared});
    EXPECT_FALSE(share.Expired());
    share.Release();
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(secondShared), "two");
    EXPECT_EQ(copier.NotAnswering(owedFrom + 2 * Limit), std::vector<QString>{});  // owes nothing now
}

// A share that takes a record slowly but moves it owes it for as long as it takes, and is never
// named as not answering.
TEST(ShareCopier, ASlowShareThatMovesIsNeverNamedAsNotAnswering) {
    constexpr qint64 Limit = ForeignFolderStallLimitMs;
    QTemporaryDir station, shared;
    const QString source = station.filePath("S01_2026.MDB"), destination = shared.filePath("S01_2026.MDB");
    Write(source, "records");
    std::atomic<bool> released{false};
    std::atomic<int> pieces{0};
    ShareCopier copier;
    copier.UseWriter([&](int from, const QString& to, const filecopy::ChunkWritten& written, QString* error) {
        while (!released) {  // a piece now and then
            written();
            ++pieces;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return filecopy::WriteReplacing(from, to, written, error);
    });
    copier.Queue(shared.path(), source, destination);
    copier.StartBatch(0);
    // The caller's time goes on by half the limit only once the share moved a piece since it
    // last looked, however long the machine's load holds the writer back.
    const auto aPieceMoved = [&] {
        const int seen = pieces;
        for (int waited = 0; pieces == seen && waited < 60000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (qint64 now = 0; now <= 4 * Limit; now += Limit / 2) {
        aPieceMoved();
        EXPECT_EQ(copier.NotAnswering(now), std::vector<QString>{}) << now;
    }
    released = true;
    ASSERT_TRUE(Settled(copier));
    EXPECT_EQ(Read(destination), "records");
}

// A copy reads a database straight from its file while no record is written; one that a
// record overtakes is dropped before it replaces anything in the share, and that database is
// copied from a snapshot taken between records from then on.
TEST(ShareCopier, ACopyThatARecordOvertakesIsDroppedAndTheFileIsSnapshotFromThenOn) {
    QTemporaryDir dir, shared;
    const QString source = dir.filePath("S07_2026.MDB"), destination = shared.filePath("S07_2026.MDB");
    Write(source, "first");
    ShareCopier copier;
    struct Call {
        bool written = false;
        QStringList shareAfter;
    };
    std::vector<Call> calls;
    bool recordDuringFirst = true;
    copier.UseWriter([&](int from, const QString& to, const filecopy::ChunkWritten& current, QString* error) {
        if (recordDuringFirst) {
            recordDuringFirst = false;
            std::thread([&] {
                const auto writing = copier.LockForWriting(source);
                Write(source, "second");
            }).join();
        }
        const bool written = filecopy::WriteReplacing(from, to, current, error);
        calls.push_back({written, QDir(shared.path()).entryList(QDir::Files | QDir::System | QDir::Hidden)});
        return written;
    });
    QString error;
    EXPECT_TRUE(copier.Copy(source, destination, &error)) << error.toStdString();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].written);
    EXPECT_EQ(calls[0].shareAfter, QStringList{}) << "the overtaken copy left something in the share";
    EXPECT_TRUE(calls[1].written);
    EXPECT_EQ(Read(destination), "second");

    calls.clear();
    Write(source, "third");
    EXPECT_TRUE(copier.Copy(source, destination, &error)) << error.toStdString();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(Read(destination), "third");
}

}  // namespace

namespace {

// The names beside the shared files that copies write under before their rename.
QStringList ScratchNamesIn(const QString& folder) {
    QStringList scratch;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (filecopy::ScratchOwner(name)) scratch << name;
    return scratch;
}

// A share that moves each piece of a copy after `pieceWait` says so: a crawling link, or, with a
// wait that never ends on its own, a network mount whose server went away mid-copy.
// `ended` counts the copies that are over, made or not.
ShareCopier::Writer PausingEachPiece(std::function<void()> pieceWait, std::shared_ptr<std::atomic<int>> ended) {
    return [pieceWait, ended](int from, const QString& destination, const filecopy::ChunkWritten& written, QString* error) {
        const filecopy::ChunkWritten paused(
            [&] {
                pieceWait();
                return written();
            },
            written.Piece());
        const bool made = filecopy::WriteReplacing(from, destination, paused, error);
        ++*ended;
        return made;
    };
}

// Polls until `reached` holds; false after a generous rest.
bool Eventually(const std::function<bool()>& reached) { return WaitPatiently(reached, Generous, {}, 5); }

}  // namespace

// The station ends: the databases handed over get until the time given to reach the share, so a
// share that answers holds every record; a copy still under way then (a long one on a crawling
// link, or one hanging in the share) is cut, and the share keeps its former whole file and no
// scratch name of the copy. A copy cut in the middle of a piece, however long the piece takes
// within the time the end gives up at, is waited for: its own thread removes its name once the
// piece is written (a write under way cannot be called back, and on a network or FUSE mount the
// name cannot be removed before it returns). A copy that hangs past that has its name removed
// by the end's sweep.
TEST(ShareCopier, AnEndLetsCopiesArriveForAWhileAndThenCutsThemLeavingNoScratchName) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void Wait() {
            std::unique_lock<std::mutex> lock(mutex);
            WaitPatientlyOn(opened, lock, [this] { return open; }, HangingShare::WatchdogMs);
        }
        void Open() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };
    enum class Share { Answers, Crawls, Hangs };
    using std::chrono::milliseconds;
    constexpr milliseconds CutWait(200);
    struct Case {
        const char* what;
        Share share;
        milliseconds piece;     // what each piece takes on a crawling share
        milliseconds finishIn;  // the copies get this long
        milliseconds endIn;     // the end gives up then
        bool arrives;
    };
    const Case cases[] = {
        {"a share that answers gets the records", Share::Answers, {}, milliseconds(Generous), milliseconds(Generous), true},
        {"a copy crawling at the end is cut", Share::Crawls, milliseconds(300), milliseconds(100), milliseconds(3000), false},
        {"a piece under way at the cut longer than the short waits is waited for", Share::Crawls, milliseconds(2500),
         milliseconds(100), milliseconds(8000), false},
        {"a copy hanging at the end is cut", Share::Hangs, {}, milliseconds(100), milliseconds(1000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir station, share;
        const QString source = station.filePath("S01_2026.MDB"), shared = share.filePath("S01_2026.MDB");
        Write(shared, "former");
        Write(source, QByteArray(1024 * 1024, 'r'));  // a hundred pieces and more on a slow share
        const auto gate = std::make_shared<Gate>();
        const auto ended = std::make_shared<std::atomic<int>>(0);
        ShareCopier copier;
        if (c.share == Share::Crawls)
            copier.UseWriter(PausingEachPiece([piece = c.piece] { std::this_thread::sleep_for(piece); }, ended));
        if (c.share == Share::Hangs) copier.UseWriter(PausingEachPiece([gate] { gate->Wait(); }, ended));
        copier.Queue(share.path(), source, shared);
        if (c.share != Share::Answers) {
            copier.StartBatch();
            // Under way: its scratch name stands in the share.
            ASSERT_TRUE(Eventually([&] { return !ScratchNamesIn(share.path()).isEmpty(); }));
        }

        const auto now = std::chrono::steady_clock::now();
        copier.FinishForEnd(now + c.finishIn, now + c.endIn, CutWait);
        // The cut copy was waited for: its own thread is over and took its name with it.
        if (c.share == Share::Crawls) {
            EXPECT_EQ(*ended, 1);
            EXPECT_EQ(ScratchNamesIn(share.path()), QStringList());
        }
        // A hung copy's thread is still inside the share: the end's sweep removes its name.
        EXPECT_TRUE(Eventually([&] { return ScratchNamesIn(share.path()).isEmpty(); }))
            << ScratchNamesIn(share.path()).join(u' ').toStdString();
        EXPECT_EQ(Read(shared), c.arrives ? Read(source) : QByteArray("former"));

        // The hung write goes on: cut, it replaces nothing and leaves nothing.
        gate->Open();
        if (c.share != Share::Answers) ASSERT_TRUE(Eventually([&] { return *ended == 1; }));
        EXPECT_EQ(Read(shared), c.arrives ? Read(source) : QByteArray("former"));
        EXPECT_EQ(ScratchNamesIn(share.path()), QStringList());
    }
}
