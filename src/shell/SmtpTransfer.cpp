/*
 * Carries out one e-mail send with libcurl. It checks the job's server, port, sender and
 * recipients, may log in to POP3 first, and then uploads the message over SMTP, passing the
 * session's lines to the events. Both transfers take SetCommonOptions and a Transfer record, which
 * the read, progress and debug callbacks get as their user pointer; the abort flag is polled
 * through the progress callback. Each failure goes to the error event and is returned.
 */
#include "shell/SmtpTransfer.h"
#include <QRegularExpression>
#include <curl/curl.h>
#include <cstring>
#include <memory>

namespace {

// libcurl is set up once per process before any thread uses it.
void InitialiseCurlOnce() {
    // A function-local static runs its initialiser once, even when several threads call this
    // function; the result is not looked at.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// A host name or address that cannot change what the URL says (no user, path or port).
bool IsPlainHost(const QString& host) {
    // Must start and end with a letter or digit, with only dots and hyphens between:
    // "mail.example.org" passes, while "user@host" and "host:25" do not. "[::1]" passes the
    // bracketed pattern.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression v6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    return name.match(host).hasMatch() || v6.match(host).hasMatch();
}

// Commands of the dialogue that carry no secret; every other line the station sends (AUTH,
// its continuation lines, POP3 USER and PASS) stays out of the status.
bool IsShownCommand(const QByteArray& line) {
    static const char* const shown[] = {"EHLO", "HELO", "MAIL FROM", "RCPT TO", "DATA", "QUIT",
                                        "STARTTLS", "RSET", "NOOP", "CAPA", "STLS"};
    // Matched by prefix after upper-casing, so "rcpt to:<a@b>" is shown, while "AUTH PLAIN ..."
    // matches no word and stays hidden.
    const QByteArray upper = line.toUpper();
    for (const char* word : shown)
        if (upper.startsWith(word)) return true;
    return false;
}

// Shared by the callbacks of one transfer. sent counts the body bytes ReadBody has handed over,
// and greeted makes connected fire only on the server's first line.
struct Transfer {
    const SmtpEvents* events = nullptr;
    const std::atomic<bool>* abort = nullptr;
    QByteArray body;
    qsizetype sent = 0;
    bool greeted = false;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t room = size * count;
    const size_t left = size_t(t->body.size() - t->sent);
    // Copies no more than libcurl's buffer holds: a 100-byte body read through 64-byte buffers
    // goes out as 64, then 36, then 0, which ends the upload.
    const size_t n = std::min(room, left);
    std::memcpy(buffer, t->body.constData() + t->sent, n);
    t->sent += qsizetype(n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl abort the transfer, which is how the abort flag stops a send.
    return t->abort->load() ? 1 : 0;
}

// The dialogue, line by line: what the server says, and what the station says where it
// holds no secret.
int Dialogue(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Only protocol lines are shown; the message body and libcurl's informational text are left
    // out.
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const QByteArray chunk(data, qsizetype(size));
    // One chunk may hold several lines; trimming also removes the carriage return before each
    // newline.
    for (QByteArray line : chunk.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (type == CURLINFO_HEADER_IN) {
            if (!t->greeted) {
                t->greeted = true;
                if (t->events->connected) t->events->connected();
            }
            // A challenge of the AUTH exchange is not worth showing.
            if (line.startsWith("334")) line = "334";
            t->events->status(QStringLiteral("< ") + QString::fromUtf8(line));
        } else if (IsShownCommand(line)) {
            t->events->status(QStringLiteral("> ") + QString::fromUtf8(line));
        }
    }
    return 0;
}

void SetCommonOptions(CURL* c, Transfer& t, const MailerOptions& options, char* errorBuffer) {
    // NOSIGNAL keeps libcurl's timeouts from relying on signals, as is needed when it runs outside
    // the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Without this, the progress callback, and with it the abort check, would never be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);  // feeds the dialogue callback, not stderr
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Dialogue);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    // Certificates and names are always checked; only whom to trust can be chosen.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.toLocal8Bit().constData());
    // Only mail protocols are allowed, so no URL built here can reach another scheme.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps,pop3,pop3s");
}

// The library's own words: its text for the code and what it wrote about this transfer.
QString LibraryDetail(CURLcode code, const char* errorBuffer) {
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    // The buffer's text is added only when it says more than the code's generic text.
    if (errorBuffer[0] != '\0' && std::strcmp(errorBuffer, curl_easy_strerror(code)) != 0)
        text += QStringLiteral(" (") + QString::fromUtf8(errorBuffer).trimmed() + QLatin1Char(')');
    return text;
}

// Reports a failure as the error event and returns it.
SmtpFailure Fail(const SmtpEvents& events, SmtpFailure failure) {
    events.error(failure);
    return failure;
}

// A fault the station found in the settings before any transfer.
SmtpFailure Fail(const SmtpEvents& events, int number, const QString& text) {
    return Fail(events, SmtpFailure{number, text, QString()});
}

SmtpFailure Fail(const SmtpEvents& events, CURLcode code, const char* errorBuffer, MailServerKind server) {
    return Fail(events, CurlFailure(int(code), LibraryDetail(code, errorBuffer), server));
}

// Splits "host" or "host:port" of the POP3 box.
bool SplitHostPort(const QString& text, QString& host, int& port) {
    const QString t = text.trimmed();
    // Splits at the last colon. "pop.example.org:995" gives that host and port 995, and a text
    // without a colon gives port 0. A bracketed IPv6 text is never split, and ":110" has its colon
    // at 0, so it stays whole and then fails the host check.
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    host = t;
    port = 0;
    if (colon > 0 && !t.startsWith(QLatin1Char('['))) {
        bool ok = false;
        port = t.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535) return false;
        host = t.left(colon);
    }
    return IsPlainHost(host);
}

// The POP3 login a server asks for before it takes mail from a station without AUTH.
std::optional<SmtpFailure> Pop3Login(const SmtpJob& job, const MailerOptions& options,
                                     const SmtpEvents& events, const std::atomic<bool>& abort) {
    QString host;
    int port = 0;
    if (!SplitHostPort(job.popServer, host, port))
        return Fail(events, smtperror::Pop3Login,
                    QStringLiteral("Neplatný server POP3: ") + job.popServer.simplified());
    // Implicit TLS is used only when SSL is on and the port is the POP3S one. Otherwise SSL is
    // demanded on the plain connection, and the login fails where the server cannot provide it.
    const bool pop3s = job.ssl && port == options.pop3sPort;
    QString url = (pop3s ? QStringLiteral("pop3s://") : QStringLiteral("pop3://")) + host;
    // Port 0 leaves the URL without a port, so the scheme's default is used.
    if (port) url += QLatin1Char(':') + QString::number(port);
    url += QLatin1Char('/');

    CurlHandle c(curl_easy_init());
    // greeted starts true, so the POP3 login never raises connected; the body is empty because
    // nothing is uploaded.
    Transfer t{&events, &abort, {}, 0, true};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SetCommonOptions(c.get(), t, options, errorBuffer);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.toUtf8().constData());
    if (job.ssl && !pop3s) curl_easy_setopt(c.get(), CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, job.userName.toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, job.password.toUtf8().constData());
    // After the login only NOOP is sent, so the user and password are checked and nothing is
    // fetched from the mailbox.
    curl_easy_setopt(c.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(c.get());
    if (code != CURLE_OK) return Fail(events, code, errorBuffer, MailServerKind::Pop3);
    return std::nullopt;
}

}  // namespace

std::optional<SmtpFailure> SendSmtpJob(const SmtpJob& job, const MailerOptions& options,
                                       const SmtpEvents& events, const std::atomic<bool>& abort) {
    InitialiseCurlOnce();
    const QString host = job.server.trimmed();
    if (!IsPlainHost(host))
        return Fail(events, smtperror::BadServer,
                    QStringLiteral("Neplatný server SMTP: \"") + job.server.simplified() + QLatin1Char('"'));
    // An empty port text means the default port; a non-empty text that gave no port in 1–65535 is
    // rejected.
    if (!job.portText.trimmed().isEmpty() && (!job.port || *job.port < 1 || *job.port > 65535))
        return Fail(events, smtperror::BadPort,
                    QStringLiteral("Neplatný port: \"") + job.portText.simplified() + QLatin1Char('"'));
    if (job.envelopeFrom.isEmpty())
        return Fail(events, smtperror::BadSender, QStringLiteral("Neplatná adresa odesílatele"));
    if (job.recipients.isEmpty())
        return Fail(events, smtperror::NoRecipient, QStringLiteral("Není zadán žádný platný adresát"));

    if (job.authenticationType == 1) {
        // A failed POP3 login ends the send with closed raised, and SMTP is never tried.
        if (auto failure = Pop3Login(job, options, events, abort)) {
            if (events.closed) events.closed();
            return failure;
        }
    }

    const int port = job.port.value_or(options.defaultPort);
    const bool smtps = job.ssl && port == options.smtpsPort;
    const QString url = (smtps ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host +
                        QLatin1Char(':') + QString::number(port);

    CurlHandle c(curl_easy_init());
    Transfer t{&events, &abort, job.message, 0, false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SetCommonOptions(c.get(), t, options, errorBuffer);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.toUtf8().constData());
    if (job.ssl && !smtps) curl_easy_setopt(c.get(), CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Credentials are set only for types 2 and 3 with a user name: 2 asks for AUTH LOGIN, 3 for
    // AUTH PLAIN.
    if ((job.authenticationType == 2 || job.authenticationType == 3) && !job.userName.isEmpty()) {
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, job.userName.toUtf8().constData());
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, job.password.toUtf8().constData());
        curl_easy_setopt(c.get(), CURLOPT_LOGIN_OPTIONS,
                         job.authenticationType == 2 ? "AUTH=LOGIN" : "AUTH=PLAIN");
    }
    curl_easy_setopt(c.get(), CURLOPT_MAIL_FROM, ("<" + job.envelopeFrom + ">").constData());
    Slist recipients;
    for (const QByteArray& r : job.recipients)
        recipients.reset(curl_slist_append(recipients.release(), ("<" + r + ">").constData()));
    // libcurl does not copy this list, so recipients must live until the transfer below has ended.
    curl_easy_setopt(c.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &t);
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(job.message.size()));

    const CURLcode code = curl_easy_perform(c.get());
    // The handle is freed before closed is raised, so that event comes after the connection has
    // ended.
    c.reset();
    if (events.closed) events.closed();
    if (code != CURLE_OK) return Fail(events, code, errorBuffer, MailServerKind::Smtp);
    return std::nullopt;
}
