#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// An e-mail as it goes to the server: Date, From, To, Subject, a MIME text part in UTF-8
// sent as base64, CR LF line ends. No CR or LF of a value reaches a header line.
struct EmailMessage {
    QDateTime date;
    QString from;
    QList<QByteArray> to;
    QString subject;
    QString body;
    QByteArray Compose() const;
};

// A header value: line breaks become blanks; a value that is not plain ASCII becomes
// RFC 2047 encoded words ("=?UTF-8?B?...?="), folded so that no line grows too long.
QByteArray HeaderValue(const QString& value);
// "Sat, 12 Dec 2026 22:15:00 +0100"
QByteArray MailDate(const QDateTime& t);
