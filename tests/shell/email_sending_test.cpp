#include "shell/EmailMessage.h"
#include "shell/EmailSending.h"
#include "shell/MailAddresses.h"
#include "shell/Station.h"
#include "support/MailTestServer.h"
#include "support/TempStation.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

// The e-mail window's sending against a real mail server on the loopback: by server mode,
// authentication and failure, what arrives, what status panel 1 and the "Stav" box say, and
// that the password shows nowhere.
namespace {

constexpr const char* User = "stanice";
constexpr const char* Password = "Tajne-Heslo-42";

// Everything written to the standard error while it lives.
class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    QByteArray Take() {
        Restore();
        file_.seek(0);
        return file_.readAll();
    }
    ~StderrCapture() { Restore(); }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// Every form in which the password could leak: as typed, and base64 of it alone (AUTH
// LOGIN) and of the AUTH PLAIN string.
QList<QByteArray> PasswordForms() {
    const QByteArray pw(Password), user(User);
    return {pw, pw.toBase64(), ('\0' + user + '\0' + pw).toBase64(),
            (user + '\0' + user + '\0' + pw).toBase64()};
}

void ExpectNoPassword(const QByteArray& text, const char* where) {
    for (const QByteArray& form : PasswordForms())
        EXPECT_FALSE(text.contains(form)) << where << " shows " << form.toStdString();
}

std::optional<SendReport> SendAndWait(Station& station, int timeoutMs = 30000) {
    std::optional<SendReport> report;
    Poslat_Email(station, [&report](const SendReport& r) { report = r; });
    QDeadlineTimer deadline(timeoutMs);
    while (!report && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return report;
}

void FillForm(MailControls& c, int port) {
    c.txtServer = QStringLiteral("127.0.0.1");
    c.Text1 = QString::number(port);
    c.txtMailFrom = QStringLiteral("stanice@example.org");
    c.txtSendTo = QStringLiteral("adresat1@example.org");
    c.txtSendTo2 = QStringLiteral("adresat2@example.org");
    c.txtMessageSubject = QStringLiteral("Poplach");
    c.txtMessageText = QStringLiteral("Poplach ! Dne: 12.12.2026 10:00:00");
}

const TestCertificates& Certificates() {
    static const TestCertificates certificates;
    return certificates;
}

enum class Tls { None, ServerCert };
enum class Trust { TestCa, OtherCa };

struct ModeCase {
    const char* name;
    MailTestServer::Options server;
    Tls tls = Tls::None;
    int authType = 0;
    const char* password = Password;
    bool ssl = false;
    bool serverIsSmtpsPort = false;  // the mailer's TLS-from-the-first-byte port is the server's
    Trust trust = Trust::TestCa;
    int timeoutMs = 20000;
    bool closedPort = false;
    bool emptyPort = false;          // the window passes no port: the mailer's own default
    bool keepCredentialsWithNone = false;  // user and password loaded although "None"
    // Expected:
    bool delivered = false;
    const char* mechanism = nullptr;  // the AUTH mechanism the server saw, if any
    bool pop3First = false;
};

class SendByServerMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SendByServerMode, DeliversOrReportsTheFailure) {
    const ModeCase& tc = GetParam();
    if (tc.tls == Tls::ServerCert) ASSERT_TRUE(Certificates().ok) << Certificates().error.toStdString();
    MailTestServer::Options options = tc.server;
    if (tc.tls == Tls::ServerCert) {
        options.certFile = Certificates().certFile;
        options.keyFile = Certificates().keyFile;
    }
    MailTestServer server(options);
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();

    TempStation ts;
    Station& st = *ts.station;
    MailForm& form = st.mail;
    form.mailerOptions.caFile = tc.trust == Trust::TestCa ? Certificates().caFile : Certificates().otherCaFile;
    form.mailerOptions.smtpsPort = tc.serverIsSmtpsPort ? server.SmtpPort() : 465;
    form.mailerOptions.timeoutMs = tc.timeoutMs;
    const int port = tc.closedPort ? ClosedLoopbackPort() : server.SmtpPort();
    form.mailerOptions.defaultPort = port;
    FillForm(form.c, port);
    if (tc.emptyPort) form.c.Text1.clear();
    form.SetAuthenticationType(tc.authType);
    form.c.chkSSL = tc.ssl;
    if (tc.authType != 0 || tc.keepCredentialsWithNone) {
        form.c.txtUsername = QString::fromLatin1(User);
        form.c.txtPassword = QString::fromLatin1(tc.password);
    }
    if (tc.authType == 1)
        form.c.txtPOPServer = QStringLiteral("127.0.0.1:%1").arg(server.Pop3Port());

    StderrCapture stderrCapture;
    const auto report = SendAndWait(st);
    const QByteArray errors = stderrCapture.Take();
    ASSERT_TRUE(report) << "the send never ended";

    const QString panel1 = st.status.PanelText(1);
    const QString status = form.Status();
    if (tc.delivered) {
        ASSERT_TRUE(server.WaitForMessages(1)) << status.toStdString();
        const QList<QJsonObject> messages = server.Messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0]["rcpt_tos"].toArray().toVariantList(), QVariantList{"adresat1@example.org"});
        EXPECT_EQ(messages[0]["mail_from"].toString(), "stanice@example.org");
        if (tc.mechanism) EXPECT_EQ(messages[0]["auth_mechanism"].toString(), tc.mechanism);
        else EXPECT_TRUE(messages[0]["auth_mechanism"].isNull());
        EXPECT_TRUE(report->delivered);
        EXPECT_EQ(panel1, QString::fromUtf8(SentText));
        EXPECT_FALSE(status.contains(QStringLiteral("Error "))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("< 250"))) << status.toStdString();
    } else {
        EXPECT_FALSE(report->delivered);
        EXPECT_FALSE(report->description.isEmpty());
        EXPECT_EQ(panel1, QString::fromUtf8(SmtpErrorPrefix) + report->description);
        static const QRegularExpression errorLine(QStringLiteral("(^|\\r\\n)Error \\d+: .+\\r\\n"));
        EXPECT_TRUE(errorLine.match(status).hasMatch()) << status.toStdString();
        QThread::msleep(200);  // a message the server would still store
        EXPECT_TRUE(server.Messages().isEmpty());
    }
    if (tc.pop3First) {
        const QList<QJsonObject> events = server.Events();
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events[0]["event"].toString(), "pop3_login");
        EXPECT_EQ(events[1]["event"].toString(), "message");
    }
    // The status log is one line per event, each ended by CR LF.
    EXPECT_TRUE(status.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(QStringList(report->statusLines).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), status);
    ExpectNoPassword(status.toUtf8(), "txtStatus");
    ExpectNoPassword(panel1.toUtf8(), "panel 1");
    ExpectNoPassword(errors, "stderr");
}

MailTestServer::Options Server(const char* mode, const char* auth = "", const char* refuse = "",
                               const char* pop3 = "", bool authOptional = false) {
    MailTestServer::Options o;
    o.mode = QString::fromLatin1(mode);
    o.auth = QString::fromLatin1(auth);
    o.refuse = QString::fromLatin1(refuse);
    o.pop3 = QString::fromLatin1(pop3);
    o.authOptional = authOptional;
    return o;
}

const char* const Credentials = "stanice:Tajne-Heslo-42";

INSTANTIATE_TEST_SUITE_P(
    Modes, SendByServerMode,
    ::testing::Values(
        ModeCase{.name = "Plain", .server = Server("plain"), .delivered = true},
        ModeCase{.name = "EmptyPortUsesTheDefault", .server = Server("plain"), .emptyPort = true,
                 .delivered = true},
        ModeCase{.name = "StartTls", .server = Server("starttls"), .tls = Tls::ServerCert, .ssl = true,
                 .delivered = true},
        ModeCase{.name = "Smtps", .server = Server("smtps"), .tls = Tls::ServerCert, .ssl = true,
                 .serverIsSmtpsPort = true, .delivered = true},
        ModeCase{.name = "AuthLogin", .server = Server("plain", Credentials), .authType = 2,
                 .delivered = true, .mechanism = "LOGIN"},
        ModeCase{.name = "AuthPlain", .server = Server("plain", Credentials), .authType = 3,
                 .delivered = true, .mechanism = "PLAIN"},
        ModeCase{.name = "AuthLoginOverStartTls", .server = Server("starttls", Credentials),
                 .tls = Tls::ServerCert, .authType = 2, .ssl = true, .delivered = true,
                 .mechanism = "LOGIN"},
        ModeCase{.name = "NoneSendsNoAuth", .server = Server("plain", Credentials, "", "", true),
                 .keepCredentialsWithNone = true, .delivered = true},
        ModeCase{.name = "Pop3LoginFirst", .server = Server("plain", "", "", Credentials), .authType = 1,
                 .delivered = true, .pop3First = true},
        ModeCase{.name = "Refused", .server = Server("plain", "", "550")},
        ModeCase{.name = "WrongPassword", .server = Server("plain", Credentials), .authType = 2,
                 .password = "Spatne-Heslo"},
        ModeCase{.name = "Pop3WrongPassword", .server = Server("plain", "", "", Credentials),
                 .authType = 1, .password = "Spatne-Heslo"},
        ModeCase{.name = "ClosedPort", .server = Server("plain"), .closedPort = true},
        ModeCase{.name = "Stalled", .server = Server("stall"), .timeoutMs = 1500},
        ModeCase{.name = "UntrustedCertificate", .server = Server("smtps"), .tls = Tls::ServerCert,
                 .ssl = true, .serverIsSmtpsPort = true, .trust = Trust::OtherCa},
        ModeCase{.name = "StartTlsNotOffered", .server = Server("plain"), .ssl = true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Recipient boxes: each line, and each part between "," or ";", is one envelope recipient;
// anything but a plain address is left out and named.
TEST(MailRecipients, EveryPlainAddressOfTheBoxAndNothingElse) {
    const MailRecipients r = ParseRecipients(QStringLiteral(
        " dozor@example.cz\r\nsluzba@example.cz; vedouci@example.cz ,\r\n\r\n"
        "Jan Novák <jan@example.cz>\nfoo@bar.cz>\r\nRCPT TO:<x@y.cz>\nbez-zavinace"));
    EXPECT_EQ(r.addresses, (QList<QByteArray>{"dozor@example.cz", "sluzba@example.cz", "vedouci@example.cz"}));
    EXPECT_EQ(r.rejected, (QStringList{"Jan Novák <jan@example.cz>", "foo@bar.cz>", "RCPT TO:<x@y.cz>",
                                       "bez-zavinace"}));
    struct SenderCase {
        const char* from;
        const char* envelope;
    };
    for (const SenderCase& c : {SenderCase{"stanice@example.cz", "stanice@example.cz"},
                                SenderCase{"Stanice 1 <stanice@example.cz>", "stanice@example.cz"},
                                SenderCase{"a@b.cz>\r\nRCPT TO:<c@d.cz", ""},
                                SenderCase{"", ""}})
        EXPECT_EQ(EnvelopeSender(QString::fromUtf8(c.from)), QByteArray(c.envelope)) << c.from;
}

TEST(MailRecipients, SeveralRecipientsOfOneBoxGetOneMessageAndRejectedOnesAreNamed) {
    MailTestServer server;
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    FillForm(st.mail.c, server.SmtpPort());
    st.mail.SecondRecipient = -1;
    st.mail.c.txtSendTo2 = QStringLiteral("a@example.org\r\nb@example.org; evil@example.org\r\nBcc: c@example.org");
    const auto report = SendAndWait(st);
    ASSERT_TRUE(report && report->delivered) << st.mail.Status().toStdString();
    ASSERT_TRUE(server.WaitForMessages(1));
    const QJsonObject m = server.Messages()[0];
    EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(),
              (QVariantList{"a@example.org", "b@example.org", "evil@example.org"}));
    EXPECT_EQ(m["to"].toString(), "a@example.org, b@example.org, evil@example.org");
    EXPECT_TRUE(st.mail.Status().contains(QStringLiteral("Bcc: c@example.org"))) << st.mail.Status().toStdString();
}

TEST(MailRecipients, ASecondRecipientOtherThanMinusOneOrZeroSendsToNobody) {
    TempStation ts;
    Station& st = *ts.station;
    FillForm(st.mail.c, ClosedLoopbackPort());
    st.mail.SecondRecipient = 1;
    const auto report = SendAndWait(st);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->delivered);
    EXPECT_TRUE(st.mail.Status().startsWith(QStringLiteral("Error 1001: "))) << st.mail.Status().toStdString();
}

// A subject or sender with line breaks cannot add a header; text that is not ASCII goes as
// encoded words, and arrives as typed.
TEST(EmailMessageHeaders, NoLineBreakReachesAHeaderAndNonAsciiIsEncoded) {
    struct Case {
        const char* value;
        const char* header;
    };
    for (const Case& c : {Case{"Poplach", "Poplach"},
                          Case{"Poplach\r\nBcc: evil@example.org", "Poplach Bcc: evil@example.org"},
                          Case{"a\nb\rc", "a b c"},
                          Case{"Poplach – měřicí stanice", "=?UTF-8?B?UG9wbGFjaCDigJMgbcSbxZlpY8OtIHN0YW5pY2U=?="}})
        EXPECT_EQ(HeaderValue(QString::fromUtf8(c.value)), QByteArray(c.header)) << c.value;
    // A long value is folded into several words, each whole characters.
    const QByteArray folded = HeaderValue(QString::fromUtf8("č").repeated(60));
    const QList<QByteArray> lines = folded.split('\n');
    EXPECT_GT(lines.size(), 1);
    for (const QByteArray& line : lines) EXPECT_LE(line.size(), 78) << line.toStdString();

    EmailMessage m;
    m.date = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 5), QTimeZone(3600));
    m.from = QStringLiteral("stanice@example.org\r\nBcc: evil@example.org");
    m.to = {"a@example.org"};
    m.subject = QStringLiteral("S\r\nX-Injected: 1");
    m.body = QStringLiteral("Radek 1\r\nRadek 2");
    const QByteArray composed = m.Compose();
    const QByteArray head = composed.left(composed.indexOf("\r\n\r\n") + 2);
    for (const QByteArray& line : head.split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        EXPECT_FALSE(line.chopped(1).contains('\r')) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Bcc:") || line.startsWith("X-Injected:")) << line.toStdString();
    }
    EXPECT_TRUE(head.startsWith("Date: Sat, 12 Dec 2026 10:00:05 +0100\r\n")) << head.toStdString();
}

TEST(EmailMessageHeaders, NonAsciiNameAndSubjectArriveIntact) {
    MailTestServer server;
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    FillForm(st.mail.c, server.SmtpPort());
    st.mail.c.txtMessageSubject = QStringLiteral("Poplach – měřicí stanice");
    st.mail.c.txtMessageText = QStringLiteral("Sonda c.: 1 Měřicí bod č. 1\r\n Merena hodnota = 0,150 [uSv/h]");
    const auto report = SendAndWait(st);
    ASSERT_TRUE(report && report->delivered) << st.mail.Status().toStdString();
    ASSERT_TRUE(server.WaitForMessages(1));
    const QJsonObject m = server.Messages()[0];
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("Poplach – měřicí stanice"));
    EXPECT_TRUE(m["raw_subject"].toString().startsWith(QStringLiteral("=?UTF-8?B?")));
    EXPECT_TRUE(m["content_type"].toString().contains(QStringLiteral("charset"), Qt::CaseInsensitive));
    EXPECT_EQ(m["body"].toString(), st.mail.c.txtMessageText);
}

}  // namespace
