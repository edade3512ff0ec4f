#include "comm/OtherStationFiles.h"
#include "CommStation.h"
#include "common/Clock.h"
#include "support/NotAFile.h"
#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>

// The readers of other stations' folders, seen from the outside: the threads of the process
// (/proc/self/task) and how long a read is waited for, as the test's processes' own time while it
// is read (RestWhile): a busy machine, which slows a read, never counts, and a read waiting
// for a folder that hangs rests all the while. Another station's folder that stopped
// answering stands on a mount of zolt-slowfs that hangs, as a network mount whose server went
// away does.
namespace comm {
// So that a failure names the outcome.
void PrintTo(ServedRead result, std::ostream* out) {
    static const char* const names[] = {"Read", "Missing", "Unreadable", "TooLarge", "NotBack"};
    *out << names[int(result)];
}
}  // namespace comm

namespace {

constexpr int TimeoutMs = 500;
// A read answered at once rests next to nothing; one that waits out the time-out rests it all.
constexpr int AtOnceRestMs = TimeoutMs / 2;
constexpr int FilesRead = 64;

// The threads of this process by their ids.
std::set<QString> Threads() {
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

// The threads once those that are ending have gone: as they stood for 100 ms.
std::set<QString> SettledThreads() {
    std::set<QString> threads = Threads();
    int still = 0;
    WaitPatiently(
        [&] {
            std::set<QString> now = Threads();
            still = now == threads ? still + 1 : 0;
            threads = std::move(now);
            return still > 5;  // the first look is at once
        },
        2000, {}, 20);
    return threads;
}

int SettledThreadCount() { return int(SettledThreads().size()); }

// Waits until the settled threads satisfy `wanted`: threads that ended their wait are gone as
// soon as a busy machine lets them run; false once the test's processes rested a generous
// while without it (PatientWait).
bool SettledThreadsBecome(const std::function<bool(const std::set<QString>&)>& wanted) {
    return WaitPatiently([&] { return wanted(SettledThreads()); }, 60000, {}, 5);
}

bool ThreadCountBecomes(int count) {
    return SettledThreadsBecome([count](const std::set<QString>& threads) { return int(threads.size()) == count; });
}

std::set<QString> Added(const std::set<QString>& now, const std::set<QString>& before) {
    std::set<QString> added;
    std::ranges::set_difference(now, before, std::inserter(added, added.end()));
    return added;
}

QString FileName(int n) { return QStringLiteral("P%1.AKT").arg(n, 2, 10, QLatin1Char('0')); }
QByteArray Content(int n) { return "file " + QByteArray::number(n) + "\r\n"; }

struct Timed {
    comm::ServedFile file;
    qint64 ms;        // real time
    qint64 restedMs;  // the test's processes' own time meanwhile
};

struct OtherStationReaders : ::testing::Test {
    void SetUp() override {
        s.comm().AnswerTimeout = TimeoutMs;
        for (const char* folder : {"a", "b", "hung"}) ASSERT_TRUE(QDir(s.Folder()).mkdir(folder));
        for (const char* folder : {"a", "b"})
            for (int n = 1; n <= FilesRead; ++n)
                s.temp.WriteFile(QString(folder) + u'/' + FileName(n), Content(n));
        s.temp.WriteFile("hung/DIDU.CFG", "a file that answers\r\n");
    }
    QString Folder(const char* name) const { return s.Folder() + u'/' + QLatin1String(name); }
    // `name` (a folder or a file under the station folder) moves onto a share that can hang.
    void MoveOntoShare(const char* name) {
        if (!share) share = std::make_unique<SlowShare>();
        ASSERT_TRUE(share->Mounted()) << share->Error().toStdString();
        ASSERT_TRUE(share->MoveIn(Folder(name), QLatin1String(name)));
    }
    void WriteOnShare(const QString& name, const QByteArray& bytes) {
        QFile file(share->Backing() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    comm::ServedFile Read(const QString& folder, const QString& name) {
        return comm::ReadOtherStationFile(*s.station, folder, name, 1000);
    }
    Timed TimedRead(const QString& folder, const QString& name) {
        Timed t;
        QElapsedTimer took;
        took.start();
        t.restedMs = RestWhile([&] { t.file = Read(folder, name); });
        t.ms = took.elapsed();
        return t;
    }
    // Reads every file of the folder; false at the first that does not read as written.
    bool ReadsEveryFile(const char* folder) {
        for (int n = 1; n <= FilesRead; ++n) {
            const comm::ServedFile file = Read(Folder(folder), FileName(n));
            if (file.result != comm::ServedRead::Read || file.bytes != Content(n)) {
                ADD_FAILURE() << folder << "/" << FileName(n).toStdString() << " read as "
                              << ::testing::PrintToString(file.result);
                return false;
            }
        }
        return true;
    }
    bool AllReadsBack() {
        return WaitPatiently([&] { return s.comm().OtherStations().Outstanding() == 0; }, 5000, {}, 10);
    }

    CommStation s;
    std::unique_ptr<SlowShare> share;  // released and gone before the station
};

}  // namespace

// A cycle over many probes served from one folder starts no thread per read: the folder has
// one reader, which stays for the next cycle; another folder has one of its own.
TEST_F(OtherStationReaders, EachFolderIsReadByOneThreadThatStays) {
    const int before = SettledThreadCount();
    ASSERT_TRUE(ReadsEveryFile("a"));
    EXPECT_EQ(SettledThreadCount(), before + 1);
    ASSERT_TRUE(ReadsEveryFile("a"));
    // The same folder however its path is written.
    EXPECT_EQ(Read(Folder("a") + "/", FileName(1)).bytes, Content(1));
    EXPECT_EQ(Read(s.Folder() + "/b/../a", FileName(2)).bytes, Content(2));
    EXPECT_EQ(SettledThreadCount(), before + 1);
    ASSERT_TRUE(ReadsEveryFile("b"));
    EXPECT_EQ(SettledThreadCount(), before + 2);
    EXPECT_EQ(s.comm().OtherStations().Outstanding(), 0);
}

// A folder that stopped answering holds its own reader only: its file is waited for once,
// then neither it nor any other file of that folder is waited for or queued while the read
// hangs; other folders are read as ever, and the folder is read again once it answers.
TEST_F(OtherStationReaders, AHungFolderHoldsOnlyItsOwnReader) {
    SKIP_WITHOUT_SLOW_SHARE();
    ASSERT_NO_FATAL_FAILURE(MoveOntoShare("hung"));
    share->Hang();
    const int before = SettledThreadCount();

    const Timed first = TimedRead(Folder("hung"), "DIDU.AKT");
    EXPECT_EQ(first.file.result, comm::ServedRead::NotBack);
    EXPECT_GE(first.ms, TimeoutMs);
    EXPECT_LT(first.restedMs, 3 * TimeoutMs) << "the read waited for the hung folder";
    EXPECT_EQ(first.file.path, Folder("hung") + "/DIDU.AKT");
    EXPECT_EQ(s.comm().OtherStations().Outstanding(), 1);

    const struct {
        const char* what;
        const char* name;
    } stuck[] = {
        {"the hung file again", "DIDU.AKT"},
        {"the hung file in another letter case", "didu.akt"},
        {"another file of the hung folder", "DIDU.CFG"},
    };
    for (const auto& c : stuck) {
        SCOPED_TRACE(c.what);
        const Timed again = TimedRead(Folder("hung"), c.name);
        EXPECT_EQ(again.file.result, comm::ServedRead::NotBack);
        EXPECT_LT(again.restedMs, AtOnceRestMs) << "waited for";
        EXPECT_EQ(s.comm().OtherStations().Outstanding(), 1);  // nor queued behind the hung read
    }

    ASSERT_TRUE(ReadsEveryFile("a"));
    EXPECT_EQ(SettledThreadCount(), before + 2);  // the hung folder's reader and this folder's
    EXPECT_EQ(s.comm().OtherStations().Outstanding(), 1);

    WriteOnShare("hung/DIDU.AKT", "back\r\n");
    share->Release();
    ASSERT_TRUE(AllReadsBack());
    const comm::ServedFile config = Read(Folder("hung"), "DIDU.CFG");
    EXPECT_EQ(config.result, comm::ServedRead::Read);
    EXPECT_EQ(config.bytes, "a file that answers\r\n");
    const comm::ServedFile current = Read(Folder("hung"), "DIDU.AKT");
    EXPECT_EQ(current.result, comm::ServedRead::Read);
    EXPECT_EQ(current.bytes, "back\r\n");
    EXPECT_EQ(SettledThreadCount(), before + 2);
    EXPECT_FALSE(share->Expired());
}

// Nothing but a regular file at another station's file name is read: a named pipe, whose
// opening would hold the folder's reader for good, a device or a link to one, which never
// ends, a socket. Each is unreadable at once, the folder's reader stays free, and a file put
// at the name afterwards is read at the next read.
TEST_F(OtherStationReaders, NothingButARegularFileIsReadAndTheReaderStaysFree) {
    const QString path = Folder("hung") + "/DIDU.AKT";
    for (const NotAFile kind : EveryNotAFile) {
        SCOPED_TRACE(NotAFileName(kind));
        NotAFileAt at(kind, path);
        ASSERT_TRUE(at.Made() || at.NoRightHere());
        if (!at.Made()) continue;
        const Timed refused = TimedRead(Folder("hung"), "DIDU.AKT");
        EXPECT_EQ(refused.file.result, comm::ServedRead::Unreadable);
        EXPECT_TRUE(refused.file.bytes.isEmpty());
        EXPECT_LT(refused.restedMs, AtOnceRestMs) << "waited for";
        EXPECT_EQ(s.comm().OtherStations().Outstanding(), 0);

        at.Remove();
        s.temp.WriteFile("hung/DIDU.AKT", "good\r\n");
        const comm::ServedFile good = Read(Folder("hung"), "DIDU.AKT");
        EXPECT_EQ(good.result, comm::ServedRead::Read);
        EXPECT_EQ(good.bytes, "good\r\n");
        QFile::remove(path);
    }
}

// The readers end with their station without holding it: an idle one is ended, one hanging
// in a dead folder is left behind and does not hold the end.
TEST_F(OtherStationReaders, TheirEndWaitsForNoHungRead) {
    SKIP_WITHOUT_SLOW_SHARE();
    ASSERT_NO_FATAL_FAILURE(MoveOntoShare("hung"));
    share->Hang();
    const std::set<QString> before = SettledThreads();
    ASSERT_TRUE(ReadsEveryFile("a"));
    const std::set<QString> idle = Added(SettledThreads(), before);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(Read(Folder("hung"), "DIDU.AKT").result, comm::ServedRead::NotBack);
    const std::set<QString> stuck = Added(SettledThreads(), before);
    ASSERT_EQ(stuck.size(), 2u);

    EXPECT_LT(RestWhile([&] { s.station.reset(); }), AtOnceRestMs) << "the end waited for the hung reader";
    const std::set<QString> after = SettledThreads();
    EXPECT_FALSE(after.contains(*idle.begin())) << "the idle reader was not ended";
    EXPECT_EQ(Added(after, before), Added(stuck, idle)) << "the hung reader is not left alone";
    EXPECT_FALSE(share->Expired());
    share->Release();
    EXPECT_TRUE(SettledThreadsBecome([&](const std::set<QString>& now) { return Added(now, before).empty(); }))
        << "the reader did not end once its folder answered";
}

// Each folder's bulk reads (an archive query, a row import) have a reader of their own: while
// one hangs in a folder that stopped answering, the cycle's read of that folder's current data
// is answered at once, and the bulk reader takes no new work until it is back. The database
// alone lies on the mount that hangs, so that the folder's current data still answers.
TEST_F(OtherStationReaders, ACurrentDataReadIsAnsweredWhileTheBulkReaderOfItsFolderHangs) {
    SKIP_WITHOUT_SLOW_SHARE();
    ASSERT_NO_FATAL_FAILURE(MoveOntoShare("hung/S01_2026.MDB"));
    share->Hang();
    s.temp.WriteFile("hung/DIDU.AKT", "current\r\n");
    comm::OtherStationFiles& readers = s.comm().OtherStations();
    auto database = std::make_shared<comm::ServedFile>();
    const auto bulk = readers.StartRead(Folder("hung"), "S01_2026.MDB", 1000, comm::ServedLane::Bulk, database);
    ASSERT_TRUE(bulk);
    EXPECT_FALSE(bulk->DoneWithin(std::chrono::milliseconds(100)));

    const Timed current = TimedRead(Folder("hung"), "DIDU.AKT");
    EXPECT_EQ(current.file.result, comm::ServedRead::Read);
    EXPECT_EQ(current.file.bytes, "current\r\n");
    EXPECT_LT(current.restedMs, AtOnceRestMs) << "waited for";

    bulk->GiveUp();
    auto other = std::make_shared<comm::ServedFile>();
    EXPECT_FALSE(readers.StartRead(Folder("hung"), "DIDU.CFG", 1000, comm::ServedLane::Bulk, other))
        << "queued behind a hung read nobody waits for";
    share->Release();
    ASSERT_TRUE(AllReadsBack());
    const auto again = readers.StartRead(Folder("hung"), "DIDU.CFG", 1000, comm::ServedLane::Bulk, other);
    ASSERT_TRUE(again);
    ASSERT_TRUE(WaitPatiently([&] { return again->Done(); }));
    EXPECT_EQ(other->bytes, "a file that answers\r\n");
    EXPECT_FALSE(share->Expired());
}

// Folders typed into the grid or read once leave no thread behind: a reader that had nothing to
// do for its idle time ends, and a folder read again afterwards gets a new one.
TEST_F(OtherStationReaders, ReadersOfFoldersReadOnceEndWhenIdle) {
    constexpr int Folders = 300;
    constexpr int IdleMs = 300;
    constexpr int CountedIdleMs = 5000;  // a reader stays while the test counts it
    s.comm().OtherStations().SetIdleEndMs(IdleMs);
    const int before = SettledThreadCount();
    for (int n = 0; n < Folders; ++n) {
        const QString folder = QStringLiteral("many/%1").arg(n);
        ASSERT_TRUE(QDir(s.Folder()).mkpath(folder));
        s.temp.WriteFile(folder + "/DIDU.AKT", Content(n));
        ASSERT_EQ(Read(s.Folder() + u'/' + folder, "DIDU.AKT").bytes, Content(n)) << folder.toStdString();
    }
    EXPECT_TRUE(ThreadCountBecomes(before)) << "readers idle for their time stayed";
    s.comm().OtherStations().SetIdleEndMs(CountedIdleMs);
    EXPECT_EQ(Read(s.Folder() + "/many/7", "DIDU.AKT").bytes, Content(7));
    EXPECT_EQ(SettledThreadCount(), before + 1);
    EXPECT_TRUE(ThreadCountBecomes(before)) << "the reader idle for its time stayed";
}

// A bulk read queued behind a long read of the same folder (an archive query of a slow folder
// that answers) is waited for while that read moves, and then read, however long that takes
// on the station's clock; it is given up only once nothing moved there for the stall limit.
TEST(OtherStationBulkReads, AReadQueuedBehindWorkThatMovesIsWaitedFor) {
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(11, 0)));
    CommStation s(&clock);
    s.temp.WriteFile("DIDU.CFG", "served\r\n");
    std::atomic<bool> release{false};
    const auto longRead = s.comm().OtherStations().Start(
        s.Folder(), comm::ServedLane::Bulk, [&release](WorkProgress& progress, const std::atomic<bool>&) {
            while (!release) {
                progress.Moved(4096);
                QThread::msleep(2);
            }
        });
    ASSERT_TRUE(longRead);
    // Fifty times as fast as the real clock; the long read moves until the station's clock has
    // gone far past the limit, however long a busy machine takes for that.
    PacedClock clockRuns(clock, 500, 10);
    const qint64 before = clock.MonotonicMs();
    QTimer endsTheLongRead;
    QObject::connect(&endsTheLongRead, &QTimer::timeout, [&] {
        if (clock.MonotonicMs() - before > 2 * ForeignFolderStallLimitMs) release = true;
    });
    endsTheLongRead.start(10);
    const comm::ServedFile file = comm::ReadOtherStationFileInBulk(*s.station, s.Folder(), "DIDU.CFG", 1000);
    const qint64 waited = clock.MonotonicMs() - before;
    release = true;
    EXPECT_EQ(file.result, comm::ServedRead::Read);
    EXPECT_EQ(file.bytes, "served\r\n");
    EXPECT_GT(waited, ForeignFolderStallLimitMs) << "the long read was over before the limit: this proves nothing";
    ASSERT_TRUE(WaitPatiently([&] { return longRead->Done(); }));
}
