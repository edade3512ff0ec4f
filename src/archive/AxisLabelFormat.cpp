#include "archive/AxisLabelFormat.h"
#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"
#include "common/DateTexts.h"
#include <algorithm>
#include <cstdlib>

namespace axislabel {
namespace {
int DecimalsOf(const QString& picture) {
    const qsizetype point = picture.indexOf(u'.');
    if (point < 0) return 0;
    int count = 0;
    for (qsizetype i = point + 1; i < picture.size() && (picture.at(i) == u'0' || picture.at(i) == u'#'); ++i) ++count;
    return count;
}

bool IsPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'.'; }

// A picture with "E+00" or "E-00": the mantissa with the picture's decimals; the characters
// between its last placeholder and the "E" as they stand ("0.0 E+00" keeps its blank); the
// "E" as written; the exponent's sign ("E+" always, "E-" only a minus); and at least as
// many exponent digits as zeros follow.
QString Scientific(double value, const QString& picture, qsizetype e) {
    const QString mantissaPicture = picture.left(e);
    qsizetype lastPlaceholder = mantissaPicture.size();
    while (lastPlaceholder > 0 && !IsPlaceholder(mantissaPicture.at(lastPlaceholder - 1))) --lastPlaceholder;
    const QString between = mantissaPicture.mid(lastPlaceholder);
    const int decimals = DecimalsOf(mantissaPicture);
    const QChar signRule = e + 1 < picture.size() ? picture.at(e + 1) : QChar(u'+');
    const int exponentDigits = std::max<int>(1, int(picture.mid(e + 1).count(u'0')));

    QString mantissa = QString::number(0.0, 'f', decimals);
    int exponent = 0;
    if (value != 0.0) {
        const QString text = QString::number(value, 'e', decimals);  // "-2.0e+03"
        const qsizetype at = text.indexOf(u'e');
        mantissa = text.left(at);
        exponent = text.mid(at + 1).toInt();
    }
    const QString sign = exponent < 0 ? QStringLiteral("-") : signRule == u'+' ? QStringLiteral("+") : QString();
    return mantissa + between + picture.at(e) + sign +
           QString::number(std::abs(exponent)).rightJustified(exponentDigits, u'0');
}
}  // namespace

bool IsDatePicture(const QString& picture) {
    const QString lower = picture.toLower();
    return lower.contains(QLatin1String("dd")) || lower.contains(QLatin1String("yy")) ||
           lower.contains(QLatin1String("hh")) || lower.contains(QLatin1String("nn"));
}

QString Format(double value, const QString& picture) {
    if (picture.isEmpty()) return QString::number(value, 'g', 6);
    if (IsDatePicture(picture)) {
        const QDateTime time = daycount::ToDateTime(value);
        return time.isValid() ? datetexts::Picture(time, picture) : QString();
    }
    if (const qsizetype e = picture.indexOf(u'E', 0, Qt::CaseInsensitive); e >= 0) return Scientific(value, picture, e);
    return archivetext::Fixed(value, DecimalsOf(picture));
}
}  // namespace axislabel
