#include "comm/CommLog.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "support/NotAFile.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct CommLogTest : ::testing::Test {
    void SetUp() override {
        ts.clock.Set(QDateTime(QDate(2026, 12, 13), QTime(0, 5, 9)));
        st().comm.CommLogEnabled = 1;
    }
    Station& st() { return *ts.station; }
    // A sparse file of the given size: the limit is tested at its real value.
    void Sized(const QString& name, qint64 size) {
        QFile f(ts.File(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(size));
    }
    static QString Overflow(int n) { return QStringLiteral("LOG_ZOLTS(%1).TXT").arg(n, 2, 10, QLatin1Char('0')); }
    TempStation ts;
};

}  // namespace

TEST_F(CommLogTest, OneStampedLinePerEventInCodePage1250) {
    const QString text = QStringLiteral("A: 5  Chybná odpověď !\r\n");
    EXPECT_TRUE(commlog::WriteCommLog(st(), text));
    st().comm.monitor.Log(QStringLiteral("COM3 Open Error: žádný port"));  // fed through the monitor
    EXPECT_EQ(ts.ReadFile("LOG_ZOLTS.TXT"),
              "13.12.26 00:05:09\t" + cp1250::Encode(u"A: 5  Chybná odpověď !") + "\r\n" +
                  "13.12.26 00:05:09\t" + cp1250::Encode(u"COM3 Open Error: žádný port") + "\r\n");
    EXPECT_EQ(text, QStringLiteral("A: 5  Chybná odpověď !\r\n"));  // the caller's text is whole
}

TEST_F(CommLogTest, NothingWhileOffOrEmpty) {
    st().comm.CommLogEnabled = 0;
    EXPECT_FALSE(commlog::WriteCommLog(st(), QStringLiteral("A: 5 x\r\n")));
    st().comm.monitor.Log(QStringLiteral("x"));
    st().comm.CommLogEnabled = 1;
    EXPECT_FALSE(commlog::WriteCommLog(st(), QStringLiteral("\r\n")));
    EXPECT_FALSE(QFileInfo::exists(ts.File("LOG_ZOLTS.TXT")));
}

TEST_F(CommLogTest, FullFilesOverflowInOrderAndFreedOnesAreReused) {
    const qint64 full = commlog::FileLimit;
    Sized("LOG_ZOLTS.TXT", full - 1);
    EXPECT_EQ(commlog::ChooseFile(ts.dir.path()), ts.File("LOG_ZOLTS.TXT"));  // room for one more
    Sized("LOG_ZOLTS.TXT", full);
    ASSERT_TRUE(commlog::WriteCommLog(st(), QStringLiteral("first")));
    EXPECT_EQ(ts.ReadFile(Overflow(0)), "13.12.26 00:05:09\tfirst\r\n");
    EXPECT_EQ(QFileInfo(ts.File("LOG_ZOLTS.TXT")).size(), full);  // the main file is kept

    Sized(Overflow(0), full);
    ASSERT_TRUE(commlog::WriteCommLog(st(), QStringLiteral("second")));
    EXPECT_EQ(ts.ReadFile(Overflow(1)), "13.12.26 00:05:09\tsecond\r\n");

    ASSERT_TRUE(QFile::remove(ts.File(Overflow(0))));
    ASSERT_TRUE(commlog::WriteCommLog(st(), QStringLiteral("third")));
    EXPECT_EQ(ts.ReadFile(Overflow(0)), "13.12.26 00:05:09\tthird\r\n");
}

TEST_F(CommLogTest, AllFilesFullIsShownAndTheNextCallTriesAgain) {
    Sized("LOG_ZOLTS.TXT", commlog::FileLimit);
    for (int n = 0; n < commlog::OverflowFiles; ++n) Sized(Overflow(n), commlog::FileLimit + 7);
    EXPECT_FALSE(commlog::WriteCommLog(st(), QStringLiteral("lost")));
    EXPECT_EQ(st().status.WarningText(), QStringLiteral("LOG soubory jsou plné, odstraňte je prosím."));
    EXPECT_EQ(st().status.WarningIntervalMs(), 1000);
    EXPECT_EQ(QFileInfo(ts.File(Overflow(99))).size(), commlog::FileLimit + 7);

    ASSERT_TRUE(QFile::remove(ts.File(Overflow(42))));
    EXPECT_TRUE(commlog::WriteCommLog(st(), QStringLiteral("kept")));
    EXPECT_EQ(ts.ReadFile(Overflow(42)), "13.12.26 00:05:09\tkept\r\n");
}

TEST_F(CommLogTest, UnwritableLogIsShownOnceAndNeverFailsTheCaller) {
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir("LOG_ZOLTS.TXT"));  // a folder where the file should be
    EXPECT_FALSE(commlog::WriteCommLog(st(), QStringLiteral("a")));
    EXPECT_NO_THROW(st().comm.monitor.Log(QStringLiteral("b")));
    const QStringList& banner = st().status.WarningHistory();
    ASSERT_EQ(banner.size(), 1);
    EXPECT_TRUE(banner[0].contains("LOG_ZOLTS.TXT")) << banner[0].toStdString();
}

// Whatever stands at the log's name instead of a file takes no line and holds nobody: a pipe
// would block the station's thread until read (one with a reader would take the lines away),
// a device would swallow them. The failure is shown, and the log is written again once a file
// can stand there.
TEST(CommLogAtAName, NothingButARegularFileTakesTheLog) {
    for (const NotAFile kind : EveryNotAFile) {
        SCOPED_TRACE(NotAFileName(kind));
        TempStation ts;
        Station& st = *ts.station;
        st.comm.CommLogEnabled = 1;
        const QString path = ts.File(QStringLiteral("LOG_ZOLTS.TXT"));
        NotAFileAt standing(kind, path);
        ASSERT_TRUE(standing.Made() || standing.NoRightHere());
        if (!standing.Made()) continue;
        // Nobody reading the pipe: an opening that waited for a reader would hold this thread.
        if (kind == NotAFile::NamedPipe) EXPECT_FALSE(commlog::WriteCommLog(st, QStringLiteral("a")));
        // A reader waiting at the pipe, so that a writer's opening goes through and its lines
        // would reach somebody else.
        const int reader = kind == NotAFile::NamedPipe
                               ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                               : -1;
        EXPECT_FALSE(commlog::WriteCommLog(st, QStringLiteral("a")));
        if (reader >= 0) {
            char got[16];
            EXPECT_LE(::read(reader, got, sizeof got), 0) << "a line went into the pipe";
            ::close(reader);
        }
        const QStringList& banner = st.status.WarningHistory();
        EXPECT_EQ(banner.size(), 1);
        EXPECT_TRUE(banner.join(u'|').contains(QStringLiteral("LOG_ZOLTS.TXT není obyčejný soubor")))
            << banner.join(u'|').toStdString();

        standing.Remove();
        EXPECT_TRUE(commlog::WriteCommLog(st, QStringLiteral("b")));
        EXPECT_TRUE(ts.ReadFile(QStringLiteral("LOG_ZOLTS.TXT")).endsWith("\tb\r\n"))
            << ts.ReadFile(QStringLiteral("LOG_ZOLTS.TXT")).toStdString();
    }
}

// A link at the log's name is not followed, wherever it leads: to a file of somebody else's
// elsewhere (the station may outrank its owner), to a name where the station would make a
// file, to a file of the station's own. Nor is it judged by what it points to (a full file
// there would send the lines on to an overflow file): it is the log's name, and a failure
// told once. Once the link is gone, the log is written again.
TEST(CommLogAtAName, NoLineGoesThroughALink) {
    const struct {
        const char* name;
        const char* target;  // in the folder elsewhere, or the station's own when it begins "./"
        qint64 targetSize;   // -1: nothing there
    } cases[] = {
        {"a file elsewhere", "victim.txt", 5},
        {"a full file elsewhere", "big.txt", commlog::FileLimit},
        {"nothing elsewhere", "made.txt", -1},
        {"a file of the station", "./ZOLT.INI", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        QTemporaryDir elsewhere;
        Station& st = *ts.station;
        st.comm.CommLogEnabled = 1;
        const QString target = QString::fromLatin1(c.target).startsWith("./")
                                   ? ts.File(QString::fromLatin1(c.target).mid(2))
                                   : elsewhere.filePath(QString::fromLatin1(c.target));
        if (c.targetSize >= 0) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("kept\n") == 5 && f.resize(c.targetSize));
        }
        const QString path = ts.File(QStringLiteral("LOG_ZOLTS.TXT"));
        ASSERT_TRUE(QFile::link(target, path));

        EXPECT_FALSE(commlog::WriteCommLog(st, QStringLiteral("a")));
        EXPECT_FALSE(commlog::WriteCommLog(st, QStringLiteral("b")));
        EXPECT_EQ(QFileInfo(target).size(), std::max<qint64>(c.targetSize, 0));
        EXPECT_EQ(QFileInfo::exists(target), c.targetSize >= 0);
        EXPECT_FALSE(QFileInfo::exists(ts.File(QStringLiteral("LOG_ZOLTS(00).TXT"))));
        const QStringList& banner = st.status.WarningHistory();
        EXPECT_EQ(banner, QStringList{QStringLiteral("Do LOG souboru nelze zapisovat: %1 není obyčejný soubor").arg(path)});

        ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(commlog::WriteCommLog(st, QStringLiteral("c")));
        EXPECT_EQ(ts.ReadFile(QStringLiteral("LOG_ZOLTS.TXT")), "12.12.26 10:00:00\tc\r\n");
    }
}
