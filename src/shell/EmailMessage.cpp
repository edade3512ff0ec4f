#include "shell/EmailMessage.h"
#include <QTimeZone>

namespace {

QString OneLine(const QString& value) {
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

bool IsPrintableAscii(const QString& v) {
    for (QChar ch : v)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) return false;
    return true;
}

// Pieces of at most maxBytes UTF-8 bytes that never split a character.
QList<QByteArray> Utf8Pieces(const QString& v, qsizetype maxBytes) {
    QList<QByteArray> pieces;
    QByteArray current;
    for (qsizetype i = 0; i < v.size(); ++i) {
        qsizetype n = 1;
        if (v[i].isHighSurrogate() && i + 1 < v.size()) n = 2;
        const QByteArray ch = v.mid(i, n).toUtf8();
        i += n - 1;
        if (current.size() + ch.size() > maxBytes) {
            pieces << current;
            current.clear();
        }
        current += ch;
    }
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

}  // namespace

QByteArray HeaderValue(const QString& value) {
    const QString v = OneLine(value);
    if (IsPrintableAscii(v)) return v.toLatin1();
    QByteArray out;
    for (const QByteArray& piece : Utf8Pieces(v, 45)) {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + piece.toBase64() + "?=";
    }
    return out;
}

QByteArray MailDate(const QDateTime& t) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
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
    out += "From: " + HeaderValue(from.trimmed()) + "\r\n";
    out += "To: " + to.join(", ") + "\r\n";
    out += "Subject: " + HeaderValue(subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    const QByteArray encoded = body.toUtf8().toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + "\r\n";
    return out;
}
