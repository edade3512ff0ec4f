/*
 * Holds the e-mail window's state: the controls, the "Stav" text and a mailer that is created on
 * first use. Every change to the controls or the status is announced by its signal, so the window
 * renders it again.
 */
#include "shell/MailForm.h"
#include "shell/SmtpMailer.h"

const QStringList& MailForm::AuthenticationTypes() {
    static const QStringList types = {QStringLiteral("None"), QStringLiteral("POP3"),
                                      QStringLiteral("AUTH LOGIN"), QStringLiteral("AUTH PLAIN")};
    return types;
}

MailForm::MailForm() = default;
MailForm::~MailForm() = default;

void MailForm::SetAuthenticationType(int index) {
    // An index outside the four list items is ignored, and nothing is signalled.
    if (index < 0 || index >= AuthenticationTypes().size()) return;
    c.ddlAuthenticationType = index;
    if (index == 0) {
        c.txtUsername.clear();
        c.txtPassword.clear();
    }
    if (index != 1) c.txtPOPServer.clear();
    emit controlsChanged();
}

void MailForm::ClearStatus() {
    status_.clear();
    emit statusChanged();
}

void MailForm::AppendStatus(const QString& line) {
    status_ += line + QStringLiteral("\r\n");
    emit statusChanged();
}

void MailForm::Unload() {
    loaded_ = false;
    // SecondRecipient, pending and the mailer are not part of c, so they survive this reset.
    c = MailControls{};
    emit controlsChanged();
    ClearStatus();
}

SmtpMailer& MailForm::Mailer() {
    if (!mailer_) mailer_ = std::make_unique<SmtpMailer>(mailerOptions);
    return *mailer_;
}
