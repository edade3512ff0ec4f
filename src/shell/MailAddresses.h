#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One address as mail programs write it: "local@domain", or a display name before it in
// "<...>" ("Dozor <dozor@example.cz>", "\"Novák, Jan\" <jan@example.cz>").
struct Mailbox {
    QString name;        // without the quotes it may have been typed in; may be empty
    QByteArray address;  // a plain address: the envelope's, and the header's inside "<...>"
};

// nullopt unless the text is one mailbox: the address must be plain (local@domain, nothing
// else), the name holds no "<", ">" or line break, and nothing follows the ">". So nothing
// typed into a box can add a header or an SMTP command.
std::optional<Mailbox> ParseMailbox(const QString& text);

// The recipients of one recipient box: every line, and every part of a line between "," or
// ";", is one mailbox.
struct MailRecipients {
    QList<Mailbox> mailboxes;
    QStringList rejected;  // entries that are no mailbox, as typed (one line each)
    QList<QByteArray> Addresses() const;
};

MailRecipients ParseRecipients(const QString& box);
bool IsPlainAddress(const QString& text);
