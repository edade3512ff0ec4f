#include "archive/ShareCopier.h"
#include "support/HangingShare.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <future>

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

constexpr int Generous = 30000;  // only bounds a wait that must end

TEST(ShareCopier, CopiesEachNotedFileOnceWhenTheBatchStarts) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S01_2026.MDB"), shared = dir.filePath("shared.MDB");
    Write(source, "first");
    ShareCopier copier;
    copier.Queue(source, shared);
    copier.Queue(source, shared);
    ASSERT_TRUE(copier.WaitIdle(Generous));
    EXPECT_FALSE(QFile::exists(shared));  // nothing before the batch starts

    Write(source, "second");
    copier.StartBatch();
    ASSERT_TRUE(copier.WaitIdle(Generous));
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
        copier.Queue(source, shared);
        copier.StartBatch();
        EXPECT_FALSE(copier.WaitIdle(100));  // the copy waits for the write to end
        Write(source, "new");
    }
    ASSERT_TRUE(copier.WaitIdle(Generous));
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
            copier.Queue(source, spelled);
            copier.StartBatch();
            EXPECT_FALSE(copier.WaitIdle(100));  // the copy waits for the other writer
            EXPECT_EQ(Read(shared), "old");
        }
        ASSERT_TRUE(copier.WaitIdle(Generous));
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
        copier.Queue(dir.filePath("missing.MDB"), dir.filePath("a.MDB"));
        copier.StartBatch();
        ASSERT_TRUE(copier.WaitIdle(Generous));
        const auto results = copier.TakeResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].copied);
        EXPECT_FALSE(results[0].error.isEmpty());
        copier.Queue(source, dir.filePath("b.MDB"));  // noted, batch never started
    }
    EXPECT_EQ(Read(dir.filePath("b.MDB")), "data");
}

// A write that hangs in the share (a network mount whose server went away) keeps no lock on
// the database it copies: the next record goes in at once, and the copy publishes what the
// database held when it was read.
TEST(ShareCopier, AWriteHangingInTheShareLeavesItsDatabaseFreeForTheNextRecord) {
    QTemporaryDir dir;
    const QString source = dir.filePath("S05_2026.MDB"), shared = dir.filePath("shared.MDB");
    Write(source, "first");
    HangingShare share;
    ShareCopier copier;
    copier.UseWriter(share.Writer());
    copier.Queue(source, shared);
    copier.StartBatch();
    ASSERT_TRUE(share.WaitHanging());

    auto nextRecord = std::async(std::launch::async, [&] {
        const auto writing = copier.LockForWriting(source);
        Write(source, "second");
    });
    EXPECT_EQ(nextRecord.wait_for(HangingShare::Watchdog), std::future_status::ready)
        << "the next record waited for the share";
    EXPECT_FALSE(share.Expired());
    share.Release();
    nextRecord.get();
    ASSERT_TRUE(copier.WaitIdle(Generous));
    EXPECT_EQ(Read(shared), "first");

    copier.Queue(source, shared);
    copier.StartBatch();
    ASSERT_TRUE(copier.WaitIdle(Generous));
    EXPECT_EQ(Read(shared), "second");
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

    const auto first = copier.Send(current, sharedCurrent);
    ASSERT_TRUE(hanging.WaitHanging());
    EXPECT_FALSE(first->WaitFor(std::chrono::milliseconds(0)));
    Write(current, "cycle 2");
    const auto second = copier.Send(current, sharedCurrent);
    Write(current, "cycle 3");
    const auto third = copier.Send(current, sharedCurrent);
    EXPECT_EQ(second, third);  // one copy waiting for the file
    EXPECT_FALSE(third->WaitFor(std::chrono::milliseconds(0)));

    // The archive lane makes the year's folder and copies meanwhile.
    copier.Queue(database, sharedDatabase);
    copier.StartBatch();
    ASSERT_TRUE(copier.WaitIdle(Generous));
    EXPECT_EQ(Read(sharedDatabase), "records");
    const auto archived = copier.TakeResults();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_TRUE(archived[0].copied) << archived[0].error.toStdString();

    EXPECT_FALSE(hanging.Expired());
    hanging.Release();
    for (const auto& pending : {first, third}) {
        ASSERT_TRUE(pending->WaitFor(std::chrono::milliseconds(Generous)));
        EXPECT_TRUE(pending->Outcome().copied) << pending->Outcome().error.toStdString();
    }
    EXPECT_EQ(hanging.Finished(), 3);  // the database, and the current data twice
    EXPECT_EQ(Read(sharedCurrent), "cycle 3");
    EXPECT_TRUE(copier.TakeResults().empty());  // a caller's file is the caller's to report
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
        copier.Send(source, shared.filePath("didu.akt"));
        ASSERT_TRUE(share.WaitHanging());
    }
    EXPECT_FALSE(share.Expired());
    share.Release();
    ASSERT_TRUE(share.WaitFinished(1));  // the thread left behind finishes its copy
    EXPECT_EQ(Read(shared.filePath("didu.akt")), "OFF");
}

// Whatever is left at the copy's scratch name beside the destination, the copy replaces the
// destination and writes nothing through a link: others write into the share too.
TEST(ShareCopier, WritesBesideTheDestinationWhateverIsLeftThere) {
    struct Case {
        const char* left;
        std::function<void(const QString& partial, const QString& elsewhere)> leave;
    } cases[] = {
        {"nothing", [](const QString&, const QString&) {}},
        {"a copy cut off", [](const QString& partial, const QString&) { Write(partial, "half of an old cop"); }},
        {"a link to a file elsewhere",
         [](const QString& partial, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, partial)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        QTemporaryDir station, dir, other;
        const QString source = station.filePath("DIDU.AKT"), shared = dir.filePath("didu.akt");
        const QString elsewhere = other.filePath("precious");
        Write(source, "current");
        Write(shared, "former");
        Write(elsewhere, "keep me");
        c.leave(shared + ".part", elsewhere);
        ShareCopier copier;
        QString error;
        EXPECT_TRUE(copier.Copy(source, shared, &error)) << error.toStdString();
        EXPECT_EQ(Read(shared), "current");
        EXPECT_EQ(Read(elsewhere), "keep me");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList{"didu.akt"});
    }
}

}  // namespace
