/*
 * Parses what is typed into the e-mail window's recipient boxes into mailboxes. Entries splits a
 * box at line breaks and at separators that are outside quotes. ParseMailbox accepts either a
 * plain address or a name followed by an address in angle brackets, and Unquoted strips the
 * quoting from such a name. ParseRecipients ties these together and keeps the entries it cannot
 * parse apart from the good ones.
 */
#include "shell/MailAddresses.h"
#include <QRegularExpression>

namespace {

// A name typed as a quoted string loses its quotes and escapes.
QString Unquoted(const QString& name) {
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString out;
    const QString inner = name.mid(1, name.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A backslash keeps the character after it, even a quote, so the inner text a\"b gives
        // a"b. A backslash that is the last character is kept as it is.
        if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

// The entries of a box: a line break ends one, and so does "," or ";" outside quotes.
QStringList Entries(const QString& box) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < box.size(); ++i) {
        const QChar ch = box[i];
        if (ch == u'\r' || ch == u'\n' || (!quoted && (ch == u',' || ch == u';'))) {
            out << current;
            current.clear();
            // A line break also resets the quote state, so an unclosed quote cannot swallow the
            // lines after it.
            quoted = false;
            continue;
        }
        if (quoted && ch == u'\\' && i + 1 < box.size() && box[i + 1] != u'\r' && box[i + 1] != u'\n') {
            current += ch;  // an escaped character never ends the quotes
            current += box[++i];
            continue;
        }
        if (ch == u'"') quoted = !quoted;
        current += ch;
    }
    out << current;
    return out;
}

}  // namespace

bool IsPlainAddress(const QString& text) {
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return plain.match(text).hasMatch();
}

std::optional<Mailbox> ParseMailbox(const QString& text) {
    const QString t = text.trimmed();
    if (IsPlainAddress(t)) return Mailbox{QString(), t.toLatin1()};
    // The first "<" starts the address. A second "<" would land inside the address and fail
    // IsPlainAddress.
    const qsizetype open = t.indexOf(QLatin1Char('<'));
    if (open < 0 || !t.endsWith(QLatin1Char('>'))) return std::nullopt;
    const QString address = t.mid(open + 1, t.size() - open - 2).trimmed();
    const QString name = t.left(open).trimmed();
    static const QRegularExpression forbidden(QStringLiteral("[<>\\r\\n]"));
    if (!IsPlainAddress(address) || name.contains(forbidden)) return std::nullopt;
    return Mailbox{Unquoted(name), address.toLatin1()};
}

QList<QByteArray> MailRecipients::Addresses() const {
    QList<QByteArray> out;
    for (const Mailbox& m : mailboxes) out << m.address;
    return out;
}

MailRecipients ParseRecipients(const QString& box) {
    MailRecipients out;
    for (const QString& part : Entries(box)) {
        const QString entry = part.trimmed();
        // Empty entries, such as those left by a trailing comma or a blank line, are dropped
        // rather than rejected.
        if (entry.isEmpty()) continue;
        if (auto mailbox = ParseMailbox(entry)) out.mailboxes << *mailbox;
        else out.rejected << entry.simplified();
    }
    return out;
}
