#include "common/AppendedFile.h"
#include "support/SmallTmpfs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

// A link put at a log's name, or at the log's folder, leads nowhere: not to a file elsewhere
// (whose owner the station may outrank), not to a name where the station would make a file,
// not even to a file of the station's own. The failure says what stands there, and once the
// link is gone the log is written again.
TEST(AppendedFile, NothingIsWrittenOrMadeThroughALink) {
    const struct {
        const char* name;
        const char* logName;     // what is appended to, inside the station folder
        const char* linkAt;      // where the link stands, inside the station folder
        const char* linkTo;      // its target: "out:" outside the folder, "in:" inside it
        bool targetExists;
        const char* why;
    } cases[] = {
        {"a file elsewhere", "LOG.TXT", "LOG.TXT", "out:victim.txt", true, "není obyčejný soubor"},
        {"a name elsewhere", "LOG.TXT", "LOG.TXT", "out:made.txt", false, "není obyčejný soubor"},
        {"a file of the folder", "LOG.TXT", "LOG.TXT", "in:ZOLT.INI", true, "není obyčejný soubor"},
        {"a folder elsewhere, its file there", "PRUBEH/DEN.TXT", "PRUBEH", "out:", true, "PRUBEH není obyčejná složka"},
        {"a folder elsewhere, no file there", "PRUBEH/NOVY.TXT", "PRUBEH", "out:", false, "PRUBEH není obyčejná složka"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station, elsewhere;
        const QString to = QString::fromLatin1(c.linkTo);
        const QString target = (to.startsWith("out:") ? elsewhere.path() : station.path()) + u'/' + to.mid(4);
        const QString targetFile = to == u"out:" ? elsewhere.filePath(QFileInfo(c.logName).fileName()) : target;
        if (c.targetExists) ASSERT_TRUE(Write(targetFile, "kept\n"));
        ASSERT_TRUE(QFile::link(target, station.filePath(c.linkAt)));

        QString why;
        EXPECT_FALSE(appendedfile::Append(station.path(), c.logName, "line\r\n", &why));
        EXPECT_EQ(why, QString::fromUtf8(c.why));
        if (c.targetExists)
            EXPECT_EQ(Read(targetFile), "kept\n");
        else
            EXPECT_FALSE(QFileInfo::exists(targetFile));
        // The same through a full path: the file's own name is not followed either.
        if (QFileInfo(c.logName).path() == u".")
            EXPECT_FALSE(appendedfile::Append(station.filePath(c.logName), "line\r\n"));

        ASSERT_TRUE(QFile::remove(station.filePath(c.linkAt)));
        QDir(station.path()).mkpath(QFileInfo(c.logName).path());
        EXPECT_TRUE(appendedfile::Append(station.path(), c.logName, "line\r\n", &why)) << why.toStdString();
        EXPECT_EQ(Read(station.filePath(c.logName)), "line\r\n");
        EXPECT_FALSE(QFileInfo(station.filePath(c.logName)).isSymLink());
    }
}

// A full disk that takes only the beginning of a line leaves none of it: the line after, once
// there is room, would otherwise be glued to that beginning. A line that fits goes in.
TEST(AppendedFile, AFullDiskTakesALineWholeOrNotAtAll) {
    SmallTmpfs disk(64 * 1024);
    SKIP_WITHOUT_SMALL_TMPFS(disk);
    const QString log = disk.File("LOG.TXT");
    const QByteArray before = QByteArray(4096 - 10, 'a');  // 10 bytes of room in its page
    ASSERT_TRUE(Write(log, before));
    ASSERT_TRUE(disk.TakeAllRoom("filler"));

    QString why;
    EXPECT_FALSE(appendedfile::Append(log, QByteArray(30, 'b'), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(Read(log), before) << "a torn line was left";
    EXPECT_TRUE(appendedfile::Append(log, "cccccccc", &why)) << why.toStdString();

    ASSERT_TRUE(QFile::remove(disk.File("filler")));
    EXPECT_TRUE(appendedfile::Append(log, QByteArray(30, 'b'), &why)) << why.toStdString();
    EXPECT_EQ(Read(log), before + "cccccccc" + QByteArray(30, 'b'));
}
