#include "shell/MailAddresses.h"
#include <QRegularExpression>

bool IsPlainAddress(const QString& text) {
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return plain.match(text).hasMatch();
}

MailRecipients ParseRecipients(const QString& box) {
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,;]"));
    MailRecipients out;
    for (const QString& part : box.split(separators)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty()) continue;
        if (IsPlainAddress(entry)) out.addresses << entry.toLatin1();
        else out.rejected << entry.simplified();
    }
    return out;
}

QByteArray EnvelopeSender(const QString& from) {
    QString address = from.trimmed();
    const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = address.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) address = address.mid(open + 1, close - open - 1).trimmed();
    return IsPlainAddress(address) ? address.toLatin1() : QByteArray();
}
