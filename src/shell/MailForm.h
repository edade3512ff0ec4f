#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class SmtpMailer;

// The controls of the e-mail window "Nastavení odesílání E-mail", which are at once the
// station's e-mail settings. Logic reads and writes them here; the window only renders them
// and writes the operator's edits back.
struct MailControls {
    QString txtServer;          // "Server SMTP :"
    QString Text1;              // "Server Port :" (passed only when not empty)
    int ddlAuthenticationType = 0;  // 0 "None", 1 "POP3", 2 "AUTH LOGIN", 3 "AUTH PLAIN"
    QString txtUsername;
    QString txtPassword;        // never shown unmasked, never logged
    QString txtPOPServer;
    bool chkSSL = false;        // "SSL/TLS"
    QString txtMailFrom;        // "Od"
    QString txtSendTo;          // "Adresát 1" (several lines)
    QString txtSendTo2;         // "Adresát 2"
    QString txtMessageSubject;  // "Předmět"
    QString txtMessageText;     // "Text"
    bool Check1 = false;        // "Log aktivity": alarm e-mails go into E_mail.log too
};

// Where the SMTP mailer finds what it must trust and how long it may wait.
struct MailerOptions {
    QString caFile;          // certificate authorities for TLS; empty: the system's
    int smtpsPort = 465;     // this port speaks TLS from the first byte; others use STARTTLS
    int pop3sPort = 995;     // the same for POP3; others use STLS
    int defaultPort = 25;    // when the window passes no port
    int timeoutMs = 60000;   // a send that has not ended by then fails
};

// One e-mail handed over to the mailer, as its sender remembers it until the send ends.
struct SendReport {
    bool delivered = false;
    QString description;     // of the failure in the station's words, empty when delivered
    QStringList statusLines; // the send's status and error lines, without line ends
    // What E_mail.log keeps: the status lines, each error line followed by the library's own
    // words about it, which name what an administrator needs and the operator's screen does not.
    QStringList logLines;
};

class MailForm : public QObject {
    Q_OBJECT
public:
    enum class WindowState { Normal, Minimised };
    static const QStringList& AuthenticationTypes();  // the list's four items

    MailForm();
    ~MailForm() override;

    MailControls c;
    // 0: the message goes to "Adresát 1", -1: to "Adresát 2"; any other value: to nobody.
    int SecondRecipient = 0;

    // Sets the list index and applies its rule: "None" empties and disables the user name,
    // the password and the POP3 server; "POP3" enables all three; the AUTH types enable the
    // user name and password and empty and disable the POP3 server.
    void SetAuthenticationType(int index);
    bool CredentialsEnabled() const { return c.ddlAuthenticationType != 0; }
    bool PopServerEnabled() const { return c.ddlAuthenticationType == 1; }

    // The "Stav" box: one line per event of a send.
    const QString& Status() const { return status_; }
    void ClearStatus();
    void AppendStatus(const QString& line);  // the line and CR LF

    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    // The window is gone with its controls: what was typed and not saved goes too, so the
    // next load starts empty and takes what EMAIL.INI holds. SecondRecipient is the
    // station's, and stays.
    void Unload();
    // Asks whoever shows the window to show it in that state.
    void RequestShow(WindowState state) { emit showRequested(state); }
    // Logic changed controls: the window renders them again.
    void NotifyChanged() { emit controlsChanged(); }

    MailerOptions mailerOptions;
    // The mailer, started on first use; it keeps sending what was handed over when the
    // window is closed.
    SmtpMailer& Mailer();
    bool HasMailer() const { return mailer_ != nullptr; }

    // Sends handed over and not yet ended, by their number.
    struct Pending {
        std::function<void(const SendReport&)> onEnded;
        SendReport report;
        QString password;  // to scrub from every status line
        QString userName;
    };
    std::map<quint64, Pending> pending;
    quint64 lastSendId = 0;

signals:
    void controlsChanged();
    void statusChanged();
    void showRequested(MailForm::WindowState state);

private:
    QString status_;
    bool loaded_ = false;
    std::unique_ptr<SmtpMailer> mailer_;
};
