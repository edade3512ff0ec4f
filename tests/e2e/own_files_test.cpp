#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/StationProcess.h"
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

}  // namespace ownfiles
