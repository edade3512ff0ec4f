#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"
#include <QHash>

namespace {
// Records after this moment store a count sum per measuring time that is converted with
// the station's data period; older ones with their own record period.
double FormulaChange() {
    return daycount::FromDateTime(QDateTime(QDate(2013, 6, 18), QTime(10, 0, 0)));
}

const QHash<QString, ValueGroup>& GroupTable() {
    static const QHash<QString, ValueGroup> table = [] {
        QHash<QString, ValueGroup> t;
        for (const char* type : {"TRV4T", "QN_ELB8", "KOB2_K1", "KOB2_K2", "KOB2_K3", "KOB2_A",
                                 "BLY_02", "KOB3_K1", "KOB3_K2", "KOB3"})
            t.insert(QLatin1String(type), ValueGroup::DatedAverage);
        for (const char* type : {"TRV3D", "ZI16", "XE14", "QN_OMRA"})
            t.insert(QLatin1String(type), ValueGroup::Thousandths);
        t.insert(QStringLiteral("OV_1"), ValueGroup::OneDecimal);
        t.insert(QStringLiteral("QN_OJ1"), ValueGroup::Millionths);
        for (const char* type : {"VASK", "QN_ELB2", "QN_ELB1"})
            t.insert(QLatin1String(type), ValueGroup::ModuleInput);
        t.insert(QStringLiteral("KORVIN"), ValueGroup::Radon);
        t.insert(QStringLiteral("GELMA"), ValueGroup::Flow);
        t.insert(QStringLiteral("TEZA_10"), ValueGroup::Flow);
        return t;
    }();
    return table;
}

double SensorScale(const QString& configuration) {
    const QString kind = configuration.left(5);
    for (const char* k : {"TRV3_", "TRV3V", "TRV3D", "ZN123", "EWD_3", "OKSE_"})
        if (kind == QLatin1String(k)) return 1.0 / 1000.0;
    if (kind == QLatin1String("DAX2_")) return 1.0 / 1000000.0;
    return 1.0;
}

// Seconds between records when the row was written: Tint, where 1 and empty stand for the
// 10 s of the old stations and 0 for the station's current period.
double RecordPeriod(const StoredRow& row, double dataPeriod) {
    if (!row.Tint || *row.Tint == 1.0) return 10.0;
    return *row.Tint == 0.0 ? dataPeriod : *row.Tint;
}

QString DropMinusZero(QString text) {
    if (text.startsWith(u'-')) {
        bool nonZero = false;
        for (QChar c : text)
            if (c.isDigit() && c != u'0') nonZero = true;
        if (!nonZero) text.remove(0, 1);
    }
    return text;
}
}  // namespace

namespace archivetext {
QString Scientific3(double value) {
    if (value == 0.0) return QStringLiteral("0.000E+00");
    QString text = QString::number(value, 'e', 3).toUpper();
    return DropMinusZero(text);
}

QString Fixed(double value, int decimals) {
    return DropMinusZero(QString::number(value, 'f', decimals));
}

QString Single(double value) {
    return QString::number(double(float(value)), 'g', 7);
}
}  // namespace archivetext

ValueGroup GroupOfType(const QString& type) {
    return GroupTable().value(type, ValueGroup::StoredValue);
}

ArchiveRowResult ConvertArchiveRow(const StoredRow& row, const RowContext& context, int rowNumber) {
    ArchiveRowResult result;
    if (!row.Time || !row.Count || !row.MeasuringTime) return result;  // not a valid record
    result.Point.Time = *row.Time;

    const ValueGroup group = GroupOfType(context.Type);
    const double count = *row.Count;
    const qint64 measuring = *row.MeasuringTime;
    const double dataPeriod = double(float(context.DataPeriod));
    const bool measured = measuring > 0;
    double average = 0;
    if (measured && group != ValueGroup::StoredValue)
        average = count / (double(measuring) / RecordPeriod(row, dataPeriod));

    double value = count;
    QString picture;  // text of the value cell
    switch (group) {
    case ValueGroup::DatedAverage:
        if (measured) value = *row.Time > FormulaChange() ? count / double(measuring) * dataPeriod : average;
        picture = archivetext::Scientific3(value);
        break;
    case ValueGroup::Thousandths:
        if (measured) value = average / 1000.0;
        picture = archivetext::Fixed(value, 3);
        break;
    case ValueGroup::OneDecimal:
        if (measured) value = average;
        picture = archivetext::Fixed(value, 1);
        break;
    case ValueGroup::Millionths:
        if (measured) value = average / 1000000.0;
        picture = archivetext::Fixed(value, 4);
        break;
    case ValueGroup::ModuleInput:
        value = measured ? average * SensorScale(context.Configuration) : 0.0;
        picture = measured ? archivetext::Fixed(value, 3) : QStringLiteral("ERROR");
        break;
    case ValueGroup::Radon:
        if (measured) value = average;
        picture = archivetext::Scientific3(value);
        break;
    case ValueGroup::Flow:
        if (measured) value = average;
        picture = archivetext::Fixed(value, 1);
        break;
    case ValueGroup::StoredValue:
        picture = archivetext::Scientific3(value);
        break;
    }
    result.Point.Value = value;

    const QString number = QString::number(rowNumber);
    const QString timeText = daycount::DateTimeText(*row.Time);
    const QString measuringText = QString::number(measuring);
    auto& cells = result.Cells;
    cells[0] = number;
    cells[1] = timeText;
    if (group == ValueGroup::Radon) {
        cells[2] = picture;
        if (row.T) cells[3] = archivetext::Single(*row.T);
        if (row.H) cells[4] = QString::number(*row.H);
        cells[5] = measuringText;
        return result;
    }
    if (context.BlockWidth == 6) {
        // A six-column block of a type without columns of its own (XE02): the records hold
        // nothing for the last three, which stay empty.
        cells[2] = picture;
        return result;
    }
    if (group == ValueGroup::Flow && !measured) return result;
    cells[2] = picture;
    cells[3] = group == ValueGroup::ModuleInput && !measured ? QStringLiteral("-") : measuringText;
    return result;
}
