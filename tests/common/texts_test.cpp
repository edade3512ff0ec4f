/*
 * Checks the text helpers behind the station's files. These cover the Windows-1250 code page both
 * ways and what it cannot hold, line files written with CR LF and read with any line end, and
 * reads bounded in size. They also cover date texts and Czech chart pictures, names looked up in
 * the station folder whatever their case, and Czech noun forms after a count. Each table of cases
 * runs through one call, and SCOPED_TRACE names the case that failed.
 */
#include "common/Cp1250.h"
#include "common/CzechCount.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "common/StationFolder.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Cp1250, CzechTextBothWays) {
    const QString text = QString::fromUtf8("Přejete si ukončit program ZOLT ? již běží! Úroveň");
    const QByteArray bytes = cp1250::Encode(text);
    // Every character of this sentence is in the code page, so the bytes number exactly as many as
    // the characters.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8);  // ř
    EXPECT_EQ(cp1250::Decode(bytes), text);
}

// One byte per character, whatever the character: fixed-width fields (a panel's channel
// name) count on it. A character beyond the 16-bit range is one character, not two. The
// characters so lost are the ones named as outside the code page, each once.
TEST(Cp1250, ACharacterOutsideTheCodePageBecomesOneQuestionMark) {
    // Lost characters are listed in the order they first appear, each once: "ФотоФ" gives "Фот". A
    // question mark already in the text, or a SUB kept as byte 0x1A, is not reported.
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
        QString unencodable;
    } cases[] = {
        {"emoji between letters", QString::fromUtf8("a\U0001F600b"), "a?b", QString::fromUtf8("\U0001F600")},
        {"two emoji", QString::fromUtf8("\U0001F600\U0001F4A1"), "??", QString::fromUtf8("\U0001F600\U0001F4A1")},
        {"CJK letter", QString::fromUtf8("中x"), "?x", QString::fromUtf8("中")},
        {"Cyrillic letters, some twice", QString::fromUtf8("/srv/ФотоФ"), "/srv/?????", QString::fromUtf8("Фот")},
        {"Greek letter", QString::fromUtf8("/mnt/Ωmega"), "/mnt/?mega", QString::fromUtf8("Ω")},
        {"lone high surrogate", QString(QChar(0xD83D)) + u'z', "?z", QString(QChar(0xD83D))},
        {"lone low surrogate at the end", QStringLiteral("z") + QChar(0xDE00), "z?", QString(QChar(0xDE00))},
        {"SUB control character stays itself", QString(QChar(0x1A)) + QString::fromUtf8("\U0001F600"),
         QByteArray("\x1A?", 2), QString::fromUtf8("\U0001F600")},
        {"a question mark of its own is no loss", QStringLiteral("kde?"), "kde?", QString()},
        {"Czech letters and the euro sign", QString::fromUtf8("Čáš€"), "\xC8\xE1\x9A\x80", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp1250::Encode(c.text), c.bytes);
        EXPECT_EQ(cp1250::Unencodable(c.text), c.unencodable);
    }
}

TEST(LineFile, WritesCrLfAndReadsAnyLineEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("A.CFG");
    // By default the last line ends with CR LF too. The file holds code-page bytes, not UTF-8, and
    // reading turns them back into the same three lines.
    ASSERT_TRUE(linefile::Write(path, {"[Hlavička]", QString::fromUtf8("žluť"), " 5 "}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Hlavi\xe8ka]\r\n\x9elu\x9d\r\n 5 \r\n"));
    f.close();
    EXPECT_EQ(linefile::Read(path).value(), (QStringList{"[Hlavička]", QString::fromUtf8("žluť"), " 5 "}));

    // Bare leaves the last line without its CR LF.
    ASSERT_TRUE(linefile::Write(path, {"a", "b"}, linefile::LastLine::Bare));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb"));
    f.close();

    QFile mixed(dir.filePath("M.TXT"));
    ASSERT_TRUE(mixed.open(QIODevice::WriteOnly));
    // A lone LF, a lone CR and CR LF each end a line. The closing empty line reads as "", and
    // nothing follows it, so four lines come back.
    mixed.write("1\n2\r3\r\n\r\n");
    mixed.close();
    EXPECT_EQ(linefile::Read(mixed.fileName()).value(), (QStringList{"1", "2", "3", ""}));
    EXPECT_FALSE(linefile::Read(dir.filePath("missing")).has_value());
}

// A bounded read holds what the file holds, to one byte past the bound, never room for the
// whole bound: another station's database is read with a bound of hundreds of MiB.
TEST(LineFile, ABoundedReadTakesWhatTheFileHoldsAndNoRoomBeyond) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    // 512 MiB, a bound far larger than any file here.
    constexpr qint64 Large = qint64(512) << 20;
    // A file at the bound reads whole. One byte over is TooLarge and keeps the bound plus one
    // byte: a 3 MiB file under a 2 MiB bound keeps 2097153 bytes.
    const struct {
        qint64 size, largest;
        linefile::BoundedRead result;
        qint64 kept;
    } cases[] = {
        {0, 10, linefile::BoundedRead::Read, 0},
        {10, 10, linefile::BoundedRead::Read, 10},
        {11, 10, linefile::BoundedRead::TooLarge, 11},
        {3 << 20, 2 << 20, linefile::BoundedRead::TooLarge, (2 << 20) + 1},
        {10, Large, linefile::BoundedRead::Read, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(qsizetype(c.size), 'x'));
        file.close();
        // The old content must not survive: the size checked below equals only what was read.
        QByteArray bytes("left from before");
        EXPECT_EQ(linefile::ReadAtMost(path, c.largest, bytes), c.result);
        EXPECT_EQ(bytes.size(), c.kept);
        EXPECT_LT(bytes.capacity(), qsizetype(c.kept + (1 << 20)));
    }
    QByteArray bytes("left from before");
    // A file that cannot be read also empties the buffer.
    EXPECT_EQ(linefile::ReadAtMost(dir.filePath("missing"), 10, bytes), linefile::BoundedRead::Unreadable);
    EXPECT_TRUE(bytes.isEmpty());
}

// Parsing takes slashes and unpadded fields as well as dots, a date alone gives midnight, and an
// impossible day such as 31 February gives none. DateDotsToSlashes changes the string in place and
// returns it.
TEST(DateTexts, FormatsAndParses) {
    const QDateTime t(QDate(2026, 3, 7), QTime(4, 5, 6));
    EXPECT_EQ(datetexts::DateTime(t), "07.03.2026 04:05:06");
    EXPECT_EQ(datetexts::TimeDate(t), "04:05:06 07.03.2026");
    EXPECT_EQ(datetexts::LogStamp(t), "07.03.26 04:05:06");
    EXPECT_EQ(datetexts::Time(t), "04:05:06");
    EXPECT_EQ(datetexts::ParseDateTime(u"07.03.2026 04:05:06").value(), t);
    EXPECT_EQ(datetexts::ParseDateTime(u"7/3/2026 4:05:06").value(), t);
    EXPECT_EQ(datetexts::ParseDateTime(u"07.03.2026").value(), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_FALSE(datetexts::ParseDateTime(u"31.02.2026 00:00:00").has_value());
    EXPECT_FALSE(datetexts::ParseDateTime(u"garbage").has_value());
    QString s = "01.02.2026";
    EXPECT_EQ(datetexts::DateDotsToSlashes(s), "01/02/2026");
    EXPECT_EQ(s, "01/02/2026");
}

// The date pictures of the charts: the station's separators, minutes as "n", and the Czech
// month names the operators read.
TEST(DateTexts, PicturesWriteCzechMonthNames) {
    // Seconds are always 9, so a picture with "ss" shows 09.
    const auto at = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, 9));
    };
    // "mm" after "h:" is not minutes here: minutes are only "nn", and "mmm" is the short Czech
    // month. Slashes in the picture come out as dots, while doubled dots stay as written.
    const struct {
        QDateTime time;
        const char* picture;
        const char* text;
    } cases[] = {
        {at(3, 7, 9, 5), "h:nn\nmmm dd", "9:05\nbře 07"},
        {at(1, 31, 0, 0), "mmm dd", "led 31"},
        {at(7, 1, 0, 0), "mmm dd", "čvc 01"},
        {at(12, 24, 0, 0), "mmm dd", "pro 24"},
        {at(3, 7, 16, 5), "dd/mm/yyyy hh:nn:ss", "07.03.2026 16:05:09"},
        {at(3, 7, 16, 5), "dd..mm.yy", "07..03.26"},
        // Letters that are no field of the picture stand for themselves (to Qt, "ap" is a field).
        {at(3, 7, 16, 5), "[hh:nn] ap 'x'", "[16:05] ap 'x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datetexts::Picture(c.time, QString::fromUtf8(c.picture)), QString::fromUtf8(c.text)) << c.picture;
}

// The lookup returns the name as it stands on disk. A path stays inside only if it is relative and
// no ".." climbs above its start, even after a descent, as in "a/../../b".
TEST(StationFolder, FindsFilesWhateverTheCaseAndKeepsNamesInside) {
    QTemporaryDir dir;
    QFile f(dir.filePath("didu.akt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(StationFolder::FindCaseInsensitive(dir.path(), "DIDU.AKT"), dir.filePath("didu.akt"));
    EXPECT_TRUE(StationFolder::StaysInside("AERO/spek.txt"));
    EXPECT_FALSE(StationFolder::StaysInside("../etc/passwd"));
    EXPECT_FALSE(StationFolder::StaysInside("/etc/passwd"));
    EXPECT_FALSE(StationFolder::StaysInside("a/../../b"));
}

// A count before a noun takes the noun's form for 1, for 2 to 4, or for any other count,
// whatever case the sentence puts the noun in.
TEST(CzechCount, TheNounAgreesWithTheCount) {
    // Only counts of exactly 1, or 2 to 4, take their own forms, so 21, 22, 101, 0 and -1 all take
    // the third. For records the 2-to-4 form is the same as the third, and in the locative only 1
    // differs.
    const struct {
        qint64 count;
        const char* bytes;
        const char* ofRecords;
        const char* aboutBytes;
    } cases[] = {
        {0, "0 bajtů", "0 záznamů", "0 bajtech"},
        {1, "1 bajt", "1 záznamu", "1 bajtu"},
        {2, "2 bajty", "2 záznamů", "2 bajtech"},
        {3, "3 bajty", "3 záznamů", "3 bajtech"},
        {4, "4 bajty", "4 záznamů", "4 bajtech"},
        {5, "5 bajtů", "5 záznamů", "5 bajtech"},
        {11, "11 bajtů", "11 záznamů", "11 bajtech"},
        {12, "12 bajtů", "12 záznamů", "12 bajtech"},
        {21, "21 bajtů", "21 záznamů", "21 bajtech"},
        {22, "22 bajtů", "22 záznamů", "22 bajtech"},
        {101, "101 bajtů", "101 záznamů", "101 bajtech"},
        {-1, "-1 bajtů", "-1 záznamů", "-1 bajtech"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(czech::Counted(c.count, czech::Bytes), QString::fromUtf8(c.bytes));
        EXPECT_EQ(czech::Counted(c.count, czech::OfRecords), QString::fromUtf8(c.ofRecords));
        EXPECT_EQ(czech::Counted(c.count, czech::BytesLocative), QString::fromUtf8(c.aboutBytes));
    }
}
