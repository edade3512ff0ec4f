/*
 * SmtpMailer owns a thread with one SmtpWorker moved into it. Send posts each job to the worker,
 * which runs SendSmtpJob and turns its callbacks into the mailer's signals, tagged with the job's
 * id.
 */
#include "shell/SmtpMailer.h"

// Lives in the mailer's thread and sends there; the events are the mailer's signals, which
// reach the owner's thread queued.
class SmtpWorker : public QObject {
public:
    SmtpWorker(SmtpMailer& mailer, MailerOptions options, const std::atomic<bool>& abort)
        : mailer_(mailer), options_(std::move(options)), abort_(abort) {}

    void Send(const SmtpJob& job) {
        const quint64 id = job.id;
        SmtpEvents events;
        events.connected = [this, id] { emit mailer_.connected(id); };
        events.status = [this, id](const QString& text) { emit mailer_.statusChanged(id, text); };
        events.error = [this, id](const SmtpFailure& failure) {
            emit mailer_.errorOccurred(id, failure.number, failure.text, failure.detail);
        };
        events.closed = [this, id] { emit mailer_.closed(id); };
        emit mailer_.started(id);
        const auto failure = SendSmtpJob(job, options_, events, abort_);
        emit mailer_.finished(id, !failure, failure ? failure->text : QString());
    }

private:
    SmtpMailer& mailer_;
    MailerOptions options_;
    const std::atomic<bool>& abort_;
};

SmtpMailer::SmtpMailer(MailerOptions options) {
    // The worker has no parent, which lets it move to the thread. It is deleted there once the
    // thread finishes.
    worker_ = new SmtpWorker(*this, std::move(options), abort_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("smtp"));
    thread_.start();
}

SmtpMailer::~SmtpMailer() {
    // Set before quit, so a transfer under way stops at its next progress check; wait then blocks
    // until the thread has ended.
    abort_ = true;
    thread_.quit();
    thread_.wait();
}

void SmtpMailer::Send(SmtpJob job) {
    // This is a queued call into the worker's thread. That thread runs one call at a time, so jobs
    // go out one by one in the order they were posted.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, job = std::move(job)] { worker->Send(job); }, Qt::QueuedConnection);
}
