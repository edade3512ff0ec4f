#include "common/DateTexts.h"
#include <QRegularExpression>

namespace datetexts {

QString DateTime(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }
QString TimeDate(const QDateTime& t) { return t.toString(QStringLiteral("hh:mm:ss dd.MM.yyyy")); }
QString LogStamp(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yy hh:mm:ss")); }
QString Time(const QDateTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

std::optional<QDateTime> ParseDateTime(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,2})[./](\d{1,2})[./](\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = pattern.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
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
