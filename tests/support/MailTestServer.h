#pragma once
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The tests' mail server (smtp_server.py under /usr/bin/python3) on 127.0.0.1, a free port.
// It keeps every message as received, and every POP3 login, in the order they came. It is
// waited for until it says it accepts connections, however long a busy machine takes to start
// it; Ready() is false only when it ended, or rested, first.
class MailTestServer {
public:
    struct Options {
        QString mode = QStringLiteral("plain");  // plain, starttls, smtps, stall
        QString auth;                            // "user:password": AUTH LOGIN and PLAIN
        bool authOptional = false;               // AUTH offered but not required
        QString refuse;                          // an SMTP code every RCPT gets
        QString pop3;                            // "user:password" of a POP3 responder
        QString pop3Tls = QStringLiteral("none");  // none, stls (required), implicit
        QString certFile, keyFile;               // for starttls, smtps and POP3 over TLS
    };
    explicit MailTestServer(const Options& options);
    MailTestServer() : MailTestServer(Options{}) {}
    ~MailTestServer();

    bool Ready() const { return smtpPort_ > 0; }
    int SmtpPort() const { return smtpPort_; }
    int Pop3Port() const { return pop3Port_; }
    QString Output() const { return output_; }

    QList<QJsonObject> Events() const;    // messages and POP3 logins (with "tls")
    QList<QJsonObject> Messages() const;  // the messages only
    // Waits (running the caller's events) until that many messages have arrived; false once
    // the test's processes rested the limit first (PatientWait).
    bool WaitForMessages(int count, int restLimitMs = 20000) const;

private:
    static constexpr int EndRestLimitMs = 5000;
    QTemporaryDir dir_;
    QProcess process_;
    QString output_;
    int smtpPort_ = 0;
    int pop3Port_ = 0;
};

// A certificate authority and a certificate for 127.0.0.1 signed by it, made with openssl,
// and a second authority that signed nothing (a client trusting only it rejects the server).
struct TestCertificates {
    TestCertificates();
    bool ok = false;
    QString error;
    QString caFile, certFile, keyFile, otherCaFile;

private:
    QTemporaryDir dir_;
};

// A loopback port where nothing listens.
int ClosedLoopbackPort();
