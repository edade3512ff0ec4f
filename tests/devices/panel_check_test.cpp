/*
 * Runs CheckPanelsAndDownloadRecords on a station whose PANEL.CFG describes four panels, two of
 * which answer on the simulator. Each panel that is checked in full receives one C, sixteen SR and
 * one z request. A scripted asker then decides whether its records are fetched, one Z per record.
 * The tests check the request codes at each address, the questions asked, the rows stored, the
 * warnings shown, and the reason returned when the file cannot be used.
 */
#include "devices/PanelCheck.h"
#include "devices/PanelStation.h"
#include "shell/Station.h"
#include <gtest/gtest.h>

namespace {

using namespace paneltest;
using Action = ScriptedRecordDownloadAsker::Action;

// One panel's block of PANEL.CFG, each line ended by CRLF: the name, the address padded with
// spaces, the port, 16 channel lines with "?" for each one not given, and a closing " 0 " line, 20
// lines in all.
QByteArray Block(const QString& name, int address, const QString& port, const QStringList& lines) {
    QByteArray b = name.toLatin1() + "\r\n " + QByteArray::number(address) + " \r\n" + port.toLatin1() + "\r\n";
    for (int ch = 0; ch < 16; ++ch) b += (ch < lines.size() ? lines[ch].toLatin1() : QByteArray("?")) + "\r\n";
    return b + " 0 \r\n";
}

// Panels 1 and 4 on the simulator (addresses 4 and 6), panel 2 at address 0, panel 3 on a
// port without ":".
struct Check : PanelStation {
    // The simulated panels at addresses 4 and 6 get 3 and 2 records; the questions below quote
    // these counts.
    Check() {
        GiveRecords(panels[0], 3);
        GiveRecords(panels[1], 2);
    }
    // Panel 4's lines leave channels 1 and 2 without a probe; panel 2 (address 0) and panel 3
    // (port without a colon) are never contacted.
    void WriteFile(const QStringList& lines1 = {"01 : Sonda 1", "02 : Sonda 2", "03 : Sonda 3"},
                   const QStringList& lines4 = {"?", "?", "03 : Sonda 3"}) {
        temp.WriteFile("PANEL.CFG", Block("P1", 4, Port(), lines1) + Block("P2", 0, Port(), lines1) +
                                        Block("P3", 5, QStringLiteral("RS485"), lines1) +
                                        Block("P4", 6, Port(), lines4));
    }
    // The requests a fully checked panel receives, in order: C, one SR per channel, then z.
    static QList<QByteArray> Checked() {
        QList<QByteArray> codes{"C"};
        for (int i = 0; i < 16; ++i) codes << "SR";
        return codes << "z";
    }
};

TEST(PanelCheck, ContactsOnlyReachablePanelsAndOffersTheirRecords) {
    Check c;
    c.WriteFile();
    // No for the panel at 4 and Yes for the one at 6, in the order the panels are checked.
    c.asker.actions = {Action::No, Action::Yes};
    EXPECT_EQ(CheckPanelsAndDownloadRecords(*c.station), "");
    EXPECT_EQ(c.CodesAt(4), Check::Checked());
    // Two Z requests fetch the two records after Yes.
    EXPECT_EQ(c.CodesAt(6), Check::Checked() + QList<QByteArray>({"Z", "Z"}));
    EXPECT_EQ(c.asker.asked,
              (QStringList{QStringLiteral("Počet záznamů v HUR16 (Adresa=4) je : 3\r\nChcete je načíst ?"),
                           QStringLiteral("Počet záznamů v HUR16 (Adresa=6) je : 2\r\nChcete je načíst ?")}));
    // The rows fetched are stored under the probe named in the channel line. Panel 4's channel 3
    // names probe 03, and nothing is stored for probe 01 because panel 1's records were declined.
    EXPECT_EQ(c.Rows(3).size(), 2u);  // panel 4's channel 3
    EXPECT_TRUE(c.Rows(1).empty());
    EXPECT_FALSE(c.station->status.WarningVisible());
    // Panel 3 was still read from the file even though it was never contacted.
    EXPECT_EQ(c.station->panels.Panels[3].Name, "P3");
}

TEST(PanelCheck, ADifferentConfigurationEndsTheWholeCheck) {
    Check c;
    // Panel 1's channel 2 now differs from the configuration that the file and the probe grid lead
    // it to expect.
    c.panels[0]->channelConfig[1] = ChannelRecord(2, 12, 6, 2);  // input 6 instead of 5
    c.WriteFile();
    c.asker.actions = {Action::Yes, Action::Yes};
    EXPECT_EQ(CheckPanelsAndDownloadRecords(*c.station), "");
    EXPECT_EQ(c.station->status.WarningText(),
              QStringLiteral("Konfigurace panelu na adrese č.4 je odlišná od konfigurace v ZOLT !"));
    EXPECT_EQ(c.station->status.WarningIntervalMs(), 16000);
    // The check stops at the second SR, the first mismatch, so the panel at 6 is never contacted
    // and no question is asked.
    EXPECT_EQ(c.CodesAt(4), (QList<QByteArray>{"C", "SR", "SR"}));
    EXPECT_TRUE(c.CodesAt(6).isEmpty());
    EXPECT_TRUE(c.asker.asked.isEmpty());
}

// A panel that does not answer a compared channel is skipped with a banner; it is never
// judged by the reply of another channel, and the other panels are still checked.
TEST(PanelCheck, APanelThatDoesNotAnswerIsSkippedAndTheOthersChecked) {
    Check c;
    // A short answer timeout keeps the silent wait in this test brief.
    c.station->comm.AnswerTimeout = 200.0f;
    c.line->addFault(4, "SR", sim::SimFault::silence());
    c.WriteFile();
    c.asker.actions = {Action::Yes};
    EXPECT_EQ(CheckPanelsAndDownloadRecords(*c.station), "");
    EXPECT_TRUE(c.station->status.WarningHistory().join('\n').contains(QStringLiteral("Panel na adrese č.4 neodpověděl")));
    // One unanswered SR ends that panel's check; the panel at 6 is still checked and fetched.
    EXPECT_EQ(c.CodesAt(4), (QList<QByteArray>{"C", "SR"}));
    EXPECT_EQ(c.CodesAt(6), Check::Checked() + QList<QByteArray>({"Z", "Z"}));
    EXPECT_EQ(c.Rows(3).size(), 2u);
}

TEST(PanelCheck, FileFaultsEndTheCheckWithTheirReason) {
    // "no file" ends quietly with an empty result. Malformed files name PANEL.CFG. A channel line
    // naming slot 70 is reported by its line number only once the check reaches it, after C and
    // two SR at address 4.
    struct Case {
        const char* name;
        std::function<void(Check&)> write;
        const char* reason;
        QList<QByteArray> codesAt4;
    } cases[] = {
        {"no file", [](Check&) {}, "", {}},
        {"short file", [](Check& c) { c.temp.WriteFile("PANEL.CFG", "P1\r\n 4 \r\n"); }, "PANEL.CFG", {}},
        {"address 300", [](Check& c) { c.temp.WriteFile("PANEL.CFG", Block("P1", 300, c.Port(), {})); }, "PANEL.CFG", {}},
        {"line beyond the probe table",
         [](Check& c) { c.WriteFile({"01 : Sonda 1", "70 : x"}); }, "řádek 2", {"C", "SR", "SR"}},
    };
    // Each case uses a fresh station, so no file or request from an earlier case carries over.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Check c;
        k.write(c);
        const QString result = CheckPanelsAndDownloadRecords(*c.station);
        // An empty reason means the result must be the empty text.
        if (*k.reason) EXPECT_TRUE(result.contains(QString::fromUtf8(k.reason))) << result.toStdString();
        else EXPECT_EQ(result, "");
        EXPECT_EQ(c.CodesAt(4), k.codesAt4);
        EXPECT_TRUE(c.CodesAt(6).isEmpty());
        EXPECT_TRUE(c.asker.asked.isEmpty());
    }
}

}  // namespace
