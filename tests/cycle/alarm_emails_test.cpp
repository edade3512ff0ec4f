#include "common/Cp1250.h"
#include "cycle/AlarmEmails.h"
#include "cycle/ValueConversion.h"
#include "displays/BarRow.h"
#include "shell/EmailSending.h"
#include "shell/EmailSettingsFile.h"
#include "shell/Station.h"
#include "support/MailTestServer.h"
#include "support/PatientWait.h"
#include "support/TempStation.h"
#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

// The cycle's e-mail step: when it hands a message over, to whom, with which text, and what
// E_mail.log keeps of it.
namespace {

BarRow RowShowing(const char* caption) {
    BarRow row;
    row.ValueText = QString::fromUtf8(caption);
    return row;
}

void SetProbe(Station& st, int slot, const char* emailSignal) {
    ProbeRecord& p = st.probes[slot];
    p.Type = QStringLiteral("TRV3D");
    p.Name = QStringLiteral("Měřicí bod č. %1").arg(slot);
    p.Unit = QStringLiteral("uSv/h");
    p.Alarm1 = 100;
    p.Alarm2 = 2500;
    p.Alarm3 = 1000000;
    p.EmailSignal = QString::fromUtf8(emailSignal);
}

void WaitUntil(const std::function<bool()>& done, int restLimitMs = 20000) {
    RunEventsPatiently(done, restLimitMs);
}

// The table of the step: the count before, this cycle's alarm, whether a message goes, and
// the count after.
TEST(AlarmEmailStep, AlarmCyclesDecideTheMessages) {
    struct Case {
        qint32 before;
        bool alarm;
        const char* message;  // "", "alarm", "normal"
        qint32 after;
    };
    for (const Case& c : {Case{0, true, "alarm", 1}, Case{1, true, "", 2}, Case{5, true, "", 6},
                          Case{0, false, "", 0}, Case{1, false, "", 0}, Case{2, false, "normal", 0},
                          Case{9, false, "normal", 0}}) {
        TempStation ts;
        Station& st = *ts.station;
        SetProbe(st, 3, "Adr1 / Ne");
        st.probes[3].AlarmActive = c.alarm;
        st.cycle.AlarmCycles[3] = c.before;
        AlarmEmailStep(st, 3, RowShowing("0,150"));
        const bool sent = st.mail.lastSendId == 1;
        EXPECT_EQ(sent, *c.message != '\0') << c.before << " " << c.alarm;
        EXPECT_EQ(st.cycle.AlarmCycles[3], c.after) << c.before << " " << c.alarm;
        // The text goes with the send; the box is emptied again.
        EXPECT_EQ(st.mail.c.txtMessageText, QString());
    }
}

// Only "Adr1" and "Adr2" send, to their recipient; other choices count the cycles all the same.
TEST(AlarmEmailStep, TheNotificationChoiceChoosesTheRecipient) {
    struct Case {
        const char* choice;
        bool sends;
        int secondRecipient;
    };
    for (const Case& c : {Case{"Adr1 / Ne", true, 0}, Case{"Adr1 / Ano", true, 0}, Case{"Adr2 / Ne", true, -1},
                          Case{"Adr2 / Ano", true, -1}, Case{"Ne / Ne", false, 0}, Case{"Ne / Ano", false, 0},
                          Case{"Adresa 1", false, 0}, Case{"", false, 0}}) {
        TempStation ts;
        Station& st = *ts.station;
        SetProbe(st, 1, c.choice);
        st.probes[1].AlarmActive = true;
        AlarmEmailStep(st, 1, RowShowing("0,150"));
        EXPECT_EQ(st.mail.lastSendId == 1, c.sends) << c.choice;
        EXPECT_EQ(st.mail.SecondRecipient, c.secondRecipient) << c.choice;
        EXPECT_EQ(st.cycle.AlarmCycles[1], 1) << c.choice;
    }
}

TEST(AlarmEmailText, SixLinesWithTheLimitsInTheDisplayedUnit) {
    ProbeRecord p;
    p.Type = QStringLiteral("TRV3D");
    p.Name = QStringLiteral("Měřicí bod č. 1");
    p.Unit = QStringLiteral("uSv/h");
    p.Alarm1 = 100;
    p.Alarm2 = 2500;
    p.Alarm3 = 1000000;
    const QDateTime at(QDate(2026, 3, 7), QTime(4, 5, 6));
    EXPECT_EQ(AlarmEmailText(AlarmEmailKind::Alarm, at, 1, p, QStringLiteral("0,150")),
              QStringLiteral("Poplach ! Dne: 07.03.2026 04:05:06\r\n"
                             "Sonda c.: 1 Měřicí bod č. 1\r\n"
                             " A c.1: 0.100 [uSv/h]\r\n"
                             " A c.2: 2.500 [uSv/h]\r\n"
                             " A c.3: 1000.000 [uSv/h]\r\n"
                             " Merena hodnota = 0,150 [uSv/h]"));
    EXPECT_TRUE(AlarmEmailText(AlarmEmailKind::Normal, at, 64, p, QStringLiteral("0,050"))
                    .startsWith(QStringLiteral("Normalni stav. Dne: 07.03.2026 04:05:06\r\nSonda c.: 64 ")));
    struct Case {
        float limit;
        const char* text;
    };
    for (const Case& c : {Case{0, "0.000"}, Case{1, "0.001"}, Case{0.4f, "0.000"}, Case{1234.5f, "1.234"},
                          Case{1235.5f, "1.236"}, Case{99999, "99.999"}, Case{-250, "-0.250"}})
        EXPECT_EQ(EmailLimitText(c.limit, 1000), QString::fromLatin1(c.text)) << c.limit;
}

// Settings that send to the local test server and log every message.
void SendToServer(Station& st, const MailTestServer& server) {
    MailControls& c = st.mail.c;
    c.txtServer = QStringLiteral("127.0.0.1");
    c.Text1 = QString::number(server.SmtpPort());
    c.txtMailFrom = QStringLiteral("stanice@example.org");
    c.txtSendTo = QStringLiteral("adresat1@example.org");
    c.txtMessageSubject = QStringLiteral("Poplach");
    c.Check1 = true;
    ASSERT_EQ(LoadSaveEmailSettings(st, 0), QString());
}

// The limits are mailed in the unit the unit text names, divided as the probe's value label
// is: beside the measured value they read on the same scale, whether the probe keeps nano-units
// (a dose rate), shows its value as kept (a count rate) or divides it by a million (a module's
// DAX2_ channel). The log keeps the lines as mailed.
TEST(AlarmEmailStep, LimitsAreMailedOnTheScaleOfTheShownValue) {
    struct Case {
        const char* type;
        const char* configuration;
        const char* unit;
        float limits[3];
        float reading;
        const char* lines[4];  // the three limits and the measured value
    };
    const Case cases[] = {
        {"TRV3D", "", "uSv/h", {1000, 2500, 10000}, 1500,
         {" A c.1: 1.000 [uSv/h]", " A c.2: 2.500 [uSv/h]", " A c.3: 10.000 [uSv/h]",
          " Merena hodnota = 1.50 [uSv/h]"}},
        {"TRV3D", "", "imp/s", {35, 70, 95}, 60,
         {" A c.1: 35.000 [imp/s]", " A c.2: 70.000 [imp/s]", " A c.3: 95.000 [imp/s]",
          " Merena hodnota = 60 [imp/s]"}},
        {"VASK", "DAX2_  03", "mGy/h", {200000, 500000, 1000000}, 250000,
         {" A c.1: 0.200 [mGy/h]", " A c.2: 0.500 [mGy/h]", " A c.3: 1.000 [mGy/h]",
          " Merena hodnota = 0.25000 [mGy/h]"}},
    };
    MailTestServer server;
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    SendToServer(st, server);
    QStringList expected;
    int slot = 0;
    for (const Case& c : cases) {
        ++slot;
        SetProbe(st, slot, "Adr1 / Ne");
        ProbeRecord& p = st.probes[slot];
        p.Type = QString::fromLatin1(c.type);
        p.Configuration = QString::fromLatin1(c.configuration);
        p.Unit = QString::fromLatin1(c.unit);
        p.Alarm1 = c.limits[0];
        p.Alarm2 = c.limits[1];
        p.Alarm3 = c.limits[2];
        p.AlarmActive = true;
        // The caption the cycle's conversion gives the reading.
        ConversionInput in;
        in.slot = slot;
        in.type = p.Type;
        in.unit = p.Unit;
        in.configuration = p.Configuration;
        in.reading = c.reading;
        BarRow row;
        row.ValueText = ConvertValue(st.cycle, in).caption.value_or(QString());
        AlarmEmailStep(st, slot, row);
        QStringList lines = {QStringLiteral("Poplach ! Dne: 12.12.2026 10:00:00"),
                             QStringLiteral("Sonda c.: %1 Měřicí bod č. %1").arg(slot)};
        for (const char* line : c.lines) lines << QString::fromUtf8(line);
        expected << lines.join(QStringLiteral("\r\n"));
    }
    ASSERT_TRUE(server.WaitForMessages(3)) << st.mail.Status().toStdString();
    WaitUntil([&] { return st.mail.pending.empty(); });
    const QList<QJsonObject> messages = server.Messages();
    ASSERT_EQ(messages.size(), 3);
    const QString log = cp1250::Decode(ts.ReadFile(QStringLiteral("E_mail.log")));
    const QStringList entries = log.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 3) << log.toStdString();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].unit);
        EXPECT_EQ(messages[k]["body"].toString(), expected[k]);
        EXPECT_TRUE(entries[k].startsWith(expected[k] + QStringLiteral("\r\n< 220 "))) << entries[k].toStdString();
    }
}

// Two probes entering alarm in one cycle: two messages in slot order, each logged after its
// send with its status lines, in code page 1250.
TEST(AlarmEmailStep, MessagesGoInSlotOrderAndTheLogKeepsEachWithItsStatus) {
    MailTestServer::Options withLogin;
    withLogin.auth = QStringLiteral("stanice:Tajne-Heslo-42");
    MailTestServer server(withLogin);
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    SendToServer(st, server);
    MailControls& c = st.mail.c;
    c.txtSendTo2 = QStringLiteral("adresat2@example.org");
    st.mail.SetAuthenticationType(2);
    c.txtUsername = QStringLiteral("stanice");
    c.txtPassword = QStringLiteral("Tajne-Heslo-42");
    ASSERT_EQ(LoadSaveEmailSettings(st, 0), QString());
    c = MailControls{};  // what goes out is what the file holds

    SetProbe(st, 2, "Adr2 / Ne");
    SetProbe(st, 7, "Adr1 / Ano");
    for (int slot : {2, 7}) {
        st.probes[slot].AlarmActive = true;
        AlarmEmailStep(st, slot, RowShowing("0,150"));
    }
    ASSERT_TRUE(server.WaitForMessages(2)) << st.mail.Status().toStdString();
    WaitUntil([&] { return st.mail.pending.empty(); });
    const QList<QJsonObject> messages = server.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]["rcpt_tos"].toArray().toVariantList(), QVariantList{"adresat2@example.org"});
    EXPECT_TRUE(messages[0]["body"].toString().contains(QStringLiteral("Sonda c.: 2 Měřicí bod č. 2")));
    EXPECT_EQ(messages[1]["rcpt_tos"].toArray().toVariantList(), QVariantList{"adresat1@example.org"});

    const QString log = cp1250::Decode(ts.ReadFile(QStringLiteral("E_mail.log")));
    const QStringList entries = log.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 2) << log.toStdString();
    for (int k = 0; k < 2; ++k) {
        const QString text = messages[k]["body"].toString();
        EXPECT_TRUE(entries[k].startsWith(text + QStringLiteral("\r\n< 220 "))) << entries[k].toStdString();
        EXPECT_TRUE(entries[k].contains(QStringLiteral("\r\n< 250 Message accepted\r\n")));
    }
    EXPECT_TRUE(ts.ReadFile(QStringLiteral("E_mail.log")).contains(cp1250::Encode(u"Měřicí bod č. 7")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(st.status.PanelText(1), QString::fromUtf8(SentText));
    // The AUTH exchange stays out of the log, in every form of the password.
    const QByteArray pw("Tajne-Heslo-42");
    for (const QByteArray& form : {pw, pw.toBase64(), ('\0' + QByteArray("stanice") + '\0' + pw).toBase64()})
        EXPECT_FALSE(ts.ReadFile(QStringLiteral("E_mail.log")).contains(form)) << form.toStdString();
    EXPECT_EQ(messages[0]["auth_mechanism"].toString(), "LOGIN");
}

// A Czech station's settings: a sender and a recipient with their names, "SSL/TLS" with a
// POP3 login before SMTP. Two alarms: each logs in to POP3 over TLS first, the mail parser
// reads both names and addresses, the envelope has the addresses alone, and each message has
// its own Message-ID.
TEST(AlarmEmailStep, NamedAddressesAndAPop3LoginOverTls) {
    static const TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << certificates.error.toStdString();
    MailTestServer::Options tls;
    tls.mode = QStringLiteral("starttls");
    tls.pop3 = QStringLiteral("stanice:Tajne-Heslo-42");
    tls.pop3Tls = QStringLiteral("stls");
    tls.certFile = certificates.certFile;
    tls.keyFile = certificates.keyFile;
    MailTestServer server(tls);
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    st.mail.mailerOptions.caFile = certificates.caFile;  // the one authority the station trusts
    MailControls& c = st.mail.c;
    c.txtServer = QStringLiteral("127.0.0.1");
    c.Text1 = QString::number(server.SmtpPort());
    st.mail.SetAuthenticationType(1);
    c.txtPOPServer = QStringLiteral("127.0.0.1:%1").arg(server.Pop3Port());
    c.txtUsername = QStringLiteral("stanice");
    c.txtPassword = QStringLiteral("Tajne-Heslo-42");
    c.chkSSL = true;
    c.txtMailFrom = QStringLiteral("Stanice Třebíč <stanice@example.cz>");
    c.txtSendTo = QStringLiteral("Dozor <dozor@example.cz>");
    c.txtMessageSubject = QStringLiteral("Poplach");
    ASSERT_EQ(LoadSaveEmailSettings(st, 0), QString());
    c = MailControls{};

    for (int slot : {3, 9}) {
        SetProbe(st, slot, "Adr1 / Ne");
        st.probes[slot].AlarmActive = true;
        AlarmEmailStep(st, slot, RowShowing("0,150"));
    }
    WaitUntil([&] { return st.mail.pending.empty(); }, 40000);
    ASSERT_TRUE(server.WaitForMessages(2)) << st.mail.Status().toStdString();
    const QList<QJsonObject> events = server.Events();
    ASSERT_EQ(events.size(), 4);
    QSet<QString> messageIds;
    for (int k : {0, 2}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k]["event"].toString(), "pop3_login");
        EXPECT_TRUE(events[k]["tls"].toBool());
        const QJsonObject& m = events[k + 1];
        ASSERT_EQ(m["event"].toString(), "message");
        EXPECT_EQ(m["from_addresses"].toArray().toVariantList(),
                  (QVariantList{QVariantList{QStringLiteral("Stanice Třebíč"), "stanice@example.cz"}}));
        EXPECT_EQ(m["to_addresses"].toArray().toVariantList(),
                  (QVariantList{QVariantList{"Dozor", "dozor@example.cz"}}));
        EXPECT_EQ(m["header_defects"].toArray().toVariantList(), QVariantList{});
        EXPECT_EQ(m["mail_from"].toString(), "stanice@example.cz");
        EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(), QVariantList{"dozor@example.cz"});
        const QString id = m["message_id"].toString();
        EXPECT_TRUE(id.startsWith(QLatin1Char('<')) && id.endsWith(QStringLiteral("@example.cz>"))) << id.toStdString();
        messageIds.insert(id);
    }
    EXPECT_EQ(messageIds.size(), 2);
}

// A send that fails is logged with its error line, and panel 1 says it failed.
TEST(AlarmEmailStep, AFailedSendIsLoggedWithItsError) {
    MailTestServer::Options refusing;
    refusing.refuse = QStringLiteral("550");
    MailTestServer server(refusing);
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    SendToServer(st, server);
    SetProbe(st, 4, "Adr1 / Ne");
    st.probes[4].AlarmActive = false;
    st.cycle.AlarmCycles[4] = 3;
    AlarmEmailStep(st, 4, RowShowing("0,050"));
    WaitUntil([&] { return st.mail.pending.empty(); });
    const QString log = cp1250::Decode(ts.ReadFile(QStringLiteral("E_mail.log")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Normalni stav. Dne: 12.12.2026 10:00:00\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nError 55: "))) << log.toStdString();
    EXPECT_TRUE(st.status.PanelText(1).startsWith(QStringLiteral("SMTP ERROR !")));
    EXPECT_TRUE(server.Messages().isEmpty());
}

// A failed alarm e-mail, sent for real to a server on the loopback: the operator's screen
// (panel 1 and "Stav") says in the station's words what went wrong, and E_mail.log keeps the
// library's own words beside them for whoever looks into it.
TEST(AlarmEmailStep, FailuresAreShownInTheStationsWordsAndLoggedWithTheLibrarysDetail) {
    static const TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << certificates.error.toStdString();
    struct Case {
        const char* name;
        const char* mode;      // of the mail server
        bool closedPort;       // nothing listens where the settings point
        bool login;            // AUTH LOGIN with a password the server refuses
        bool tls;              // TLS from the first byte, with a certificate the station does not trust
        const char* shown;     // the station's words
        const char* detail;    // the library's words the log keeps
    };
    const Case cases[] = {
        {"closed port", "plain", true, false, false, "SMTP server není dostupný.", "Couldn't connect to server"},
        {"refused login", "plain", false, true, false,
         "SMTP server odmítl přihlášení, zkontrolujte uživatele a heslo.", "Login denied"},
        {"untrusted certificate", "smtps", false, false, true, "Certifikát SMTP serveru nelze ověřit.",
         "SSL peer certificate or SSH remote key was not OK"},
        {"silent server", "stall", false, false, false, "SMTP server neodpověděl včas.", "Timeout was reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailTestServer::Options options;
        options.mode = QString::fromLatin1(c.mode);
        if (c.login) options.auth = QStringLiteral("stanice:Tajne-Heslo-42");
        if (c.tls) {
            options.certFile = certificates.certFile;
            options.keyFile = certificates.keyFile;
        }
        MailTestServer server(options);
        ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
        TempStation ts;
        Station& st = *ts.station;
        st.mail.mailerOptions.timeoutMs = 1500;  // the silent server is given up soon
        st.mail.mailerOptions.caFile = certificates.otherCaFile;
        if (c.tls) st.mail.mailerOptions.smtpsPort = server.SmtpPort();
        MailControls& form = st.mail.c;
        form.txtServer = QStringLiteral("127.0.0.1");
        form.Text1 = QString::number(c.closedPort ? ClosedLoopbackPort() : server.SmtpPort());
        form.txtMailFrom = QStringLiteral("stanice@example.org");
        form.txtSendTo = QStringLiteral("adresat1@example.org");
        form.txtMessageSubject = QStringLiteral("Poplach");
        form.Check1 = true;
        form.chkSSL = c.tls;
        if (c.login) {
            st.mail.SetAuthenticationType(2);
            form.txtUsername = QStringLiteral("stanice");
            form.txtPassword = QStringLiteral("Spatne-Heslo");
        }
        ASSERT_EQ(LoadSaveEmailSettings(st, 0), QString());

        SetProbe(st, 1, "Adr1 / Ne");
        st.probes[1].AlarmActive = true;
        AlarmEmailStep(st, 1, RowShowing("0,150"));
        WaitUntil([&] { return st.mail.pending.empty(); });
        ASSERT_TRUE(st.mail.pending.empty()) << "the send never ended";

        const QString shown = QString::fromUtf8(c.shown), detail = QString::fromUtf8(c.detail);
        EXPECT_EQ(st.status.PanelText(1), QString::fromUtf8(SmtpErrorPrefix) + shown);
        const QStringList stav = st.mail.Status().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_FALSE(stav.isEmpty());
        EXPECT_TRUE(stav.last().startsWith(QStringLiteral("Error ")) && stav.last().endsWith(QStringLiteral(": ") + shown))
            << st.mail.Status().toStdString();
        EXPECT_FALSE(st.mail.Status().contains(detail)) << st.mail.Status().toStdString();

        const QString log = cp1250::Decode(ts.ReadFile(QStringLiteral("E_mail.log")));
        const QString errorLine = stav.last() + QStringLiteral("\r\n");
        const qsizetype at = log.indexOf(errorLine);
        ASSERT_GE(at, 0) << log.toStdString();
        EXPECT_TRUE(log.mid(at + errorLine.size()).startsWith(QStringLiteral("Podrobnosti: ") + detail))
            << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n\r\n"))) << log.toStdString();
        EXPECT_TRUE(server.Messages().isEmpty());
    }
}

}  // namespace
