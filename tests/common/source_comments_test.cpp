// Comments say what a value is and why, in the station's own terms.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const char* const Folders[] = {"src", "tests", "bench", "fuzz", "scripts", "examples"};

// Words that name a toolkit or a program instead of saying what a value is: a reader of the
// station's code learns from them nothing about its files, devices or peers. Kept as a fixture,
// one pattern a line.
QRegularExpression ForeignWords() {
    QFile list(QStringLiteral(ZOLT_TEST_DATA "/foreign_comment_words.txt"));
    if (!list.open(QIODevice::ReadOnly)) return {};
    const QStringList words = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return QRegularExpression(words.join(u'|'), QRegularExpression::CaseInsensitiveOption);
}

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
    const QRegularExpression foreignWords = ForeignWords();
    ASSERT_FALSE(foreignWords.pattern().isEmpty()) << "no word list";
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
                if (foreignWords.match(CommentOf(lines[n], hashComments)).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(file.filePath()).arg(n + 1).arg(lines[n].trimmed());
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
