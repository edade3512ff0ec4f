/*
 * Formats and reads the station's date and time texts. Fixed layouts go straight through
 * QDateTime. Station pictures are turned into Qt format strings and written with a Czech locale. A
 * regular expression reads dd.mm.yyyy with an optional time.
 */
#include "common/DateTexts.h"
#include <QLocale>
#include <QRegularExpression>

namespace datetexts {

QString DateTime(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }
QString TimeDate(const QDateTime& t) { return t.toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")); }
QString LogStamp(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yy hh:mm:ss")); }
QString Time(const QDateTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

namespace {
// The picture in Qt's terms: months "M", minutes "m", every character that Qt would read
// as a field of its own (an "a" would be AM/PM) quoted as text.
QString QtPicture(QStringView picture) {
    QString out;
    QString literal;
    const auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        out += u'\'' + literal + u'\'';
        literal.clear();
    };
    for (const QChar c : picture) {
        // Each field letter of the station, in either case, maps to Qt's letter: m to M (month), n
        // to m (minutes), h to H (24-hour); any other character is kept as literal text.
        const char16_t field = c == u'm' || c == u'M' ? u'M'
                               : c == u'n' || c == u'N' ? u'm'
                               : c == u'd' || c == u'D' ? u'd'
                               : c == u'y' || c == u'Y' ? u'y'
                               : c == u'h' || c == u'H' ? u'H'
                               : c == u's' || c == u'S' ? u's'
                               : u'\0';
        if (field) {
            // Literal text gathered so far is closed in quotes before the field, so Qt reads none
            // of it as a field.
            flushLiteral();
            out += QChar(field);
        } else if (c == u'\'') {
            // A quote in the picture is doubled, which Qt reads as one literal quote.
            literal += QStringLiteral("''");
        } else {
            // The station's date separator "/" is written as ".".
            literal += c == u'/' ? QChar(u'.') : c;
        }
    }
    flushLiteral();
    return out;
}
}  // namespace

QString Picture(const QDateTime& t, QStringView picture) {
    // The station's texts are Czech; so are the month names its pictures write.
    static const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    return czech.toString(t, QtPicture(picture));
}

std::optional<QDateTime> ParseDateTime(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,2})[./](\d{1,2})[./](\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = pattern.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
    // Missing time groups capture empty text, which toInt reads as 0, so a date alone gives
    // midnight; a day 31 in February fails isValid and gives nullopt.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QString& DateDotsToSlashes(QString& text) {
    text.replace(u'.', u'/');
    return text;
}

}  // namespace datetexts
