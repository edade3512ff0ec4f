/*
 * Tests how LoadSaveSharePath reads, saves and falls back on the station's CESTY.CFG share
 * setting, and how CopyFileWithStatus copies a file and reports the result. Every case builds its
 * own TempStation, so files and archive state never carry over from one case to the next. Mode 1
 * loads and rewrites a missing or broken file with the station folder and sharing off. Mode 0
 * saves the folder and switch held in memory, and mode 2 only applies the fallback when the folder
 * is empty. The copy tests check the result, panels 5 and 6, and the banner that appears only when
 * the last argument is 1.
 */
#include "archive/CopyFileWithStatus.h"
#include "archive/SharePath.h"
#include "archive/ArchiveTestSupport.h"
#include "common/Cp1250.h"
#include "support/QStringPrinter.h"
#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// A first line that is empty, or a second line that is missing, counts as broken just like an
// absent file. Each case must end with both paths on the station folder, sharing off, and the file
// rewritten as the CP1250 folder followed by a line " 0 ".
TEST(SharePath, MissingOrBrokenFileFallsBackToTheStationFolderAndIsRewritten) {
    struct Case {
        const char* name;
        std::optional<QByteArray> content;
    } cases[] = {
        {"no file", std::nullopt},
        {"empty first line", QByteArray("\r\n 1 \r\n")},
        {"second line missing", QByteArray("/mnt/share\r\n")},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        TempStation ts;
        // nullopt leaves the file absent, which differs from the empty file written in the last
        // case.
        if (c.content) ts.WriteFile("CESTY.CFG", *c.content);
        LoadSaveSharePath(*ts.station, 1);
        const ArchiveState& a = ts.station->archive;
        EXPECT_EQ(a.SharePath, ts.dir.path()) << c.name;
        EXPECT_EQ(a.SharePathCopy, ts.dir.path()) << c.name;
        EXPECT_EQ(a.ShareEnabled[0], 0) << c.name;
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), cp1250::Encode(ts.dir.path()) + "\r\n 0 \r\n") << c.name;
    }
}

// The first line is read as a comma-separated field: blanks around it are trimmed, quotes are
// removed while spaces inside them are kept, and text after an unquoted comma is dropped, so
// "/mnt/x,y" gives "/mnt/x". The second line is a number that may have blanks around it, and 2 is
// kept as 2, not clamped to 0 or 1.
TEST(SharePath, ReadsFolderAndSwitchAsCommaSeparatedFields) {
    struct Case {
        QByteArray content;
        QString folder;
        int enabled;
    } cases[] = {
        {"/mnt/share\r\n 1 \r\n", "/mnt/share", 1},
        {"  \"/mnt/a b\"  \r\n0\r\n", "/mnt/a b", 0},
        {"/mnt/x,y\r\n 1 \r\n", "/mnt/x", 1},
        {"/mnt/ryb\xe1\xf8\r\n 2 \r\n", QString::fromUtf8("/mnt/rybář"), 2},
    };
    for (const Case& c : cases) {
        TempStation ts;
        ts.WriteFile("CESTY.CFG", c.content);
        LoadSaveSharePath(*ts.station, 1);
        const ArchiveState& a = ts.station->archive;
        EXPECT_EQ(a.SharePath, c.folder);
        EXPECT_EQ(a.SharePathCopy, c.folder);
        // ShareDatabasePath is derived from the folder by appending "/DATABASE".
        EXPECT_EQ(a.ShareDatabasePath, c.folder + "/DATABASE");
        EXPECT_EQ(a.ShareEnabled[0], c.enabled);
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), c.content);  // a good file is not rewritten
    }
}

// Mode 0 writes the in-memory folder and ShareEnabled[0] in the same layout the loader reads. Mode
// 2 with a non-empty folder leaves the file alone, so "/other" never reaches disk. With an empty
// folder it sets the station folder and turns sharing off in memory only.
TEST(SharePath, WriteModeSavesAndOtherModesOnlyFallBack) {
    TempStation ts;
    ArchiveState& a = ts.station->archive;
    a.SharePath = "/mnt/share";
    a.ShareEnabled[0] = 1;
    LoadSaveSharePath(*ts.station, 0);
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), "/mnt/share\r\n 1 \r\n");

    a.SharePath = "/other";
    LoadSaveSharePath(*ts.station, 2);
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), "/mnt/share\r\n 1 \r\n");
    a.SharePath.clear();
    LoadSaveSharePath(*ts.station, 2);
    EXPECT_EQ(a.SharePath, ts.dir.path());
    EXPECT_EQ(a.ShareEnabled[0], 0);
}

// Each folder saved with mode 0 must load back unchanged with mode 1. Quotes are added only where
// a bare field would lose data: a comma would split it, and leading or trailing blanks would be
// trimmed. A plain path stays bare.
TEST(SharePath, EveryFolderSavedIsTheFolderReadBack) {
    struct Case {
        QString folder;
        QByteArray line;
    } cases[] = {
        {"/mnt/share", "/mnt/share"},  // as stations in service write it
        {"/mnt/data,2024", "\"/mnt/data,2024\""},
        {" /mnt/lead", "\" /mnt/lead\""},
        {"/mnt/trail ", "\"/mnt/trail \""},
    };
    for (const Case& c : cases) {
        TempStation ts;
        ArchiveState& a = ts.station->archive;
        a.SharePath = c.folder;
        a.ShareEnabled[0] = 1;
        LoadSaveSharePath(*ts.station, 0);
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), c.line + "\r\n 1 \r\n");
        // Memory is cleared before the load so that the values checked can only have come from the
        // file.
        a.SharePath.clear();
        a.ShareEnabled[0] = 0;
        LoadSaveSharePath(*ts.station, 1);
        EXPECT_EQ(a.SharePath, c.folder);
        EXPECT_EQ(a.ShareEnabled[0], 1);
    }
}

// A directory at the file's path makes both the read and the rewrite fail. The fallback still
// applies in memory, and panel 1 names the file.
TEST(SharePath, UnwritableFileLeavesTheFallbackInMemoryAndSaysSo) {
    TempStation ts;
    QDir().mkpath(ts.File("CESTY.CFG"));  // a folder where the file belongs
    LoadSaveSharePath(*ts.station, 1);
    EXPECT_EQ(ts.station->archive.SharePath, ts.dir.path());
    EXPECT_EQ(ts.station->archive.ShareEnabled[0], 0);
    EXPECT_TRUE(ts.station->status.PanelText(1).contains("CESTY.CFG"));
}

// A "CESTY.CFG" whose folder is the station folder itself, with sharing on: every copy would
// be a copy onto itself and fail in every cycle. Nothing is published and the status bar
// says why; the operator's file stays as written, and the window shows its folder.
TEST(SharePath, StationFolderWithSharingOnPublishesNothingAndSaysSo) {
    // Holds the links for the "through a link" case outside every TempStation, so the links stay
    // in place while each case runs.
    QTemporaryDir links;
    struct Case {
        const char* name;
        std::function<QString(const QString& root)> folder;
        bool publishes;
    } cases[] = {
        {"as it is", [](const QString& root) { return root; }, false},
        {"trailing slash", [](const QString& root) { return root + "/"; }, false},
        {"through a link",
         [&](const QString& root) {
             // The link takes the root's last name in another directory, so only resolving the
             // link shows that it is the station folder.
             const QString link = links.filePath(QFileInfo(root).fileName());
             QFile::link(root, link);
             return link;
         },
         false},
        {"other letter case",
         [](const QString& root) { return QFileInfo(root).path() + u'/' + QFileInfo(root).fileName().toUpper(); },
         false},
        {"a folder in it", [](const QString& root) { return root + "/Klienti"; }, true},
    };
    // The first four spellings all lead to the station folder, by the path as written, a trailing
    // slash, a link or letter case, and each must switch publishing off with the message in panel
    // 1. A subfolder publishes normally and leaves panel 1 empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        const QString folder = c.folder(ts.dir.path());
        const QByteArray file = cp1250::Encode(folder) + "\r\n 1 \r\n";
        ts.WriteFile("CESTY.CFG", file);
        LoadSaveSharePath(*ts.station, 1);
        const ArchiveState& a = ts.station->archive;
        EXPECT_EQ(a.ShareOn(), c.publishes);
        EXPECT_EQ(a.SharePath, folder);
        EXPECT_EQ(ts.station->status.PanelText(1),
                  c.publishes ? QString()
                              : "Sdílený adresář " + folder +
                                    " je adresář stanice, data se do něj nekopírují; sdílení dat je vypnuto.");
        // In every case the file stays byte for byte as written; it is never replaced by a
        // fallback.
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), file);
    }
}

// Gives each test a fresh station and a separate temporary share. result starts at -7, so each
// check shows that the copy itself stored 0 or 1.
class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(share.isValid());
        // Both panels start hidden, so each test sees only what the copy sets.
        status().SetPanelVisible(5, false);
        status().SetPanelVisible(6, false);
    }
    StatusModel& status() { return ts.station->status; }
    TempStation ts;
    QTemporaryDir share;
    std::int32_t result = -7;
};

// The source carries blanks around it and the copy still succeeds, so the path is trimmed before
// use. The banner quotes the source as given and stays for 1000 ms.
TEST_F(CopyTest, SuccessShowsNetOnAndWithReportTheBanner) {
    ts.WriteFile("didu.cfg", "config");
    const QString source = "  " + ts.File("didu.cfg") + " ";
    const QString destination = share.filePath("didu.cfg");
    CopyFileWithStatus(*ts.station, source, destination, result, 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadBytes(destination), "config");
    EXPECT_TRUE(status().PanelVisible(5));
    EXPECT_FALSE(status().PanelVisible(6));
    EXPECT_EQ(status().WarningText(), "Soubor " + source + " byl překopírován do " + destination);
    EXPECT_EQ(status().WarningIntervalMs(), 1000);
}

// A failure shows panel 6 and a 3000 ms banner. A second failure with report 0 sets the panel but
// no banner, and HideWarning beforehand makes that check meaningful.
TEST_F(CopyTest, FailureShowsNetOffAndWithReportTheBanner) {
    const QString source = ts.File("missing.akt");
    CopyFileWithStatus(*ts.station, source, share.filePath("x"), result, 1);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(status().PanelVisible(5));
    EXPECT_TRUE(status().PanelVisible(6));
    EXPECT_EQ(status().WarningText(), "Soubor " + source + " nelze kopírovat !");
    EXPECT_EQ(status().WarningIntervalMs(), 3000);

    status().HideWarning();
    ts.WriteFile("DIDU.AKT", "x");
    CopyFileWithStatus(*ts.station, ts.File("DIDU.AKT"), "/nonexistent-folder/x/DIDU.AKT", result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(status().PanelVisible(6));
    EXPECT_FALSE(status().WarningVisible());  // report 0: no banner
}

// Both calls name the source itself, once through "/./" and once through the same name, so each is
// refused with 0 and the file keeps its content.
TEST_F(CopyTest, CopyOntoItselfIsRefusedAndKeepsTheFile) {
    ts.WriteFile("DIDU.AKT", "current data");
    CopyFileWithStatus(*ts.station, ts.File("DIDU.AKT"), ts.dir.path() + "/./DIDU.AKT", result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "current data");
    CopyFileWithStatus(*ts.station, ts.File("didu.akt"), ts.File("didu.akt"), result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "current data");
}

// The lowercase source finds DIDU.AKT, and the copy replaces the share's DIDU.AKT under its
// existing name instead of adding a second file beside it.
TEST_F(CopyTest, LetterCaseOfTheNamesDoesNotMatter) {
    ts.WriteFile("DIDU.AKT", "new");
    WriteBytes(share.filePath("DIDU.AKT"), "old");
    CopyFileWithStatus(*ts.station, ts.File("didu.akt"), share.filePath("didu.akt"), result, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(QDir(share.path()).entryList(QDir::Files), QStringList{"DIDU.AKT"});
    EXPECT_EQ(ReadBytes(share.filePath("DIDU.AKT")), "new");
}

// A reader opened on the old copy must still read the whole old content after the copy. So the
// copy cannot write into that file in place; the name has to come to point at a new file, and no
// extra file may remain in the share.
TEST_F(CopyTest, ReaderOfTheOldCopyNeverSeesHalfAFile) {
    const QByteArray oldContent(300000, 'o');
    const QByteArray newContent(500000, 'n');
    WriteBytes(share.filePath("S01_2026.MDB"), oldContent);
    ts.WriteFile("S01_2026.MDB", newContent);
    QFile reader(share.filePath("S01_2026.MDB"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray head = reader.read(1000);
    CopyFileWithStatus(*ts.station, ts.File("S01_2026.MDB"), share.filePath("S01_2026.MDB"), result, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(head + reader.readAll(), oldContent);  // the open file stays whole and old
    EXPECT_EQ(ReadBytes(share.filePath("S01_2026.MDB")), newContent);
    EXPECT_EQ(QDir(share.path()).entryList(QDir::Files).size(), 1);  // nothing left beside it
}
}  // namespace
