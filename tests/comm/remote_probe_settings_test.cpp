#include "comm/RemoteProbeSettings.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "support/NotAFile.h"
#include "support/PacedClock.h"
#include "support/SlowShare.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Col = ProbeGrid::Column;

void SetRow(Station& st, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) st.setupGrid.SetCell(row, c + 1, cells[c]);
}

// A serving and a client station in one process: the server measures TRV3D probes in
// slots 3 and 5, the client shows the server's slot 3 in its slot 2.
struct RemoteImport : ::testing::Test {
    void SetUp() override {
        Station& sv = *server.station;
        SetRow(sv, 3, {"TRV3D", "6", "600", "60", "uSv/h", "0,01", "1000", "0.5", "1.5", "10", "-",
                       "Areal", "TRV3D_CFG", "127.0.0.2:40000", "ANO", "Adr1 / Ano", "0.02"});
        SetRow(sv, 5, {"TRV3D", "7", "300", "30", "cps", "1", "1E5", "100", "200", "300", "-",
                       "Brana", "TRV3D_CFG", "127.0.0.2:40000", "ANO", "Ne / Ne", "0"});
        ASSERT_EQ(LoadSaveProbeConfig(sv, probeconfig::Save), "");

        Station& cl = *client.station;
        SetRow(cl, 2, {"TRV3D", "6", "3600", "3600", "nSv/h", "0", "10", "1", "2", "3", "-",
                       "Stara", "TRV3D_CFG - FILE:K03", "FILE:" + server.dir.path(), "ANO",
                       "Ne / Ne", "0"});
        ASSERT_EQ(LoadSaveProbeConfig(cl, probeconfig::Save), "");
        before = cl.probes[2];
        gridBefore = cl.setupGrid.Cell(2, Col::ColName);
        localFile = client.ReadFile("DIDU.CFG");
    }
    ProbeRecord& Probe() { return client.station->probes[2]; }
    void ExpectUnchanged() {
        EXPECT_EQ(Probe(), before);
        EXPECT_EQ(client.ReadFile("DIDU.CFG"), localFile);
    }

    TempStation server, client;
    ProbeRecord before;
    QString gridBefore;
    QByteArray localFile;
};

}  // namespace

TEST_F(RemoteImport, CopiesTheServersDisplaySettingsOnly) {
    EXPECT_EQ(ImportRemoteProbeSettings(*client.station), "");
    ProbeRecord expected = before;
    expected.NormalPeriod = 600;
    expected.AlarmPeriod = 60;
    expected.Unit = "uSv/h";
    expected.RangeMin = 0.01f;
    expected.RangeMax = 1000;
    expected.Alarm1 = 0.5f;
    expected.Alarm2 = 1.5f;
    expected.Alarm3 = 10;
    expected.Name = "Areal";
    expected.Background = 0.02f;
    EXPECT_EQ(Probe(), expected);  // address, connection, configuration, switch, e-mail kept
    EXPECT_EQ(client.station->setupGrid.Cell(2, Col::ColName), gridBefore);
    EXPECT_EQ(client.ReadFile("DIDU.CFG"), localFile);
}

TEST_F(RemoteImport, ServerFileOfTheSameLengthIsStillTaken) {
    // A changed limit of equal length: only a byte-identical file is skipped.
    QFile::remove(server.File("DIDU.CFG"));
    QByteArray same = localFile;
    same.replace("Stara", "Nova!");
    server.WriteFile("DIDU.CFG", same);
    ASSERT_EQ(same.size(), localFile.size());
    Probe().Configuration = "TRV3D_CFG - FILE:K02";
    EXPECT_EQ(ImportRemoteProbeSettings(*client.station), "");
    EXPECT_EQ(Probe().Name, "Nova!");

    server.WriteFile("DIDU.CFG", localFile);  // the client's own file: nothing to take
    Probe().Name = "x";
    EXPECT_EQ(ImportRemoteProbeSettings(*client.station), "");
    EXPECT_EQ(Probe().Name, "x");
}

TEST_F(RemoteImport, UnusableServerFilesChangeNothingAndAreNamed) {
    struct Case {
        const char* name;
        std::function<void(TempStation&)> spoil;
        const char* named;  // "" when the import is silent
    } cases[] = {
        {"missing", [](TempStation& s) { QFile::remove(s.File("DIDU.CFG")); }, "nenalezen"},
        // Its opening would block until somebody writes into it.
        {"a named pipe",
         [](TempStation& s) {
             QFile::remove(s.File("DIDU.CFG"));
             ASSERT_TRUE(NotAFileAt(NotAFile::NamedPipe, s.File("DIDU.CFG")).Made());
         },
         "nelze přečíst"},
        {"short",
         [](TempStation& s) { s.WriteFile("DIDU.CFG", s.ReadFile("DIDU.CFG").left(2000)); },
         "neúplný"},
        // Whole and valid, but far larger than any station writes: refused unread.
        {"far too large",
         [](TempStation& s) { s.WriteFile("DIDU.CFG", s.ReadFile("DIDU.CFG") + QByteArray(1024 * 1024, '\n')); },
         "větší než 1 MiB"},
        {"garbled block",
         [](TempStation& s) {
             QByteArray b = s.ReadFile("DIDU.CFG");
             b.replace("\r\n600\r\n", "\r\n99999\r\n");  // "Čas1 [s]" beyond 16 bits
             s.WriteFile("DIDU.CFG", b);
         },
         "blok 3"},
        {"other type in the block",
         [](TempStation& s) {
             QByteArray b = s.ReadFile("DIDU.CFG");
             b.replace(b.indexOf("TRV3D\r\n6\r\n"), 5, "QN_OJ");
             s.WriteFile("DIDU.CFG", b);
         },
         ""},
    };
    const QByteArray good = server.ReadFile("DIDU.CFG");
    PacedClock clockRuns(client.clock, 100, 20);  // the client's hand-set clock goes on while its events run
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(server.File("DIDU.CFG"));
        server.WriteFile("DIDU.CFG", good);
        c.spoil(server);
        const QString problem = ImportRemoteProbeSettings(*client.station);
        if (*c.named) {
            EXPECT_TRUE(problem.contains(server.dir.path())) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.named))) << problem.toStdString();
        } else {
            EXPECT_EQ(problem, "");
        }
        ExpectUnchanged();
    }
    // None of them holds the server's folder: its good file is taken at the next import.
    QFile::remove(server.File("DIDU.CFG"));
    server.WriteFile("DIDU.CFG", good);
    EXPECT_EQ(ImportRemoteProbeSettings(*client.station), "");
    EXPECT_EQ(Probe().Name, "Areal");
}

TEST_F(RemoteImport, ProbeWithoutTheServersSlotIsLeftAlone) {
    for (const char* configuration : {"TRV3D_CFG", "TRV3D_CFG - FILE:K", "TRV3D_CFG - FILE:K65"}) {
        SCOPED_TRACE(configuration);
        Probe().Configuration = configuration;
        before.Configuration = configuration;
        EXPECT_EQ(ImportRemoteProbeSettings(*client.station), "");
        ExpectUnchanged();
    }
}

// A server's folder on a mount whose server went away: the import gives it up after the
// answer time-out instead of holding the start-up, names it, and changes nothing.
TEST_F(RemoteImport, ServerFolderThatDoesNotAnswerIsGivenUpAndNamed) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share;
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    ASSERT_TRUE(share.MoveIn(server.File("DIDU.CFG"), "DIDU.CFG"));
    share.Hang();
    client.station->comm.AnswerTimeout = 500;
    PacedClock clockRuns(client.clock, 100, 20);  // the client's hand-set clock goes on while its events run
    const qint64 before = client.clock.MonotonicMs();
    const QString problem = ImportRemoteProbeSettings(*client.station);
    const qint64 waited = client.clock.MonotonicMs() - before;
    // On the client's clock, where nothing else runs: the answer time-out, not the folder's
    // stall limit; a wait that held the events too ends only by the share's watchdog.
    EXPECT_GE(waited, client.station->comm.AnswerTimeout);
    EXPECT_LT(waited, ForeignFolderStallLimitMs) << "the import waited for the hung folder";
    EXPECT_FALSE(share.Expired()) << "the import waited for the hung folder without its events";
    EXPECT_TRUE(problem.contains(server.dir.path() + "/DIDU.CFG neodpovídá")) << problem.toStdString();
    ExpectUnchanged();
}
