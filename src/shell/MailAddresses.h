#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The recipients of one recipient box: every line, and every part of a line between "," or
// ";", is one address. Only plain addresses (local@domain, nothing else) are taken, so
// nothing typed into a box can add a header or an SMTP command.
struct MailRecipients {
    QList<QByteArray> addresses;
    QStringList rejected;  // entries that are not plain addresses, as typed (one line each)
};

MailRecipients ParseRecipients(const QString& box);
bool IsPlainAddress(const QString& text);

// The sender's address: the part in "<...>" when there is one, else the whole trimmed text;
// empty when that is not a plain address.
QByteArray EnvelopeSender(const QString& from);
