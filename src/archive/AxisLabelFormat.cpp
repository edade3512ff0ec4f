#include "archive/AxisLabelFormat.h"
#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"

namespace axislabel {
namespace {
// The original's date picture in Qt's terms: months "MM", minutes "mm", the station's
// separators "." and ":".
QString QtDatePicture(const QString& picture) {
    QString out;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == u'm') out += u'M';
        else if (c == u'n') out += u'm';
        else if (c == u'/') out += u'.';
        else out += c;
    }
    return out;
}

int DecimalsOf(const QString& picture) {
    const qsizetype point = picture.indexOf(u'.');
    if (point < 0) return 0;
    int count = 0;
    for (qsizetype i = point + 1; i < picture.size() && (picture.at(i) == u'0' || picture.at(i) == u'#'); ++i) ++count;
    return count;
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
        return time.isValid() ? time.toString(QtDatePicture(picture)) : QString();
    }
    const int decimals = DecimalsOf(picture);
    if (picture.contains(u'E') || picture.contains(u'e')) {
        if (value == 0.0) return QStringLiteral("0.") + QString(decimals, u'0') + QStringLiteral("E+00");
        return QString::number(value, 'e', decimals).toUpper();
    }
    return archivetext::Fixed(value, decimals);
}
}  // namespace axislabel
