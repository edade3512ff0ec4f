#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/QStringPrinter.h"
#include "support/SmallTmpfs.h"
#include "support/StationProcess.h"
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The real station on a folder where somebody put a link or a named pipe at the names of the
// station's own files: it writes them by their own name, never through what stands there.
// Named rather than anonymous: the e2e files are built as one unit.
namespace ownfiles {
using namespace e2e;

// The bytes of the regular file at the name, a link not followed and nothing else opened (a
// pipe's opening would wait for a writer); nothing when anything else stands there.
std::optional<QByteArray> RegularFileAt(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    QFile file;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                         file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!regular) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// Waits until the station's DIDU.AKT, a regular file at its name, showed `count` cycles; false
// once the test's processes rested a minute without them (PatientWait).
bool SeeCyclesInOwnFile(const QString& path, int count) {
    QList<QDateTime> seen;
    return WaitPatiently(
        [&] {
            if (const std::optional<QByteArray> bytes = RegularFileAt(path))
                if (const auto published = ParsePublished(*bytes))
                    if (seen.isEmpty() || seen.last() != published->stamp) seen << published->stamp;
            return seen.size() >= count;
        },
        60000, {}, 100);
}

// A link at DIDU.AKT to a file outside the station's folder, and one at ZOLT_PC.CFG to a name
// outside where nothing is yet (the station reads that file at start, makes it when it is
// missing, and writes it again at the end); or a named pipe nobody writes or reads at both
// names. The station starts, runs its cycles, is stopped by SIGTERM, and ends as always:
// nothing outside was written or made, and both names hold regular files, DIDU.AKT the
// switched-off form.
TEST(OwnFiles, ALinkOrAPipeAtTheNamesIsReplacedNeverWrittenThrough) {
    enum class At { Links, NamedPipe };
    const struct {
        const char* name;
        At at;
    } cases[] = {
        {"links to outside the folder", At::Links},
        {"named pipes at the names", At::NamedPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station, outside, work;
        ASSERT_TRUE(station.isValid() && outside.isValid() && work.isValid());
        constexpr int Period = 2;
        const QMap<int, Row> rows = {
            {1, Row{.type = "TRV3D", .name = "Areal", .connection = "RANDOM", .normalPeriod = QByteArray::number(Period)}},
        };
        WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 1000, Period));
        WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
        const QString victim = outside.filePath("victim.txt");
        WriteAll(victim, "another program's file\r\n");
        const QString currentData = station.filePath("DIDU.AKT");
        switch (c.at) {
        case At::Links:
            ASSERT_TRUE(QFile::link(victim, currentData));
            ASSERT_TRUE(QFile::link(outside.filePath("made.cfg"), station.filePath("ZOLT_PC.CFG")));
            break;
        case At::NamedPipe:
            for (const char* name : {"DIDU.AKT", "ZOLT_PC.CFG"})
                ASSERT_EQ(::mkfifo(QFile::encodeName(station.filePath(name)).constData(), 0600), 0);
            break;
        }

        StationProcess zolt(station.path(), work.filePath("prompts.log"));
        ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
        EXPECT_TRUE(SeeCyclesInOwnFile(currentData, 2)) << "no cycle shown in a regular DIDU.AKT";
        EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

        EXPECT_EQ(ReadAll(victim), "another program's file\r\n") << "written through the link";
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"victim.txt"})
            << "a file made outside through a link";
        static const QRegularExpression off(R"(^\d\d:\d\d:\d\d \d\d\.\d\d\.\d{4}\r\nOFF\r\n$)");
        const std::optional<QByteArray> ended = RegularFileAt(currentData);
        EXPECT_TRUE(ended.has_value()) << "DIDU.AKT is not a regular file";
        if (ended) EXPECT_TRUE(off.match(QString::fromLatin1(*ended)).hasMatch()) << ended->toStdString();
        const std::optional<QByteArray> settings = RegularFileAt(station.filePath("ZOLT_PC.CFG"));
        EXPECT_TRUE(settings.has_value()) << "ZOLT_PC.CFG is not a regular file";
        if (settings) EXPECT_TRUE(settings->startsWith("[Casove zobrazeni archivu Od.. Do..]\r\n"));
    }
}

namespace {

// A station of one RANDOM probe in slot 1, recording every cycle of `period` seconds.
void WriteOneProbeStation(const QString& folder, int period) {
    const QMap<int, Row> rows = {
        {1, Row{.type = "TRV3D", .name = "Areal", .connection = "RANDOM", .normalPeriod = QByteArray::number(period)}},
    };
    WriteAll(QDir(folder).filePath("DIDU.CFG"), ProbeConfig(rows, 1000, period));
    WriteAll(QDir(folder).filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
}

// What stands at a name itself, a link not followed.
mode_t KindAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The lines of `text` that hold `name`.
QStringList LinesNaming(const QByteArray& text, const QString& name) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(text).split(u'\n'))
        if (line.contains(name)) found << line;
    return found;
}

}  // namespace

// Somebody put a named pipe at a database's name or at its journal's name, or a link in place of
// DATABASE or of the year's folder, before the start. The station starts and runs its cycles,
// names what stands there once (not every cycle), never opens the pipe nor goes through the link
// (the folder it names stays empty), and SIGTERM ends it.
TEST(OwnFiles, NothingAtADatabasesNameOrOnItsWayHoldsTheStation) {
    const QString year = QString::number(QDate::currentDate().year());
    const QString database = QStringLiteral("DATABASE/%1/S01_%1.MDB").arg(year);
    enum class Put { Pipe, LinkToOutside };
    const struct {
        const char* name;
        QString at;  // in the station folder
        Put put;
    } cases[] = {
        {"a named pipe at the database's name", database, Put::Pipe},
        {"a named pipe at its journal's name", database + "-journal", Put::Pipe},
        {"a link in place of DATABASE", "DATABASE", Put::LinkToOutside},
        {"a link in place of the year's folder", "DATABASE/" + year, Put::LinkToOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir station, outside, work;
        ASSERT_TRUE(station.isValid() && outside.isValid() && work.isValid());
        WriteOneProbeStation(station.path(), 2);
        const QString at = station.filePath(c.at);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
        switch (c.put) {
        case Put::Pipe: ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); break;
        case Put::LinkToOutside: ASSERT_TRUE(QFile::link(outside.path(), at)); break;
        }
        const mode_t kind = KindAt(at);

        StationProcess zolt(station.path(), work.filePath("prompts.log"));
        const bool started = zolt.WaitRunning();
        EXPECT_TRUE(started) << "the start did not end: " << zolt.Errors().toStdString();
        if (!started) continue;  // killed as the case ends
        // Cycles that each record into the database in slot 1, each refused.
        EXPECT_TRUE(SeeCyclesInOwnFile(station.filePath("DIDU.AKT"), 3)) << "no cycles";
        EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();

        const QByteArray said = zolt.Errors() + ReadAll(work.filePath("prompts.log"));
        const QStringList naming = LinesNaming(said, at);
        EXPECT_EQ(naming.size(), 1) << "named not once:\n" << said.toStdString();
        if (naming.size() == 1) EXPECT_TRUE(naming.front().contains(QString::fromUtf8("není obyčejn"))) << naming.front().toStdString();
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "made or written through the link";
        EXPECT_EQ(KindAt(at), kind) << "what stood at the name was replaced";
    }
}

// A start on a disk with no room left says so: the lock file that keeps a second station off the
// folder could not be written, and no other station runs there.
TEST(OwnFiles, AStartOnAFullDiskSaysTheDiskIsFull) {
    SmallTmpfs disk(256 * 1024);
    SKIP_WITHOUT_SMALL_TMPFS(disk);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    WriteOneProbeStation(disk.Path(), 2);
    ASSERT_TRUE(disk.TakeAllRoom("filler"));

    StationProcess zolt(disk.Path(), work.filePath("prompts.log"));
    EXPECT_EQ(zolt.Finish(), 1) << zolt.Errors().toStdString();
    const QString told = QString::fromUtf8(ReadAll(work.filePath("prompts.log")));
    EXPECT_TRUE(told.contains(QString::fromUtf8("na disku není volné místo"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QString::fromUtf8("již běží"))) << told.toStdString();
    EXPECT_TRUE(QString::fromUtf8(zolt.Errors()).contains(QString::fromUtf8("na disku není volné místo"))) << zolt.Errors().toStdString();
}

}  // namespace ownfiles
