/*
 * Builds the bytes of a plain-text e-mail. Header values are flattened to one line and, when not
 * printable ASCII, become base64 encoded words folded onto continuation lines. Display names stay
 * bare, go quoted or are encoded. The Message-ID is made from the time and a 64-bit system random
 * number, the date has a fixed English form, and the body is base64 cut into 76-character lines.
 * Compose writes the headers in a fixed order and inserts messageId as given.
 */
#include "shell/EmailMessage.h"
#include <QRandomGenerator>
#include <QTimeZone>

namespace {

QString OneLine(const QString& value) {
    QString v = value;
    // CR LF is replaced first so that one break becomes one blank, not two: "a\r\nb" gives "a b".
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

bool IsPrintableAscii(const QString& v) {
    // A tab or any non-ASCII character makes the value go out encoded.
    for (QChar ch : v)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) return false;
    return true;
}

// Pieces of at most maxBytes UTF-8 bytes that never split a character, and break after a
// blank where they can: some readers keep the fold between two encoded words as a blank.
QList<QByteArray> Utf8Pieces(const QString& v, qsizetype maxBytes) {
    QList<QByteArray> pieces;
    QByteArray current;
    qsizetype afterBlank = 0;  // bytes of current up to its last blank
    for (qsizetype i = 0; i < v.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is converted as one character so its four UTF-8 bytes never straddle
        // two pieces.
        if (v[i].isHighSurrogate() && i + 1 < v.size()) n = 2;
        const QByteArray ch = v.mid(i, n).toUtf8();
        i += n - 1;
        if (current.size() + ch.size() > maxBytes) {
            const qsizetype keep =
                afterBlank > 0 && current.size() - afterBlank + ch.size() <= maxBytes ? afterBlank : current.size();
            pieces << current.left(keep);
            current = current.mid(keep);
            afterBlank = 0;
        }
        current += ch;
        if (ch == " ") afterBlank = current.size();
    }
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

// RFC 2047 encoded words of at most 75 characters, one per folded line.
QByteArray EncodedWords(const QString& v) {
    QByteArray out;
    // 45 bytes encode to 60 base64 characters; with "=?UTF-8?B?" and "?=" each word is 72
    // characters, within 75.
    for (const QByteArray& piece : Utf8Pieces(v, 45)) {
        // CR LF followed by a blank folds the next word onto a continuation line of the same
        // header.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + piece.toBase64() + "?=";
    }
    return out;
}

// Letters, digits and the other characters a word of a name may hold without quotes.
bool IsAtomText(QChar ch) {
    static const QByteArray specials = "!#$%&'*+-/=?^_`{|}~";
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
           (ch.unicode() < 0x80 && specials.contains(char(ch.unicode())));
}

QByteArray Phrase(const QString& name) {
    if (!IsPrintableAscii(name)) return EncodedWords(name);
    bool words = true;
    // Only blanks and atom characters may stand bare; a dot, comma, "@" or similar forces quotes.
    for (QChar ch : name) words = words && (ch == u' ' || IsAtomText(ch));
    // A word that looks like an encoded word would be decoded by the reader: quote it.
    if (words && !name.contains(QStringLiteral("=?"))) return name.toLatin1();
    QByteArray quoted = "\"";
    for (QChar ch : name) {
        if (ch == u'"' || ch == u'\\') quoted += '\\';
        quoted += char(ch.unicode());
    }
    return quoted + '"';
}

}  // namespace

QByteArray HeaderValue(const QString& value) {
    const QString v = OneLine(value);
    if (IsPrintableAscii(v)) return v.toLatin1();
    return EncodedWords(v);
}

QByteArray MailboxHeader(const Mailbox& mailbox) {
    // simplified() collapses runs of whitespace, so a name of only blanks gives the bare address.
    const QString name = OneLine(mailbox.name).simplified();
    if (name.isEmpty()) return mailbox.address;
    return Phrase(name) + " <" + mailbox.address + ">";
}

QByteArray NewMessageId(const QDateTime& at, const QByteArray& senderAddress) {
    const qsizetype atSign = senderAddress.lastIndexOf('@');
    // The domain is whatever follows the last "@"; an address without one gives "localhost".
    const QByteArray domain = atSign >= 0 ? senderAddress.mid(atSign + 1) : QByteArray("localhost");
    const quint64 random = QRandomGenerator::system()->generate64();
    return "<" + QByteArray::number(at.toMSecsSinceEpoch(), 36) + "." +
           QByteArray::number(random, 36) + "@" + domain + ">";
}

QByteArray MailDate(const QDateTime& t) {
    // Qt numbers Monday as 1 and Sunday as 7, hence the index minus one; the names stay English
    // whatever the locale.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The offset is in minutes: 3600 s gives 60 and "+0100", and -16200 s gives -270 and "-0430".
    const int offset = t.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(days[t.date().dayOfWeek() - 1]))
        .arg(t.date().day())
        .arg(QLatin1String(months[t.date().month() - 1]))
        .arg(t.date().year())
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray EmailMessage::Compose() const {
    QByteArray out;
    out += "Date: " + MailDate(date) + "\r\n";
    out += "From: " + MailboxHeader(from) + "\r\n";
    QList<QByteArray> recipients;
    for (const Mailbox& m : to) recipients << MailboxHeader(m);
    // An empty recipient list still writes a "To: " line with nothing after it.
    out += "To: " + recipients.join(", ") + "\r\n";
    out += "Subject: " + HeaderValue(subject) + "\r\n";
    out += "Message-ID: " + messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    const QByteArray encoded = body.toUtf8().toBase64();
    // An empty body leaves nothing after the blank line that ends the headers.
    for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + "\r\n";
    return out;
}
