#include "common/Cp1250.h"
#include "support/MailTestServer.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

// The real station sending alarm e-mails through a local mail server while it measures.
namespace {

using e2e::ReadAll;
using e2e::WriteAll;
using ProbeConfigRow = e2e::Row;

QByteArray EmailSettings(int port) {
    const QStringList lines = {
        "[SMTP Server]", "127.0.0.1",
        "[POP3 Server]", "",
        "[Odesilatel]",  QStringLiteral("Stanice Třebíč <stanice@example.cz>"),
        "[Adresat]",     "Dozor <dozor@example.cz>",
        "[Predmet]",     QStringLiteral("Poplach – měřicí stanice"),
        "[Sprava]",      "",
        "[SSL]",         " 0 ",
        "[Autorizace]",  " 0 ",
        "[Uzivatel]",    "",
        "[Heslo]",       "",
        "[Port]",        QString::number(port),
        "[Log]",         " 1 ",
        "[Adresat2]",    "adresat2@example.org",
    };
    return cp1250::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Starts the simulator with one scripted dose-rate probe per address, on a free port.
std::unique_ptr<e2e::Simulator> StartDevices(const QTemporaryDir& work, const QMap<int, QList<int>>& readings,
                                               int& port) {
    QByteArray sim = "udp net 127.0.0.2 0\n";
    for (auto it = readings.begin(); it != readings.end(); ++it) {
        const QByteArray address = QByteArray::number(it.key());
        sim += "device net " + address + " scripted\n";
        for (int reading : it.value())
            sim += reading < 0 ? "silent net " + address + " D\n"
                               : "answer net " + address + " D \"D\" f16:" + QByteArray::number(reading) + "\n";
    }
    const QString script = work.filePath(QStringLiteral("devices.sim"));
    WriteAll(script, sim);
    auto devices = std::make_unique<e2e::Simulator>(script);
    port = devices->WaitReady(QStringLiteral("net"));
    return devices;
}

ProbeConfigRow DoseRate(int address, const QByteArray& name, const QByteArray& signal, const QByteArray& net) {
    return ProbeConfigRow{.type = "TRV3D", .address = QByteArray::number(address), .unit = "uSv/h",
                          .alarm1 = "100", .alarm2 = "2500", .alarm3 = "1000000", .name = name,
                          .connection = net, .emailSignal = signal};
}

constexpr int Silent = -1;

TEST(AlarmEmailRoad, AlarmAndBackToNormalMessagesReachTheirRecipients) {
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    MailTestServer mail;
    ASSERT_TRUE(mail.Ready()) << mail.Output().toStdString();

    // Cycle by cycle. Slot 1 climbs through the three limits and returns; slot 2 is in alarm
    // for one cycle; slots 3 and 4 stay in alarm without asking for e-mail; slot 5 is in
    // alarm two cycles, silent two, in alarm one more, then below.
    const QMap<int, QList<int>> readings = {
        {1, {50, 150, 3000, 1000000, 60, 60, 60, 60, 60}},
        {2, {50, 150, 50, 50, 50, 50, 50, 50, 50}},
        {3, {150, 150, 150, 150, 150, 150, 150, 150, 150}},
        {4, {150, 150, 150, 150, 150, 150, 150, 150, 150}},
        {5, {50, 150, 150, Silent, Silent, 150, 50, 50, 50}},
    };
    int port = 0;
    auto devices = StartDevices(work, readings, port);
    ASSERT_GT(port, 0) << devices->Output().toStdString();
    const QByteArray net = "127.0.0.2:" + QByteArray::number(port);
    QMap<int, ProbeConfigRow> rows;
    rows[1] = DoseRate(1, cp1250::Encode(u"Měřicí bod č. 1"), "Adr1 / Ne", net);
    rows[2] = DoseRate(2, "Vstup", "Adr2 / Ano", net);
    rows[3] = DoseRate(3, "Sklad", "Ne / Ano", net);
    rows[4] = DoseRate(4, "Plot", "Adresa 1", net);
    rows[5] = DoseRate(5, "Komin", "Adr1 / Ne", net);
    WriteAll(station.filePath("DIDU.CFG"), e2e::ProbeConfig(rows, 300, 1));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("EMAIL.INI"), EmailSettings(mail.SmtpPort()));

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    const bool allArrived = mail.WaitForMessages(5, 90000);
    PassOwnTime(2500);  // anything more would come within two cycles
    EXPECT_EQ(zolt.Stop(), 0);
    ASSERT_TRUE(allArrived) << zolt.Errors().toStdString();

    const QList<QJsonObject> messages = mail.Messages();
    struct Expected {
        const char* first;
        const char* slotLine;
        const char* name;  // of the recipient, as the mail parser reads it
        const char* to;
    };
    const Expected expected[] = {
        {"Poplach ! ", "Sonda c.: 1 Měřicí bod č. 1", "Dozor", "dozor@example.cz"},
        {"Poplach ! ", "Sonda c.: 2 Vstup", "", "adresat2@example.org"},
        {"Poplach ! ", "Sonda c.: 5 Komin", "Dozor", "dozor@example.cz"},
        {"Normalni stav. ", "Sonda c.: 1 Měřicí bod č. 1", "Dozor", "dozor@example.cz"},
        {"Normalni stav. ", "Sonda c.: 5 Komin", "Dozor", "dozor@example.cz"},
    };
    QSet<QString> messageIds;
    ASSERT_EQ(messages.size(), 5);
    static const QRegularExpression stamp(QStringLiteral("^Dne: \\d\\d\\.\\d\\d\\.20\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    static const QRegularExpression measured(QStringLiteral("^ Merena hodnota = \\S+ \\[uSv/h\\]$"));
    for (int k = 0; k < 5; ++k) {
        const QJsonObject& m = messages[k];
        SCOPED_TRACE(k);
        // The envelope has the plain addresses; the headers the names too, as typed.
        EXPECT_EQ(m["mail_from"].toString(), "stanice@example.cz");
        EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(), QVariantList{QString::fromLatin1(expected[k].to)});
        EXPECT_EQ(m["from_addresses"].toArray().toVariantList(),
                  (QVariantList{QVariantList{QStringLiteral("Stanice Třebíč"), "stanice@example.cz"}}));
        EXPECT_EQ(m["to_addresses"].toArray().toVariantList(),
                  (QVariantList{QVariantList{QString::fromLatin1(expected[k].name), QString::fromLatin1(expected[k].to)}}));
        EXPECT_EQ(m["header_defects"].toArray().toVariantList(), QVariantList{});
        const QString messageId = m["message_id"].toString();
        EXPECT_TRUE(messageId.startsWith(QLatin1Char('<')) && messageId.endsWith(QStringLiteral("@example.cz>")))
            << messageId.toStdString();
        messageIds.insert(messageId);
        EXPECT_EQ(m["subject"].toString(), QStringLiteral("Poplach – měřicí stanice"));
        EXPECT_TRUE(m["raw_subject"].toString().startsWith(QStringLiteral("=?UTF-8?B?")));
        EXPECT_TRUE(m["content_type"].toString().contains(QStringLiteral("charset=")));
        const QDateTime date = QDateTime::fromString(m["date"].toString(), Qt::RFC2822Date);
        EXPECT_TRUE(date.isValid()) << m["date"].toString().toStdString();
        EXPECT_LT(std::abs(date.secsTo(QDateTime::currentDateTime())), 300);

        const QStringList lines = m["body"].toString().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6) << m["body"].toString().toStdString();
        const QString first = QString::fromLatin1(expected[k].first);
        EXPECT_TRUE(lines[0].startsWith(first)) << lines[0].toStdString();
        EXPECT_TRUE(stamp.match(lines[0].mid(first.size())).hasMatch()) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QString::fromUtf8(expected[k].slotLine));
        EXPECT_EQ(lines[2], QStringLiteral(" A c.1: 0.100 [uSv/h]"));
        EXPECT_EQ(lines[3], QStringLiteral(" A c.2: 2.500 [uSv/h]"));
        EXPECT_EQ(lines[4], QStringLiteral(" A c.3: 1000.000 [uSv/h]"));
        EXPECT_TRUE(measured.match(lines[5]).hasMatch()) << lines[5].toStdString();
    }

    EXPECT_EQ(messageIds.size(), 5);

    // E_mail.log: per message its text, CR LF, its status lines, CR LF; code page 1250.
    const QByteArray logBytes = ReadAll(station.filePath("E_mail.log"));
    EXPECT_TRUE(logBytes.contains(cp1250::Encode(u"Sonda c.: 1 Měřicí bod č. 1\r\n")));
    const QString log = cp1250::Decode(logBytes);
    const QStringList entries = log.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 5) << log.toStdString();
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(entries[k].startsWith(messages[k]["body"].toString() + QStringLiteral("\r\n< 220 ")))
            << entries[k].toStdString();
        EXPECT_TRUE(entries[k].endsWith(QStringLiteral("< 221 Bye"))) << entries[k].toStdString();
    }
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("\n\n")) || log.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
}

// A mail server that never answers holds the send, never the measuring: DIDU.AKT keeps
// coming every period. A cycle is overdue once the test's processes spent three periods of own
// time since the one before (WaitPatiently): a busy machine, which delays the cycles, never
// counts, and a station held by a send waits, asleep, for a greeting that never comes.
TEST(AlarmEmailRoad, AStalledServerNeverHoldsUpTheCycle) {
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    MailTestServer::Options stall;
    stall.mode = QStringLiteral("stall");
    MailTestServer mail(stall);
    ASSERT_TRUE(mail.Ready()) << mail.Output().toStdString();

    QMap<int, ProbeConfigRow> rows;
    for (int slot = 1; slot <= 3; ++slot)  // demonstration values 1..101 are all above 0.5
        rows[slot] = ProbeConfigRow{.type = "TRV3D", .alarm1 = "0.5", .alarm2 = "5000", .alarm3 = "6000",
                                    .name = "Demo " + QByteArray::number(slot), .connection = "RANDOM",
                                    .emailSignal = "Adr1 / Ne"};
    WriteAll(station.filePath("DIDU.CFG"), e2e::ProbeConfig(rows, 150, 1));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("EMAIL.INI"), EmailSettings(mail.SmtpPort()));

    constexpr int Cycles = 8;
    constexpr qint64 OverdueRestMs = 3 * 1000;  // three periods
    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning());
    QList<QDateTime> stamps;
    QByteArray last;
    // True once DIDU.AKT holds a cycle of a stamp not seen before.
    const auto nextCycle = [&] {
        const QByteArray file = ReadAll(station.filePath("DIDU.AKT"));
        if (file.size() <= 19 || file == last) return false;
        last = file;
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(file.left(19)),
                                                   QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (!at.isValid() || (!stamps.isEmpty() && stamps.last() == at)) return false;
        stamps << at;
        // Every probe is in alarm, as published.
        EXPECT_EQ(QString::fromLatin1(file.mid(19, 3)), QStringLiteral("111"));
        return true;
    };
    while (stamps.size() < Cycles && zolt.Running())
        if (!WaitPatiently([&] { return nextCycle() || !zolt.Running(); }, OverdueRestMs, {}, 40)) break;
    // The sends wait for the server's greeting all this time, and nothing is logged yet.
    EXPECT_TRUE(mail.Messages().isEmpty());
    EXPECT_TRUE(ReadAll(station.filePath("E_mail.log")).isEmpty());
    EXPECT_EQ(zolt.Stop(), 0);
    ASSERT_EQ(stamps.size(), Cycles) << "a cycle overdue: the test's processes spent " << OverdueRestMs
                                     << " ms of own time after the last of " << stamps.size() << "; "
                                     << zolt.Errors().toStdString();
    // The cycles come in order, a period or more apart (a busy machine may delay one).
    for (qsizetype k = 1; k < stamps.size(); ++k) EXPECT_GE(stamps[k - 1].secsTo(stamps[k]), 1);
}

// The real station whose mail server cannot be reached: the alarm e-mail fails, and
// E_mail.log keeps the station's own words with the library's beside them.
TEST(AlarmEmailRoad, AnUnreachableServerIsLoggedInTheStationsWordsWithTheLibrarysDetail) {
    QTemporaryDir station, work;
    ASSERT_TRUE(station.isValid() && work.isValid());
    QMap<int, ProbeConfigRow> rows;
    rows[1] = ProbeConfigRow{.type = "TRV3D", .alarm1 = "0.5", .alarm2 = "5000", .alarm3 = "6000",
                             .name = "Demo 1", .connection = "RANDOM", .emailSignal = "Adr1 / Ne"};
    WriteAll(station.filePath("DIDU.CFG"), e2e::ProbeConfig(rows, 150, 1));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("EMAIL.INI"), EmailSettings(ClosedLoopbackPort()));

    StationProcess zolt(station.path(), work.filePath("prompts.log"));
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QString logPath = station.filePath("E_mail.log");
    WaitPatiently([&] { return ReadAll(logPath).endsWith("\r\n\r\n") || !zolt.Running(); }, 60000, {}, 50);
    EXPECT_EQ(zolt.Stop(), 0);
    const QString log = cp1250::Decode(ReadAll(logPath));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Poplach ! "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nError 7: SMTP server není dostupný.\r\n"
                                            "Podrobnosti: Couldn't connect to server")))
        << log.toStdString();
}

}  // namespace
