#include "comm/ShareSetup.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct ShareSetupTest : ::testing::Test {
    void SetUp() override {
        ts.WriteFile("DIDU.CFG", "TRV3D\r\n");
        ts.WriteFile("DIDU.AKT", "13.12.2026 00:00:00MMM\r\n");
        ASSERT_TRUE(QDir(ts.dir.path()).mkpath("DATABASE/2026"));
        ts.WriteFile("DATABASE/2026/S01_2026.MDB", "records");
        ASSERT_TRUE(work.isValid());
        share = work.filePath("Share");
    }
    Station& st() { return *ts.station; }
    QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TempStation ts;
    QTemporaryDir work;
    QString share;
};

}  // namespace

TEST_F(ShareSetupTest, LoadShowsTheFolderAsStored) {
    ts.WriteFile("CESTY.CFG", "/mnt/Server/Sdilena\r\n 1 \r\n");
    const sharesetup::ShareForm form = sharesetup::Load(st());
    EXPECT_EQ(form.folder, "/mnt/Server/Sdilena");  // folder names are case-sensitive here
    EXPECT_TRUE(form.publish);
}

// Typed and chosen folders, publishing on: the first copy, the panels and "CESTY.CFG".
TEST_F(ShareSetupTest, NetPublishesIntoTheTypedOrChosenFolder) {
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "chosen");
        QDir(share).removeRecursively();
        st().archive.ShareDatabasePath = "/old/DATABASE";
        sharesetup::ShareForm form{typed ? share + "/" : QString(), true};
        if (!typed) ts.prompt.files.push_back(share);
        st().cycle.CyclePaused = false;
        ASSERT_TRUE(sharesetup::Net(st(), form));
        EXPECT_EQ(form.folder, typed ? share + "/" : share);
        EXPECT_EQ(Read(share + "/didu.cfg"), "TRV3D\r\n");
        EXPECT_EQ(Read(share + "/didu.akt"), "13.12.2026 00:00:00MMM\r\n");
        EXPECT_EQ(Read(share + "/DATABASE/2026/S01_2026.MDB"), "records");
        EXPECT_EQ(st().archive.ShareDatabasePath, share + "/DATABASE");  // on both roads
        EXPECT_EQ(st().status.PanelText(1), "Archiv je nakopírován do adresáře " + share + "/DATABASE");
        EXPECT_EQ(st().archive.ShareEnabled[0], 1);
        EXPECT_FALSE(st().cycle.CyclePaused);
        EXPECT_EQ(ts.ReadFile("CESTY.CFG"), (typed ? share + "/" : share).toUtf8() + "\r\n 1 \r\n");
        if (!typed) EXPECT_EQ(ts.prompt.asked.last(), "ZOLT|Vybraný adresář : " + share);
        if (!typed) EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Information);
    }
}

TEST_F(ShareSetupTest, FailedCurrentDataCopyOnEachRoad) {
    QFile::remove(ts.File("DIDU.AKT"));
    sharesetup::ShareForm typed{share, true};
    ASSERT_TRUE(sharesetup::Net(st(), typed));
    EXPECT_TRUE(st().status.WarningHistory().contains(
        QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !")));
    EXPECT_EQ(st().archive.ShareEnabled[0], 1);

    ts.prompt.files.push_back(share);
    sharesetup::ShareForm chosen{QString(), true};
    ASSERT_TRUE(sharesetup::Net(st(), chosen));
    EXPECT_EQ(st().archive.ShareEnabled[0], 0);  // publishing switched off
    EXPECT_TRUE(ts.ReadFile("CESTY.CFG").endsWith("\r\n 0 \r\n"));
}

TEST_F(ShareSetupTest, UncheckedOnlyStoresAndThePauseFoundIsKept) {
    st().cycle.CyclePaused = true;  // the operator stopped the cycle
    st().status.SetPanelVisible(6, true);
    sharesetup::ShareForm form{share, false};
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_FALSE(QFileInfo::exists(share));
    EXPECT_FALSE(st().status.PanelVisible(6));
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), share.toUtf8() + "\r\n 0 \r\n");
    EXPECT_TRUE(st().cycle.CyclePaused);

    form.publish = true;
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_TRUE(st().cycle.CyclePaused);  // "NET" never resumes a stopped cycle
}

TEST_F(ShareSetupTest, NothingChosenStoresNothing) {
    ts.WriteFile("CESTY.CFG", "/kept\r\n 0 \r\n");
    sharesetup::ShareForm form{QStringLiteral("x"), true};  // one character: the choice opens
    EXPECT_FALSE(sharesetup::Net(st(), form));
    EXPECT_EQ(ts.prompt.asked.last(), "Varování|Error in setting of path to DIDU.CFG");
    EXPECT_EQ(ts.prompt.told.back().icon, Prompt::Icon::Critical);
    EXPECT_EQ(ts.ReadFile("CESTY.CFG"), "/kept\r\n 0 \r\n");
}

TEST_F(ShareSetupTest, ShareEqualToTheStationFolderDestroysNothing) {
    sharesetup::ShareForm form{ts.dir.path(), true};
    ASSERT_TRUE(sharesetup::Net(st(), form));
    EXPECT_EQ(ts.ReadFile("DIDU.AKT"), "13.12.2026 00:00:00MMM\r\n");
    EXPECT_EQ(ts.ReadFile("DIDU.CFG"), "TRV3D\r\n");
    EXPECT_EQ(ts.ReadFile("DATABASE/2026/S01_2026.MDB"), "records");
    EXPECT_FALSE(QFileInfo::exists(ts.File("didu.akt")));  // no second file in another case
    EXPECT_EQ(st().archive.ShareEnabled[0], 1);
}
