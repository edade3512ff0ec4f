/*
 * Sends from the e-mail window are driven against MailTestServer on the loopback, which records
 * each message and login as JSON. The tests read the SendReport handed to the callback, panel 1 of
 * the station's status model, and the "Stav" text from MailForm::Status. Each test builds its own
 * TempStation, and a server where it needs one. Other tests cover the pure pieces:
 * ParseRecipients, ParseMailbox, HeaderValue, MailboxHeader, EmailMessage::Compose and
 * NewMessageId. Helpers fill the form, wait for the report and capture standard error, so the
 * password can be searched for in all a send shows.
 */
#include "common/Cp1250.h"
#include "shell/EmailMessage.h"
#include "shell/EmailSending.h"
#include "shell/MailAddresses.h"
#include "shell/Station.h"
#include "support/MailTestServer.h"
#include "support/PatientWait.h"
#include "support/TempStation.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <unistd.h>

// The e-mail window's sending against a real mail server on the loopback: by server mode,
// authentication and failure, what arrives, what status panel 1 and the "Stav" box say, and
// that the password shows nowhere.
namespace {

// These must match Credentials below, the pair the server accepts; Password is also the text
// searched for in every output.
constexpr const char* User = "stanice";
constexpr const char* Password = "Tajne-Heslo-42";

// Everything written to the standard error while it lives.
class StderrCapture {
public:
    // Flushes first, so stderr text buffered earlier goes to the real stream. It then keeps a
    // duplicate of descriptor 2 and points 2 at the temporary file.
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    // Puts descriptor 2 back before reading, so nothing written after Take lands in the file, then
    // reads the file from its start.
    QByteArray Take() {
        Restore();
        file_.seek(0);
        return file_.readAll();
    }
    // Restores even when Take was never called, for example after a failed assert, so standard
    // error is back before file_ is destroyed.
    ~StderrCapture() { Restore(); }

private:
    // A saved_ of -1 marks the capture as already undone, so a second call does nothing. The flush
    // moves text still buffered for stderr into the file before the switch.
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
    // AUTH PLAIN carries authzid, user and password separated by NUL bytes. Both an empty authzid
    // and the user repeated as authzid are covered.
    const QByteArray pw(Password), user(User);
    return {pw, pw.toBase64(), ('\0' + user + '\0' + pw).toBase64(),
            (user + '\0' + user + '\0' + pw).toBase64()};
}

void ExpectNoPassword(const QByteArray& text, const char* where) {
    for (const QByteArray& form : PasswordForms())
        EXPECT_FALSE(text.contains(form)) << where << " shows " << form.toStdString();
}

// Returns an empty optional when the callback did not run within RunEventsPatiently's wait; every
// caller asserts on it.
std::optional<SendReport> SendAndWait(Station& station) {
    std::optional<SendReport> report;
    Poslat_Email(station, [&report](const SendReport& r) { report = r; });
    RunEventsPatiently([&] { return report.has_value(); });
    return report;
}

// Text1 carries the port. Both recipient boxes are filled; which one is sent to depends on
// MailForm::SecondRecipient.
void FillForm(MailControls& c, int port) {
    c.txtServer = QStringLiteral("127.0.0.1");
    c.Text1 = QString::number(port);
    c.txtMailFrom = QStringLiteral("stanice@example.org");
    c.txtSendTo = QStringLiteral("adresat1@example.org");
    c.txtSendTo2 = QStringLiteral("adresat2@example.org");
    c.txtMessageSubject = QStringLiteral("Poplach");
    c.txtMessageText = QStringLiteral("Poplach ! Dne: 12.12.2026 10:00:00");
}

// A function-local static, so the certificate files are built once on first use and shared by
// every case after.
const TestCertificates& Certificates() {
    static const TestCertificates certificates;
    return certificates;
}

enum class Tls { None, ServerCert };
enum class Trust { TestCa, OtherCa };

// One parameter set: what the server does, how the form is set, and how the send must end. Fields
// left out of a designated initialiser keep these defaults.
struct ModeCase {
    const char* name;
    MailTestServer::Options server;
    Tls tls = Tls::None;
    int authType = 0;
    // The password typed into the form. The server expects Password, so any other value makes the
    // login fail.
    const char* password = Password;
    bool ssl = false;
    bool serverIsSmtpsPort = false;  // the mailer's TLS-from-the-first-byte port is the server's
    const char* pop3Tls = "none";    // the POP3 responder: none, stls (required), implicit
    bool serverIsPop3sPort = false;  // the same for POP3
    Trust trust = Trust::TestCa;
    int timeoutMs = 20000;
    // When set, the form points at ClosedLoopbackPort(), so the connection is refused.
    bool closedPort = false;
    bool emptyPort = false;          // the window passes no port: the mailer's own default
    bool keepCredentialsWithNone = false;  // user and password loaded although "None"
    // Expected:
    bool delivered = false;
    const char* mechanism = nullptr;  // the AUTH mechanism the server saw, if any
    bool pop3First = false;
    // Null for a delivered case. For a failure it is compared with the report's description, with
    // panel 1 after SmtpErrorPrefix, and with the status's single error line.
    const char* failure = nullptr;    // what the screen says of a send that failed
};

// Printed as bytes, a case would hold addresses, and its test's name would change at every run.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SendByServerMode : public ::testing::TestWithParam<ModeCase> {};

// Sets up the server and form from the case and sends once. It then checks either the delivery or
// the failure text. In both cases it checks the shape of the status and that no form of the
// password appears in the status, panel 1 or standard error.
TEST_P(SendByServerMode, DeliversOrReportsTheFailure) {
    const ModeCase& tc = GetParam();
    // Certificate cases cannot run without the test certificates, so a failure to build them stops
    // the case with its error text.
    if (tc.tls == Tls::ServerCert) ASSERT_TRUE(Certificates().ok) << Certificates().error.toStdString();
    MailTestServer::Options options = tc.server;
    if (tc.tls == Tls::ServerCert) {
        options.certFile = Certificates().certFile;
        options.keyFile = Certificates().keyFile;
    }
    options.pop3Tls = QString::fromLatin1(tc.pop3Tls);
    MailTestServer server(options);
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();

    TempStation ts;
    Station& st = *ts.station;
    MailForm& form = st.mail;
    // Pointing the mailer at a CA that did not sign the server's certificate is how the untrusted
    // cases fail verification.
    form.mailerOptions.caFile = tc.trust == Trust::TestCa ? Certificates().caFile : Certificates().otherCaFile;
    // The implicit-TLS ports stay at 465 and 995 unless the case says the server listens there;
    // only then does a TLS-from-the-first-byte connection reach it.
    form.mailerOptions.smtpsPort = tc.serverIsSmtpsPort ? server.SmtpPort() : 465;
    form.mailerOptions.pop3sPort = tc.serverIsPop3sPort ? server.Pop3Port() : 995;
    form.mailerOptions.timeoutMs = tc.timeoutMs;
    const int port = tc.closedPort ? ClosedLoopbackPort() : server.SmtpPort();
    // defaultPort gets the same port, so EmptyPortUsesTheDefault, which clears Text1, still
    // reaches the server.
    form.mailerOptions.defaultPort = port;
    FillForm(form.c, port);
    if (tc.emptyPort) form.c.Text1.clear();
    form.SetAuthenticationType(tc.authType);
    form.c.chkSSL = tc.ssl;
    // Credentials go into the form only for an authenticating type, or with
    // keepCredentialsWithNone. That flag lets NoneSendsNoAuth show that type 0 sends no AUTH even
    // when a user and password are present.
    if (tc.authType != 0 || tc.keepCredentialsWithNone) {
        form.c.txtUsername = QString::fromLatin1(User);
        form.c.txtPassword = QString::fromLatin1(tc.password);
    }
    // Only type 1 is given a POP3 server, written as host:port.
    if (tc.authType == 1)
        form.c.txtPOPServer = QStringLiteral("127.0.0.1:%1").arg(server.Pop3Port());

    // The capture spans only the send, so what it catches comes from the mailer.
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
        // Only txtSendTo's address reaches the envelope. txtSendTo2 is filled by FillForm but is
        // not sent to with SecondRecipient as TempStation leaves it.
        EXPECT_EQ(messages[0]["rcpt_tos"].toArray().toVariantList(), QVariantList{"adresat1@example.org"});
        EXPECT_EQ(messages[0]["mail_from"].toString(), "stanice@example.org");
        // With no mechanism expected, a null auth_mechanism shows that no AUTH command was used.
        if (tc.mechanism) EXPECT_EQ(messages[0]["auth_mechanism"].toString(), tc.mechanism);
        else EXPECT_TRUE(messages[0]["auth_mechanism"].isNull());
        EXPECT_TRUE(report->delivered);
        EXPECT_EQ(panel1, QString::fromUtf8(SentText));
        EXPECT_FALSE(status.contains(QStringLiteral("Error "))) << status.toStdString();
        // The server's 250 reply appears in the status log as a line containing "< 250".
        EXPECT_TRUE(status.contains(QStringLiteral("< 250"))) << status.toStdString();
    } else {
        EXPECT_FALSE(report->delivered);
        // The station's own words on the screen; the library's only in the lines for the log,
        // right after the error line they explain.
        const QString failure = QString::fromUtf8(tc.failure);
        EXPECT_EQ(report->description, failure);
        EXPECT_EQ(panel1, QString::fromUtf8(SmtpErrorPrefix) + failure);
        // The status must hold exactly one "Error N: text" line, and its text must be the
        // station's own failure message.
        static const QRegularExpression errorLine(QStringLiteral("^Error \\d+: (.+)$"));
        QStringList errorTexts;
        for (const QString& line : report->statusLines)
            if (const auto m = errorLine.match(line); m.hasMatch()) errorTexts << m.captured(1);
        EXPECT_EQ(errorTexts, QStringList{failure}) << status.toStdString();
        // The log lines equal the status lines up to and including the error line. The next log
        // line is the library's detail: it starts "Podrobnosti: ", is over 20 characters, and
        // never appears in the status.
        const qsizetype at = report->logLines.indexOf(QRegularExpression(QStringLiteral("Error .*")));
        ASSERT_GE(at, 0) << report->logLines.join('|').toStdString();
        EXPECT_EQ(report->logLines.mid(0, at + 1), report->statusLines.mid(0, at + 1));
        EXPECT_TRUE(report->logLines.value(at + 1).startsWith(QStringLiteral("Podrobnosti: ")) &&
                    report->logLines.value(at + 1).size() > 20)
            << report->logLines.join('|').toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("Podrobnosti")));
        // The pause gives the server time to record a late message or login; none may appear.
        PassOwnTime(200);  // a message or login the server would still store
        EXPECT_TRUE(server.Events().isEmpty());
    }
    if (tc.pop3First) {
        const QList<QJsonObject> events = server.Events();
        // Exactly two events: the POP3 login and then the message, in that order.
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events[0]["event"].toString(), "pop3_login");
        // With "SSL/TLS" ticked the POP3 password goes only over TLS.
        EXPECT_EQ(events[0]["tls"].toBool(), tc.ssl);
        EXPECT_EQ(events[1]["event"].toString(), "message");
    }
    // The status log is one line per event, each ended by CR LF.
    EXPECT_TRUE(status.endsWith(QStringLiteral("\r\n")));
    // The box is exactly the report's status lines, each ended by CR LF, so it shows nothing the
    // report lacks.
    EXPECT_EQ(QStringList(report->statusLines).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), status);
    ExpectNoPassword(status.toUtf8(), "txtStatus");
    ExpectNoPassword(panel1.toUtf8(), "panel 1");
    ExpectNoPassword(errors, "stderr");
}

// Each string goes to its option unchanged; an empty string leaves that option empty. Credentials
// passed as auth are the SMTP login the server accepts; passed as pop3, they are the POP3 login.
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

// The user:password form that Server hands to MailTestServer, matching User and Password.
const char* const Credentials = "stanice:Tajne-Heslo-42";

// NoneSendsNoAuth uses a server where AUTH is optional, so delivery with no mechanism shows none
// was tried. Stalled shortens the timeout to 1500 ms. StartTlsNotOffered ticks SSL/TLS against a
// plain server and must fail. The last argument names each instance by its case name.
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
        ModeCase{.name = "Pop3LoginOverStlsThenStartTls", .server = Server("starttls", "", "", Credentials),
                 .tls = Tls::ServerCert, .authType = 1, .ssl = true, .pop3Tls = "stls", .delivered = true,
                 .pop3First = true},
        ModeCase{.name = "Pop3sLoginThenSmtps", .server = Server("smtps", "", "", Credentials),
                 .tls = Tls::ServerCert, .authType = 1, .ssl = true, .serverIsSmtpsPort = true,
                 .pop3Tls = "implicit", .serverIsPop3sPort = true, .delivered = true, .pop3First = true},
        ModeCase{.name = "Pop3UntrustedCertificate", .server = Server("starttls", "", "", Credentials),
                 .tls = Tls::ServerCert, .authType = 1, .ssl = true, .pop3Tls = "stls", .trust = Trust::OtherCa,
                 .failure = "Certifikát POP3 serveru nelze ověřit."},
        ModeCase{.name = "Refused", .server = Server("plain", "", "550"),
                 .failure = "Odeslání e-mailu se nezdařilo."},
        ModeCase{.name = "WrongPassword", .server = Server("plain", Credentials), .authType = 2,
                 .password = "Spatne-Heslo",
                 .failure = "SMTP server odmítl přihlášení, zkontrolujte uživatele a heslo."},
        ModeCase{.name = "Pop3WrongPassword", .server = Server("plain", "", "", Credentials),
                 .authType = 1, .password = "Spatne-Heslo",
                 .failure = "POP3 server odmítl přihlášení, zkontrolujte uživatele a heslo."},
        ModeCase{.name = "ClosedPort", .server = Server("plain"), .closedPort = true,
                 .failure = "SMTP server není dostupný."},
        ModeCase{.name = "Stalled", .server = Server("stall"), .timeoutMs = 1500,
                 .failure = "SMTP server neodpověděl včas."},
        ModeCase{.name = "UntrustedCertificate", .server = Server("smtps"), .tls = Tls::ServerCert,
                 .ssl = true, .serverIsSmtpsPort = true, .trust = Trust::OtherCa,
                 .failure = "Certifikát SMTP serveru nelze ověřit."},
        ModeCase{.name = "StartTlsNotOffered", .server = Server("plain"), .ssl = true,
                 .failure = "SMTP server nenabízí šifrované spojení (SSL/TLS)."}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// "&Test Mail" to a server nobody reaches: the screen says so in the station's words, and
// E_mail.log keeps the library's words about why, right after the error line they explain,
// with "Log aktivity" off as well.
TEST(TestMail, AFailureLeavesTheLibrarysDetailInTheEmailLog) {
    // Each case fails before SMTP begins: either a refused loopback port, or a host name under the
    // reserved .invalid domain that does not resolve.
    const struct {
        const char* name;
        const char* server;
        const char* detail;
    } cases[] = {
        {"connection refused", "127.0.0.1", "Couldn't connect to server"},
        {"host not found", "smtp.zolt-test.invalid", "Couldn't resolve host name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        Station& st = *ts.station;
        FillForm(st.mail.c, ClosedLoopbackPort());
        st.mail.c.txtServer = QString::fromLatin1(c.server);
        // Check1 must start false, so the E_mail.log checked below is written with it off.
        ASSERT_FALSE(st.mail.c.Check1);
        SendTestMail(st);
        // pending is empty once the test mail's send has ended, whether delivered or not.
        RunEventsPatiently([&] { return st.mail.pending.empty(); });
        ASSERT_TRUE(st.mail.pending.empty()) << "the send never ended";

        const QString shown = QStringLiteral("SMTP server není dostupný.");
        EXPECT_EQ(st.status.PanelText(1), QString::fromUtf8(SmtpErrorPrefix) + shown);
        const QStringList stav = st.mail.Status().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_FALSE(stav.isEmpty());
        // The last status line is the error line; it ends with ": " followed by the station's
        // text.
        EXPECT_TRUE(stav.last().endsWith(QStringLiteral(": ") + shown)) << st.mail.Status().toStdString();
        EXPECT_FALSE(st.mail.Status().contains(QString::fromLatin1(c.detail)));

        // The log is decoded as CP1250 and must hold the status error line followed at once by the
        // library's detail.
        const QString log = cp1250::Decode(ts.ReadFile(QStringLiteral("E_mail.log")));
        const QString errorLine = stav.last() + QStringLiteral("\r\n");
        const qsizetype at = log.indexOf(errorLine);
        ASSERT_GE(at, 0) << log.toStdString();
        EXPECT_TRUE(log.mid(at + errorLine.size()).startsWith(QStringLiteral("Podrobnosti: ") + QString::fromLatin1(c.detail)))
            << log.toStdString();
        // The log begins with the message text on a line of its own.
        EXPECT_TRUE(log.startsWith(st.mail.c.txtMessageText + QStringLiteral("\r\n"))) << log.toStdString();
    }
}

// Recipient boxes: each line, and each part between "," or ";" outside quotes, is one
// recipient, written plain or with a name as mail programs write it; the envelope gets the
// address alone. Anything else is left out and named.
TEST(MailRecipients, EveryMailboxOfTheBoxAndNothingElse) {
    // Traced: line breaks, ";" and "," split entries, and empty entries from the trailing "," and
    // the blank line add nothing. A quoted name keeps its comma and loses its backslash escapes.
    // An entry with a stray ">", text after the address, an empty address, two angle parts or no
    // "@" is rejected as written.
    const MailRecipients r = ParseRecipients(QString::fromUtf8(
        " dozor@example.cz\r\nsluzba@example.cz; vedouci@example.cz ,\r\n\r\n"
        "Jan Novák <jan@example.cz>\n\"Novák, Jan\" <jan2@example.cz>; \"Say \\\"hi\\\"\" <hi@example.cz>\n"
        "foo@bar.cz>\r\nDozor <dozor@example.cz> navic\n<>\nA <b> <c@d.cz>\nbez-zavinace"));
    EXPECT_EQ(r.Addresses(), (QList<QByteArray>{"dozor@example.cz", "sluzba@example.cz", "vedouci@example.cz",
                                                "jan@example.cz", "jan2@example.cz", "hi@example.cz"}));
    QStringList names;
    for (const Mailbox& m : r.mailboxes) names << m.name;
    EXPECT_EQ(names, (QStringList{"", "", "", QStringLiteral("Jan Novák"), QStringLiteral("Novák, Jan"),
                                  QStringLiteral("Say \"hi\"")}));
    EXPECT_EQ(r.rejected, (QStringList{"foo@bar.cz>", "Dozor <dozor@example.cz> navic", "<>", "A <b> <c@d.cz>",
                                       "bez-zavinace"}));
    struct SenderCase {
        const char* from;
        bool mailbox;
        const char* name;
        const char* address;
    };
    // A line break anywhere in the sender makes ParseMailbox return no mailbox, so nothing after
    // the break reaches the envelope or a header. An empty sender also gives none.
    for (const SenderCase& c : {SenderCase{"stanice@example.cz", true, "", "stanice@example.cz"},
                                SenderCase{" Stanice Třebíč <stanice@example.cz> ", true, "Stanice Třebíč",
                                           "stanice@example.cz"},
                                SenderCase{"<stanice@example.cz>", true, "", "stanice@example.cz"},
                                SenderCase{"a@b.cz>\r\nRCPT TO:<c@d.cz", false, "", ""},
                                SenderCase{"Stanice\r\nBcc: x <a@b.cz>", false, "", ""},
                                SenderCase{"Stanice <a@b.cz>\r\nBcc: x@y.cz", false, "", ""},
                                SenderCase{"", false, "", ""}}) {
        const auto m = ParseMailbox(QString::fromUtf8(c.from));
        ASSERT_EQ(m.has_value(), c.mailbox) << c.from;
        if (!m) continue;
        EXPECT_EQ(m->name, QString::fromUtf8(c.name)) << c.from;
        EXPECT_EQ(m->address, QByteArray(c.address)) << c.from;
    }
}

// With SecondRecipient -1, the envelope is exactly the addresses of txtSendTo2, and txtSendTo's
// address is absent. The header-like line is left out and named in the status. The three accepted
// addresses share one message and one To header.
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

// With SecondRecipient 1 the report is not delivered and the status opens with "Error 1001: ".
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
    // HeaderValue turns each lone CR or LF, and each CR LF pair, into one space. Non-ASCII text
    // becomes a UTF-8 base64 encoded word.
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
    m.from = Mailbox{QStringLiteral("Stanice\r\nBcc: evil@example.org"), "stanice@example.org"};
    m.to = {Mailbox{QString(), "a@example.org"}};
    m.messageId = "<1.2@example.org>";
    m.subject = QStringLiteral("S\r\nX-Injected: 1");
    m.body = QStringLiteral("Radek 1\r\nRadek 2");
    const QByteArray composed = m.Compose();
    // The head runs to the first empty line and keeps the CR LF of the last header; the empty
    // piece after the final '\n' is skipped below.
    const QByteArray head = composed.left(composed.indexOf("\r\n\r\n") + 2);
    for (const QByteArray& line : head.split('\n')) {
        if (line.isEmpty()) continue;
        // Every header line ends in CR LF with no other CR, and neither the sender's nor the
        // subject's broken-off text starts a header of its own.
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        EXPECT_FALSE(line.chopped(1).contains('\r')) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Bcc:") || line.startsWith("X-Injected:")) << line.toStdString();
    }
    // The zone offset of 3600 seconds is written +0100.
    EXPECT_TRUE(head.startsWith("Date: Sat, 12 Dec 2026 10:00:05 +0100\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nMessage-ID: <1.2@example.org>\r\n")) << head.toStdString();
}

// Only the display name is encoded, or quoted where it holds more than words; the address
// stays as typed, so that servers find a valid From and To.
TEST(EmailMessageHeaders, ANameIsWrittenAsAPhraseBeforeTheAddress) {
    struct Case {
        const char* name;
        const char* header;
    };
    // Traced: an empty name gives the bare address, and a single ASCII word is written plain.
    // Non-ASCII becomes an encoded word. ASCII with a '.' is quoted, with quotes and backslashes
    // escaped. A name that is itself an encoded word is quoted, so readers do not decode it. A
    // line break becomes a space.
    for (const Case& c : {Case{"", "dozor@example.cz"},
                          Case{"Dozor", "Dozor <dozor@example.cz>"},
                          Case{"Stanice Třebíč", "=?UTF-8?B?U3RhbmljZSBUxZllYsOtxI0=?= <dozor@example.cz>"},
                          Case{"Novák, Jan", "=?UTF-8?B?Tm92w6FrLCBKYW4=?= <dozor@example.cz>"},
                          Case{"Ing. Jan Dvorak", "\"Ing. Jan Dvorak\" <dozor@example.cz>"},
                          Case{"Say \"hi\" \\o/", "\"Say \\\"hi\\\" \\\\o/\" <dozor@example.cz>"},
                          Case{"=?UTF-8?B?QQ==?=", "\"=?UTF-8?B?QQ==?=\" <dozor@example.cz>"},
                          Case{"Dozor\r\nBcc: x@y.cz", "\"Dozor Bcc: x@y.cz\" <dozor@example.cz>"}})
        EXPECT_EQ(MailboxHeader(Mailbox{QString::fromUtf8(c.name), "dozor@example.cz"}), QByteArray(c.header))
            << c.name;
    // A long name goes as several encoded words, each of whole words where it can be.
    const QString longName = QStringLiteral("Měřicí stanice Jaderná elektrárna Dukovany – vstupní brána číslo 3");
    const QByteArray folded = MailboxHeader(Mailbox{longName, "dozor@example.cz"});
    ASSERT_TRUE(folded.endsWith(" <dozor@example.cz>"));
    const QList<QByteArray> words = folded.chopped(19).split('\n');
    ASSERT_GT(words.size(), 1);
    QByteArray decoded;
    for (QByteArray word : words) {
        word = word.trimmed();
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
        EXPECT_LE(word.size(), 75);
        // mid(10, size - 12) drops the 10-character "=?UTF-8?B?" prefix and the 2-character "?="
        // suffix.
        const QByteArray text = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        // Every word but the last must end in a space, so the name was split between words; the
        // decoded byte count so far shows whether more words follow.
        if (decoded.size() + text.size() < longName.toUtf8().size())  // not the last
            EXPECT_TRUE(text.endsWith(' ')) << text.toStdString();
        decoded += text;
    }
    EXPECT_EQ(QString::fromUtf8(decoded), longName);
    // Message-IDs: the time, a random part and the sender's domain; never the same twice.
    const QDateTime at(QDate(2026, 12, 12), QTime(10, 0, 5));
    static const QRegularExpression form(QStringLiteral("^<[0-9a-z]+\\.[0-9a-z]+@example\\.cz>$"));
    QSet<QByteArray> ids;
    // Time and domain stay fixed, so 100 distinct ids can only come from the random part.
    for (int k = 0; k < 100; ++k) {
        const QByteArray id = NewMessageId(at, "stanice@example.cz");
        EXPECT_TRUE(form.match(QString::fromLatin1(id)).hasMatch()) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100);
}

// A Czech station's sender and a recipient written with their names: the mail parser reads
// each name and address back, the envelope has the addresses alone.
TEST(EmailMessageHeaders, NonAsciiNameAndSubjectArriveIntact) {
    // After a real send, the server's parser reads each name and address back with no header
    // defects. It gets the subject as typed from an encoded raw subject, and the body unchanged.
    // With no entry rejected, no "Adresa vynechána" line appears.
    MailTestServer server;
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    TempStation ts;
    Station& st = *ts.station;
    FillForm(st.mail.c, server.SmtpPort());
    st.mail.c.txtMailFrom = QStringLiteral("Stanice Třebíč <stanice@example.cz>");
    st.mail.c.txtSendTo = QStringLiteral("Dozor <dozor@example.cz>\r\n\"Novák, Jan\" <jan@example.cz>");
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
    EXPECT_EQ(m["from_addresses"].toArray().toVariantList(),
              (QVariantList{QVariantList{QStringLiteral("Stanice Třebíč"), "stanice@example.cz"}}));
    EXPECT_EQ(m["to_addresses"].toArray().toVariantList(),
              (QVariantList{QVariantList{"Dozor", "dozor@example.cz"},
                            QVariantList{QStringLiteral("Novák, Jan"), "jan@example.cz"}}));
    EXPECT_EQ(m["header_defects"].toArray().toVariantList(), QVariantList{});
    EXPECT_EQ(m["mail_from"].toString(), "stanice@example.cz");
    EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(), (QVariantList{"dozor@example.cz", "jan@example.cz"}));
    static const QRegularExpression messageId(QStringLiteral("^<[^<>@\\s]+@example\\.cz>$"));
    EXPECT_TRUE(messageId.match(m["message_id"].toString()).hasMatch()) << m["message_id"].toString().toStdString();
    EXPECT_EQ(st.mail.Status().indexOf(QStringLiteral("Adresa vynechána")), -1) << st.mail.Status().toStdString();
}

// Sends handed over while another is on its way: the "Stav" box and panel 1 show one send
// at a time, from its start to its end, whenever the next one is handed over.
TEST(SendsInFlight, EachSendsLinesStayTogether) {
    // There are two moments to hand over the second send: the first time the box becomes
    // non-empty, or when panel 1 shows ClosedText.
    enum class HandOver { AtTheFirstStatusLine, WhenTheFirstCloses };
    for (HandOver moment : {HandOver::AtTheFirstStatusLine, HandOver::WhenTheFirstCloses}) {
        SCOPED_TRACE(moment == HandOver::AtTheFirstStatusLine ? "first status line" : "first closes");
        MailTestServer server;
        ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
        TempStation ts;
        Station& st = *ts.station;
        FillForm(st.mail.c, server.SmtpPort());
        // The second send's lines begin with the entry it leaves out.
        st.mail.c.txtSendTo2 = QStringLiteral("adresat2@example.org; bez-zavinace");
        std::optional<SendReport> first, second;
        QStringList stav, panel1;
        // handedOver lets the second send start once, although both signals keep firing after
        // that.
        bool handedOver = false;
        auto handOverSecond = [&] {
            if (handedOver) return;
            handedOver = true;
            // SecondRecipient -1 is set only for the second send. Its recipients therefore come
            // from txtSendTo2, whose "bez-zavinace" entry is rejected and opens its status lines,
            // which tells the two sends apart in the box.
            st.mail.SecondRecipient = -1;
            Poslat_Email(st, [&second](const SendReport& r) { second = r; });
        };
        QObject::connect(&st.mail, &MailForm::statusChanged, [&] {
            stav << st.mail.Status();
            if (moment == HandOver::AtTheFirstStatusLine && !st.mail.Status().isEmpty()) handOverSecond();
        });
        QObject::connect(&st.status, &StatusModel::panelChanged, [&](int panel) {
            if (panel != 1) return;
            const QString text = st.status.PanelText(1);
            // Only changes of panel 1 are recorded, so repeated signals with the same text count
            // once.
            if (panel1.isEmpty() || panel1.last() != text) panel1 << text;
            if (moment == HandOver::WhenTheFirstCloses && text == QString::fromUtf8(ClosedText)) handOverSecond();
        });
        Poslat_Email(st, [&first](const SendReport& r) { first = r; });
        RunEventsPatiently([&] { return first && second; });
        ASSERT_TRUE(first && second) << stav.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(first->delivered && second->delivered);
        ASSERT_TRUE(second->statusLines.value(0).startsWith(QStringLiteral("Adresa vynechána")));

        // Every state of the box is the beginning of one send's lines: the first's, then the
        // second's, each growing a line at a time.
        auto lines = [](const QString& box) { return box.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
        int send = 1;
        qsizetype shown = 0;
        // An empty box resets the count. The first line that is not the first send's marks the
        // switch to the second send. Every state must be the start of that send's lines and
        // exactly one line longer than the state before.
        for (const QString& state : stav) {
            const QStringList now = lines(state);
            if (now.isEmpty()) {
                shown = 0;
                continue;
            }
            if (send == 1 && now.first() != first->statusLines.first()) send = 2;
            const QStringList& all = send == 1 ? first->statusLines : second->statusLines;
            EXPECT_EQ(now, all.mid(0, now.size())) << "send " << send << ": " << state.toStdString();
            EXPECT_EQ(now.size(), shown + 1) << state.toStdString();
            shown = now.size();
        }
        EXPECT_EQ(st.mail.Status(), second->statusLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const QString connecting = QString::fromUtf8(ConnectingText), closed = QString::fromUtf8(ClosedText),
                      sent = QString::fromUtf8(SentText);
        // Panel 1 goes through connecting, closed and sent for the first send before the second's
        // connecting appears, so the two sends never interleave there.
        EXPECT_EQ(panel1, (QStringList{connecting, closed, sent, connecting, closed, sent}));
    }
}

}  // namespace
