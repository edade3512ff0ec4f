/*
 * Checks that a station's start-up panel check talks only to the simulator's networked HUR16
 * panels, and that a different channel configuration stops the check. PanelStart builds a
 * simulator script and the station's configuration files, then Run starts and stops the station
 * and collects its error output, its prompt log and the codes the simulator reports per bus
 * address. Run must come before reading errors, prompts or codes, and StoredRows reads the
 * per-slot archives the station may have written.
 */
#include "../archive/ArchiveTestSupport.h"
#include "support/E2eFiles.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The real station checking its display panels at start-up against the simulator's HUR16
// panels at addresses 4 and 6, unattended: the record question is logged and answered No.
using namespace e2e;

namespace {

// Builds one PANEL.CFG block: name, address, connection, sixteen channel lines and a closing " 0
// ". Channels past `lines` get "?", so {"?", "?", "03 : Sonda 3"} names only channel 3.
QByteArray PanelBlock(const QByteArray& name, int address, const QByteArray& port, const QList<QByteArray>& lines) {
    QByteArray b = name + "\r\n " + QByteArray::number(address) + " \r\n" + port + "\r\n";
    for (int ch = 0; ch < 16; ++ch) b += (ch < lines.size() ? lines[ch] : QByteArray("?")) + "\r\n";
    return b + " 0 \r\n";
}

// Codes the simulator saw, by bus address, from its verbose report.
QMap<int, QList<QByteArray>> CodesByAddress(const QByteArray& report) {
    QMap<int, QList<QByteArray>> codes;
    // Static, so the pattern is compiled once. It captures the decimal address and the quoted
    // code.
    static const QRegularExpression request(QStringLiteral("address (\\d+) code \"([^\"]*)\""));
    auto it = request.globalMatch(QString::fromLatin1(report));
    while (it.hasNext()) {
        const auto m = it.next();
        // operator[] creates the address's list on first sight, and codes keep the report's order.
        codes[m.captured(1).toInt()] << m.captured(2).toLatin1();
    }
    return codes;
}

// A full check as the simulator records it: "C", one "SR" per channel (sixteen), then "z",
// eighteen codes in all.
QList<QByteArray> Checked() {
    QList<QByteArray> codes{"C"};
    for (int i = 0; i < 16; ++i) codes << "SR";
    return codes << "z";
}

struct PanelStart {
    // channel2Sub: the sub-address panel 4 holds for channel 2 (5 is what the station writes).
    explicit PanelStart(int channel2Sub) {
        QByteArray sim = "udp net 127.0.0.2 0\ndevice net 4 hur16\ndevice net 6 hur16\n";
        for (int address : {4, 6}) {
            const QByteArray a = QByteArray::number(address);
            sim += "panelchannel net " + a + " 1 1 3 0 1 0 100 0 200 \"1\" \"Sonda 1        \" 0\n";
            // Only channel 2's sub-address varies, so any mismatch lies on that channel.
            sim += "panelchannel net " + a + " 2 2 12 " + QByteArray::number(channel2Sub) +
                   " 2 0 100 0 200 \"1\" \"Sonda 2        \" 0\n";
            sim += "panelchannel net " + a + " 3 3 20 0 6 0 100 0 200 \"1\" \"Sonda 3        \" 0\n";
        }
        // Only panel 4 holds records, three of them. That is why the prompt counts 3 at address 4
        // and none appears for address 6.
        for (int r = 1; r <= 3; ++r)
            sim += "panelrecord net 4 2026-03-0" + QByteArray::number(r) + " 10:15 10 f16:100 f16:200 f16:300\n";
        WriteAll(work.filePath("devices.sim"), sim);
        devices = std::make_unique<Simulator>(work.filePath("devices.sim"), true);
        // The tests assert this port is above zero before running.
        port = devices->WaitReady(QStringLiteral("net"));

        QMap<int, Row> rows;
        rows[1] = Row{.type = "TRV3D", .address = "3", .name = "Sonda 1", .connection = "RANDOM"};
        rows[2] = Row{.type = "QN_ELB8", .address = "12", .name = "Sonda 2", .configuration = "K05", .connection = "RANDOM"};
        rows[3] = Row{.type = "KORVIN", .address = "20", .name = "Sonda 3", .connection = "RANDOM"};
        WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 300, 10));
        WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
        const QByteArray net = "127.0.0.2:" + QByteArray::number(port);
        const QList<QByteArray> all{"01 : Sonda 1", "02 : Sonda 2", "03 : Sonda 3"};
        // P2 at address 0 and P3 on RS485 lead to no simulated panel, and the first test expects
        // the codes to come from addresses 4 and 6 only.
        WriteAll(station.filePath("PANEL.CFG"), PanelBlock("P1", 4, net, all) + PanelBlock("P2", 0, net, all) +
                                                    PanelBlock("P3", 5, "RS485", all) +
                                                    PanelBlock("P4", 6, net, {"?", "?", "03 : Sonda 3"}));
    }
    // Starts the station, waits for the end of its start-up and stops it.
    void Run() {
        StationProcess zolt(station.path(), work.filePath("prompts.log"));
        ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
        EXPECT_EQ(zolt.Stop(), 0);
        errors = zolt.Errors();
        prompts = ReadAll(work.filePath("prompts.log"));
        // Finish is called after the station has stopped, so the report covers the whole start-up.
        codes = CodesByAddress(devices->Finish());
    }
    int StoredRows() const {
        int rows = 0;
        for (int slot = 1; slot <= 3; ++slot)
            rows += int(archivetest::ReadRows(station.filePath(QStringLiteral("DATABASE/2026/S%1_2026.MDB").arg(slot, 2, 10, QLatin1Char('0')))).size());
        return rows;
    }

    QTemporaryDir station, work;
    std::unique_ptr<Simulator> devices;
    int port = 0;
    QByteArray errors, prompts;
    QMap<int, QList<QByteArray>> codes;
};

TEST(PanelStartup, ChecksReachablePanelsAndAsksAboutTheirRecords) {
    PanelStart s(5);
    ASSERT_GT(s.port, 0) << s.devices->Output().toStdString();
    s.Run();
    EXPECT_EQ(s.codes.value(4), Checked());
    EXPECT_EQ(s.codes.value(6), Checked());
    EXPECT_EQ(s.codes.keys(), (QList<int>{4, 6}));
    EXPECT_TRUE(s.prompts.contains(QStringLiteral("Uložení záznamů z panelu HUR16|Počet záznamů v HUR16 (Adresa=4) je : 3\r\n"
                                                  "Chcete je načíst ?\n").toUtf8()))
        << s.prompts.toStdString();
    EXPECT_FALSE(s.prompts.contains("Adresa=6"));
    // The record question is answered No, so no archive may gain rows.
    EXPECT_EQ(s.StoredRows(), 0);
    EXPECT_FALSE(s.errors.contains(QStringLiteral("odlišná").toUtf8())) << s.errors.toStdString();
}

TEST(PanelStartup, ADifferentChannelStopsTheCheck) {
    PanelStart s(6);
    ASSERT_GT(s.port, 0) << s.devices->Output().toStdString();
    s.Run();
    EXPECT_TRUE(s.errors.contains(
        QStringLiteral("Konfigurace panelu na adrese č.4 je odlišná od konfigurace v ZOLT !").toUtf8()))
        << s.errors.toStdString();
    // With channel 2 different, panel 4's check ends after its second "SR" and address 6 is never
    // reached.
    EXPECT_EQ(s.codes.value(4), (QList<QByteArray>{"C", "SR", "SR"}));
    EXPECT_FALSE(s.codes.contains(6));
    // The prompt log may not exist when nothing was asked.
    EXPECT_TRUE(s.prompts.isEmpty() || !s.prompts.contains("HUR16")) << s.prompts.toStdString();
}

}  // namespace
