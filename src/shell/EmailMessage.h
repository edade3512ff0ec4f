#pragma once
#include "shell/MailAddresses.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// An e-mail as it goes to the server: Date, From, To, Subject, Message-ID, a MIME text part
// in UTF-8 sent as base64, CR LF line ends. No CR or LF of a value reaches a header line.
struct EmailMessage {
    QDateTime date;
    Mailbox from;
    QList<Mailbox> to;
    QByteArray messageId;  // "<...@...>"
    QString subject;
    QString body;
    QByteArray Compose() const;
};

// A header value: line breaks become blanks; a value that is not plain ASCII becomes
// RFC 2047 encoded words ("=?UTF-8?B?...?="), folded so that no line grows too long.
QByteArray HeaderValue(const QString& value);
// A mailbox as a header writes it: the address as typed, after its display name when it
// has one. A name of plain words stays as it is, other ASCII goes quoted, anything else as
// encoded words, so that the address itself is never encoded.
QByteArray MailboxHeader(const Mailbox& mailbox);
// A new, unique "<time.random@domain>" for a message from that sender address.
QByteArray NewMessageId(const QDateTime& at, const QByteArray& senderAddress);
// "Sat, 12 Dec 2026 22:15:00 +0100"
QByteArray MailDate(const QDateTime& t);
