#include "devices/PanelLink.h"
#include "devices/PanelRecordDownload.h"
#include "devices/PanelStation.h"
#include "shell/Station.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace paneltest;
using Action = ScriptedRecordDownloadAsker::Action;

struct Download : PanelStation {
    Download() {
        panel.Port = Port();
        panel.Address = 4;
        panel.Lines[1] = QStringLiteral("01 : Sonda 1");
        panel.Lines[2] = QStringLiteral("?");
        panel.Lines[3] = QStringLiteral("03 : Sonda 3");
        for (int ch = 4; ch <= 16; ++ch) panel.Lines[size_t(ch)] = QStringLiteral("?");
        SelectPanelLink(*station, panel);
        station->devices.PanelAddress = 4;
    }
    QString Run() { return DownloadPanelRecords(*station, panel); }
    PanelRecord panel;
};

// "&Ano": every record, newest first, each channel into its line's probe database, the
// value scaled from the record's measuring time to the station's period.
TEST(PanelRecordDownload, AnsweredYesStoresEveryRecordIntoItsProbes) {
    Download d;
    d.GiveRecords(d.panels[0], 3);
    d.asker.actions = {Action::Yes, Action::Yes};
    EXPECT_EQ(d.Run(), "");
    EXPECT_EQ(d.asker.asked, QStringList{QStringLiteral("Počet záznamů v HUR16 (Adresa=4) je : 3\r\nChcete je načíst ?")});
    EXPECT_EQ(d.panels[0]->recordsAsked, (QList<int>{3, 2, 1}));
    for (int slot : {1, 3}) {
        SCOPED_TRACE(slot);
        const std::vector<archivetest::Row> rows = d.Rows(slot);
        ASSERT_EQ(rows.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const int r = 3 - i;  // newest first
            EXPECT_EQ(daycount::ToDateTime(rows[size_t(i)].time), QDateTime(QDate(2026, 3, r), QTime(10 + r, 15)));
            EXPECT_EQ(rows[size_t(i)].measuringTime, 600 * r);
            EXPECT_EQ(rows[size_t(i)].count, qint64(r * 100 + slot) * 600 * r / 10);
            EXPECT_EQ(rows[size_t(i)].t, 0.0);
            EXPECT_EQ(rows[size_t(i)].h, 0);
        }
    }
    // Channel 2 is "?": its probe gets nothing.
    EXPECT_TRUE(d.Rows(2).empty());
    EXPECT_EQ(d.panels[0]->records.size(), 3);  // the records stay in the panel

    // The same records again: nothing is stored twice.
    EXPECT_EQ(d.Run(), "");
    EXPECT_EQ(d.Rows(1).size(), 3u);
    EXPECT_EQ(d.Rows(3).size(), 3u);
}

// The download runs while the cycle is paused: its databases are handed to the shared
// folder's copier as it ends, not with the next cycle.
TEST(PanelRecordDownload, WithSharingOnTheRecordsReachTheShareWhenItEnds) {
    Download d;
    QTemporaryDir share;
    ASSERT_TRUE(QDir().mkpath(share.filePath("DATABASE")));
    d.station->archive.SharePath = share.path();
    d.station->archive.ShareEnabled[0] = 1;
    d.GiveRecords(d.panels[0], 3);
    d.asker.actions = {Action::Yes};
    EXPECT_EQ(d.Run(), "");
    ASSERT_TRUE(d.station->shareCopier.WaitIdle(30000));
    for (int slot : {1, 3})
        EXPECT_EQ(archivetest::ReadRows(archivefiles::DbFile(share.path(), slot, 2026)).size(), 3u) << slot;
}

// Every other road out of the question stores nothing; a panel without records is not asked.
TEST(PanelRecordDownload, NoCloseBoxCountdownAndNoRecordsStoreNothing) {
    struct Case {
        const char* name;
        int records;
        Action action;
        int questions;
    } cases[] = {
        {"Ne", 2, Action::No, 1},
        {"close box", 2, Action::CloseBox, 1},
        {"countdown", 2, Action::Countdown, 1},
        {"no records", 0, Action::Yes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        d.GiveRecords(d.panels[0], c.records);
        d.asker.actions = {c.action};
        EXPECT_EQ(d.Run(), "");
        EXPECT_EQ(d.asker.asked.size(), c.questions);
        EXPECT_TRUE(d.panels[0]->recordsAsked.isEmpty());
        EXPECT_TRUE(d.Rows(1).empty());
        EXPECT_EQ(d.CodesAt(4), QList<QByteArray>{"z"});
    }
}

// A record request that fails ends the download there: what was read is stored, nothing of
// the record not read, and the banner text says how many were stored.
TEST(PanelRecordDownload, AFailedRecordRequestStopsAndSaysHowManyWereStored) {
    Download d;
    d.station->comm.AnswerTimeout = 200.0f;
    d.GiveRecords(d.panels[0], 3);
    int asked = 0;
    QObject::connect(d.line, &sim::SimLine::requestArrived, [&](const sim::SimRequest& rq) {
        if (rq.code == "Z" && ++asked == 1) d.line->addFault(4, "Z", sim::SimFault::silence().oneShot());
    });
    d.asker.actions = {Action::Yes};
    const QString banner = d.Run();
    EXPECT_TRUE(banner.contains(QStringLiteral("uloženo 1 z 3"))) << banner.toStdString();
    EXPECT_EQ(d.panels[0]->recordsAsked, (QList<int>{3, 2}));
    ASSERT_EQ(d.Rows(1).size(), 1u);
    EXPECT_EQ(daycount::ToDateTime(d.Rows(1)[0].time), QDateTime(QDate(2026, 3, 3), QTime(13, 15)));
}

// Records read whole but not taken by a probe's database are not counted as stored.
TEST(PanelRecordDownload, RecordsTheArchiveDidNotTakeAreNotCountedAsStored) {
    Download d;
    d.GiveRecords(d.panels[0], 3);
    // Probe 3's database cannot be made: a folder stands under its name.
    QDir().mkpath(archivefiles::DbFile(d.Folder(), 3, 2026));
    d.asker.actions = {Action::Yes};
    const QString banner = d.Run();
    EXPECT_TRUE(banner.contains(QStringLiteral("uloženo 0 z 3"))) << banner.toStdString();
    EXPECT_EQ(d.Rows(1).size(), 3u);  // the probe that could take them keeps them
    EXPECT_TRUE(d.station->status.PanelText(1).contains(QStringLiteral("S03_2026"))) << d.station->status.PanelText(1).toStdString();
}

// Lines that cannot be stored refuse the download before anything is asked.
TEST(PanelRecordDownload, ALineBeyondTheProbeTableOrNoPeriodRefusesTheDownload) {
    struct Case {
        const char* name;
        const char* line3;
        double period;
        const char* reason;
    } cases[] = {
        {"slot 66", "66 : x", 10, "řádek 3"},
        {"period 0", "03 : Sonda 3", 0, "DataPeriod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        d.GiveRecords(d.panels[0], 2);
        d.panel.Lines[3] = QString::fromUtf8(c.line3);
        d.station->cycle.DataPeriod = c.period;
        d.asker.actions = {Action::Yes};
        EXPECT_TRUE(d.Run().contains(QString::fromUtf8(c.reason)));
        EXPECT_TRUE(d.asker.asked.isEmpty());
        EXPECT_TRUE(d.server.requests().isEmpty());
    }
}

}  // namespace

namespace {

// The same download from a panel on a serial line, behind "COM3" in the station folder.
TEST(PanelRecordDownload, OverASerialLine) {
    Download d;
    sim::SimPtyLine* serial = d.server.addPtyLine(d.Folder(), 3);
    ASSERT_NE(serial, nullptr) << d.server.lastError().toStdString();
    auto* panel = static_cast<sim::Hur16Panel*>(serial->addDevice(std::make_unique<sim::Hur16Panel>(4)));
    d.GiveRecords(panel, 2);
    d.panel.Port = QStringLiteral("RS485:3");
    SelectPanelLink(*d.station, d.panel);
    d.asker.actions = {Action::Yes};
    EXPECT_EQ(d.Run(), "");
    EXPECT_EQ(panel->recordsAsked, (QList<int>{2, 1}));
    EXPECT_EQ(d.Rows(1).size(), 2u);
    EXPECT_EQ(d.Rows(3).size(), 2u);
}

}  // namespace
