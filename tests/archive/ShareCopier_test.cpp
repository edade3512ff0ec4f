#include "archive/ShareCopier.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
