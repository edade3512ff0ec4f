#pragma once
#include "shell/MailForm.h"
#include "shell/SmtpTransfer.h"
#include <QObject>
#include <QThread>
#include <atomic>

class SmtpWorker;

// Sends e-mails in a thread of its own, one at a time in the order they were handed over,
// so that a server that is down or stalls never holds up measuring. The signals are emitted
// from the mailer's thread: connect to them queued, and they arrive in the owner's thread.
class SmtpMailer : public QObject {
    Q_OBJECT
public:
    explicit SmtpMailer(MailerOptions options);
    ~SmtpMailer() override;  // ends a running send at once

    // Hands the job over and returns at once; job.id names it in the signals.
    void Send(SmtpJob job);

signals:
    void started(quint64 id);  // the mailer begins this send: the one before it has finished
    void connected(quint64 id);
    void statusChanged(quint64 id, const QString& text);
    // text: the station's own words; detail: the library's, for the e-mail log only.
    void errorOccurred(quint64 id, int number, const QString& text, const QString& detail);
    void closed(quint64 id);
    void finished(quint64 id, bool delivered, const QString& description);  // the station's words

private:
    QThread thread_;
    SmtpWorker* worker_ = nullptr;
    std::atomic<bool> abort_{false};
};
