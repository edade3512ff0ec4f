/*
 * Connects the e-mail window to the SMTP mailer. Poslat_Email builds an SmtpJob and the composed
 * message from the window's controls, records a Pending entry under a fresh id, and hands the job
 * over. The mailer's signals are queued back to the window, and each handler looks up the Pending
 * entry by id. Handlers scrub the password out of the text, then update the "Stav" box, status
 * panel 1 and the report's lines. finished removes the entry and passes its report to onEnded. The
 * connections are made only when the window creates its mailer.
 */
#include "shell/EmailSending.h"
#include "common/Numbers.h"
#include "cycle/EmailLogFile.h"
#include "shell/EmailMessage.h"
#include "shell/EmailSettingsFile.h"
#include "shell/MailAddresses.h"
#include "shell/SmtpMailer.h"
#include "shell/Station.h"

namespace {

void ShowPanel1(Station& station, const char* text) {
    station.status.SetPanelText(1, QString::fromUtf8(text));
}

void ShowSmtpError(Station& station, const QString& description) {
    station.status.SetPanelText(1, QString::fromUtf8(SmtpErrorPrefix) + description);
}

// No form of the password may stand in a status line, whatever the server echoes.
QString Scrubbed(QString line, const MailForm::Pending& p) {
    // With no password there is nothing to hide, and replacing an empty text would mark every gap.
    if (p.password.isEmpty()) return line;
    const QByteArray pw = p.password.toUtf8();
    const QByteArray user = p.userName.toUtf8();
    // The password as typed, in base64, and the two base64 SASL PLAIN forms: one with an empty
    // authorization identity, one with the user name as that identity.
    const QByteArray forms[] = {
        pw,
        pw.toBase64(),
        ('\0' + user + '\0' + pw).toBase64(),
        (user + '\0' + user + '\0' + pw).toBase64(),
    };
    for (const QByteArray& f : forms) line.replace(QString::fromUtf8(f), QStringLiteral("***"));
    return line;
}

MailForm::Pending* PendingSend(Station& station, quint64 id) {
    auto it = station.mail.pending.find(id);
    return it == station.mail.pending.end() ? nullptr : &it->second;
}

void AddStatusLine(Station& station, quint64 id, const QString& text) {
    MailForm::Pending* p = PendingSend(station, id);
    // Events for an id that has already finished, or was never recorded, are dropped.
    if (!p) return;
    const QString line = Scrubbed(text, *p);
    p->report.statusLines << line;
    p->report.logLines << line;
    station.mail.AppendStatus(line);
}

// The error line in the station's words on the screen; the library's words go to the log only.
void AddErrorLine(Station& station, quint64 id, int number, const QString& text, const QString& detail) {
    AddStatusLine(station, id, QStringLiteral("Error %1: %2").arg(number).arg(text));
    MailForm::Pending* p = PendingSend(station, id);
    // The detail goes only into the log lines, never onto the screen.
    if (p && !detail.isEmpty()) p->report.logLines << Scrubbed(QStringLiteral("Podrobnosti: ") + detail, *p);
}

// A send shows itself from its start to its end. The mailer sends one at a time, so the
// "Stav" box and panel 1 follow one send, never a mixture of the ones handed over.
void ShowStart(Station& station, quint64 id) {
    MailForm::Pending* p = PendingSend(station, id);
    if (!p) return;
    station.mail.ClearStatus();
    // Replays lines gathered before the start, such as rejected addresses, so the box holds only
    // this send.
    for (const QString& line : p->report.statusLines) station.mail.AppendStatus(line);
    ShowPanel1(station, ConnectingText);
}

// The mailer's events, as the window shows them.
void ConnectMailer(Station& station, SmtpMailer& mailer) {
    QObject::connect(&mailer, &SmtpMailer::started, &station.mail,
                     [&station](quint64 id) { ShowStart(station, id); }, Qt::QueuedConnection);
    QObject::connect(&mailer, &SmtpMailer::connected, &station.mail, [&station](quint64) {
        ShowPanel1(station, ConnectingText);
    }, Qt::QueuedConnection);
    QObject::connect(&mailer, &SmtpMailer::statusChanged, &station.mail,
                     [&station](quint64 id, const QString& text) { AddStatusLine(station, id, text); },
                     Qt::QueuedConnection);
    QObject::connect(&mailer, &SmtpMailer::errorOccurred, &station.mail,
                     [&station](quint64 id, int number, const QString& text, const QString& detail) {
                         AddErrorLine(station, id, number, text, detail);
                     }, Qt::QueuedConnection);
    QObject::connect(&mailer, &SmtpMailer::closed, &station.mail,
                     [&station](quint64) { ShowPanel1(station, ClosedText); }, Qt::QueuedConnection);
    QObject::connect(&mailer, &SmtpMailer::finished, &station.mail,
                     [&station](quint64 id, bool delivered, const QString& description) {
                         auto it = station.mail.pending.find(id);
                         if (it == station.mail.pending.end()) return;
                         MailForm::Pending done = std::move(it->second);
                         // The entry is moved out and erased before onEnded runs, so a callback
                         // that looks into pending no longer finds it.
                         station.mail.pending.erase(it);
                         done.report.delivered = delivered;
                         done.report.description = Scrubbed(description, done);
                         // Only a message the server accepted counts as sent.
                         if (delivered) ShowPanel1(station, SentText);
                         else ShowSmtpError(station, done.report.description);
                         if (done.onEnded) done.onEnded(done.report);
                     }, Qt::QueuedConnection);
}

SmtpMailer& MailerOf(Station& station) {
    // Whether a mailer existed is read before Mailer() is called, so the connections are made once
    // per mailer, not once per send.
    const bool fresh = !station.mail.HasMailer();
    SmtpMailer& mailer = station.mail.Mailer();
    if (fresh) ConnectMailer(station, mailer);
    return mailer;
}

}  // namespace

void LoadMailForm(Station& station) {
    MailForm& form = station.mail;
    if (form.Loaded()) return;
    form.SetLoaded(true);
    // The list starts at its first type; the file's value then replaces it.
    form.SetAuthenticationType(0);
    if (const QString problem = LoadSaveEmailSettings(station, 1); !problem.isEmpty())
        ShowSmtpError(station, problem);
}

void UnloadMailForm(Station& station) { station.mail.Unload(); }

void Poslat_Email(Station& station, std::function<void(const SendReport&)> onEnded) {
    MailForm& form = station.mail;
    const MailControls& c = form.c;

    SmtpJob job;
    // Ids start at 1 and grow with each send, so each Pending entry has its own key.
    job.id = ++form.lastSendId;
    job.server = c.txtServer;
    job.authenticationType = c.ddlAuthenticationType;
    job.userName = c.txtUsername;
    job.password = c.txtPassword;
    job.popServer = c.txtPOPServer;
    job.ssl = c.chkSSL;
    job.portText = c.Text1;
    // The port is set only when the text is a number, e.g. "25 " gives 25; portText keeps the text
    // in every case.
    if (!c.Text1.trimmed().isEmpty() && numbers::IsNumber(c.Text1))
        job.port = numbers::ToInt32(numbers::LeadingNumber(c.Text1.trimmed()));
    // A sender that does not parse gives an empty mailbox and an empty envelope sender.
    const Mailbox sender = ParseMailbox(c.txtMailFrom).value_or(Mailbox{});
    job.envelopeFrom = sender.address;

    MailRecipients recipients;
    // Any SecondRecipient other than 0 or -1 leaves the recipient list empty.
    if (form.SecondRecipient == 0) recipients = ParseRecipients(c.txtSendTo);
    else if (form.SecondRecipient == -1) recipients = ParseRecipients(c.txtSendTo2);
    job.recipients = recipients.Addresses();

    EmailMessage message;
    // The same time goes into the Date header and the Message-ID.
    message.date = station.clock.Now();
    message.from = sender;
    message.to = recipients.mailboxes;
    message.messageId = NewMessageId(message.date, sender.address);
    message.subject = c.txtMessageSubject;
    message.body = c.txtMessageText;
    job.message = message.Compose();

    MailForm::Pending pending;
    pending.onEnded = std::move(onEnded);
    // Kept only to scrub these values from what the server and the library say.
    pending.password = c.txtPassword;
    pending.userName = c.txtUsername;
    // Shown with the send's other lines when it starts.
    for (const QString& entry : recipients.rejected)
        pending.report.statusLines << QStringLiteral("Adresa vynechána (není to platná adresa): ") + entry;
    pending.report.logLines = pending.report.statusLines;
    form.pending[job.id] = std::move(pending);
    // The entry is stored before the job is sent, so even the first event finds it.
    MailerOf(station).Send(std::move(job));
}

void SendTestMail(Station& station) {
    const QString text = station.mail.c.txtMessageText;
    // The text is copied now, so edits made in the window during the send do not change what is
    // logged.
    Poslat_Email(station, [&station, text](const SendReport& report) {
        if (!report.delivered) AppendToEmailLog(station, text, report);
    });
}

void AppendToEmailLog(Station& station, const QString& text, const SendReport& report) {
    QString error;
    if (!AppendEmailLogEntry(station.folder.File(StationFolder::EmailLog), text, report.logLines, &error))
        station.status.ShowWarning(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StationFolder::EmailLog, error), 3);
}
