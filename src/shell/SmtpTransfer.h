#pragma once
#include "shell/MailForm.h"
#include "shell/SmtpFailure.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// One e-mail as the mailer sends it: the server settings of the e-mail window and the
// message already composed.
struct SmtpJob {
    quint64 id = 0;
    QString server;
    std::optional<qint32> port;  // none: the protocol's own port
    QString portText;            // as typed, for the error when it is no port
    int authenticationType = 0;  // 0 none, 1 POP3 before SMTP, 2 AUTH LOGIN, 3 AUTH PLAIN
    QString userName;
    QString password;
    QString popServer;           // "host" or "host:port"
    bool ssl = false;
    QByteArray envelopeFrom;     // a plain address
    QList<QByteArray> recipients;
    QByteArray message;          // headers and body, CR LF
};

// What a send reports while it runs.
struct SmtpEvents {
    std::function<void()> connected;
    std::function<void(const QString&)> status;          // one line of the dialogue
    std::function<void(const SmtpFailure&)> error;
    std::function<void()> closed;
};

// Own error numbers, beside libcurl's.
namespace smtperror {
constexpr int NoRecipient = 1001;
constexpr int BadServer = 1002;
constexpr int BadPort = 1003;
constexpr int BadSender = 1004;
constexpr int Pop3Login = 1005;
}  // namespace smtperror

// Sends one e-mail with libcurl and blocks until it has ended. The password and the AUTH
// exchange never reach the events. Returns the failure, or nullopt when the server accepted
// the message. abort ends a send early.
std::optional<SmtpFailure> SendSmtpJob(const SmtpJob& job, const MailerOptions& options,
                                       const SmtpEvents& events, const std::atomic<bool>& abort);
