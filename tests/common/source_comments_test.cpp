// Comments say what a value is and why, in this system's own terms: none of them describes
// the station by the platform or the program that its files came from.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const char* const Folders[] = {"src", "tests", "bench", "fuzz", "scripts", "examples"};

// Words that speak of that platform rather than of the station.
const QRegularExpression PlatformWords(
    QStringLiteral("\\bVB[0-9]?\\b|Visual Basic|MSFlexGrid|QBColor|Windows original|the original\\b"),
    QRegularExpression::CaseInsensitiveOption);

bool IsSourceFile(const QFileInfo& file) {
    static const QStringList endings = {"h", "cpp", "c", "py", "sh", "cmake", "txt"};
    return endings.contains(file.suffix()) || (file.suffix().isEmpty() && file.path().endsWith("/scripts"));
}

// The comment of a line: what follows "//", or "#" in scripts and build files.
QString CommentOf(const QString& line, bool hashComments) {
    const qsizetype slashes = line.indexOf(QStringLiteral("//"));
    if (slashes >= 0) return line.mid(slashes + 2);
    if (hashComments) {
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0 && !line.trimmed().startsWith(QStringLiteral("#include"))) return line.mid(hash + 1);
    }
    return {};
}

}  // namespace

TEST(SourceComments, SpeakOfTheStationNotOfAnotherPlatform) {
    const QString root = QStringLiteral(ZOLT_TEST_DATA "/../..");
    QStringList found;
    int files = 0;
    for (const char* folder : Folders) {
        QDirIterator it(root + u'/' + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (!IsSourceFile(file)) continue;
            QFile f(file.filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.filePath().toStdString();
            ++files;
            const bool hashComments = !QStringList{"h", "cpp", "c"}.contains(file.suffix());
            const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            for (qsizetype n = 0; n < lines.size(); ++n)
                if (PlatformWords.match(CommentOf(lines[n], hashComments)).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(file.filePath()).arg(n + 1).arg(lines[n].trimmed());
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
