/*
 * Turns one stored archive record into what the grid and the graph show. Evaluate validates the
 * record, finds the probe type's ValueGroup and computes the displayed value once. Picture formats
 * that value for its group, and CellText chooses each cell's text. All three public entry points
 * share this path, so a row's graph point and cells agree. The archivetext helpers produce the
 * number pictures and drop a minus sign left on a zero result.
 */
#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"
#include <QHash>

namespace {
// Records after this moment store a count sum per measuring time that is converted with
// the station's data period; older ones with their own record period.
double FormulaChange() {
    return daycount::FromDateTime(QDateTime(QDate(2013, 6, 18), QTime(10, 0, 0)));
}

const QHash<QString, ValueGroup>& ValueGroupsByType() {
    // Built once on first use; any type not listed falls to StoredValue in GroupOfType.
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
    // Only the first five characters count. For example, "TRV3D-12" gives "TRV3D" and 1/1000,
    // while any other prefix, or a shorter configuration, leaves the value unscaled.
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

// A text whose digits are all 0 loses its leading minus: "-0.000" becomes "0.000", while "-0.001"
// keeps it.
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
    // Zero returns the fixed picture directly. toUpper turns Qt's "e" into "E", so 50 gives
    // "5.000E+01".
    if (value == 0.0) return QStringLiteral("0.000E+00");
    QString text = QString::number(value, 'e', 3).toUpper();
    return DropMinusZero(text);
}

QString Fixed(double value, int decimals) {
    return DropMinusZero(QString::number(value, 'f', decimals));
}

QString Single(double value) {
    // Seven significant digits, in scientific notation below 1E-04 and from 1E+07 on, with
    // the capital "E" that exported files and operators' tools expect.
    const float single = float(value);
    if (single == 0.0f) return QStringLiteral("0");
    return QString::number(double(single), 'g', 7).toUpper();
}
}  // namespace archivetext

ValueGroup GroupOfType(const QString& type) {
    return ValueGroupsByType().value(type, ValueGroup::StoredValue);
}

namespace {
// What a record's cells are made of, computed without making any text.
struct RowValue {
    bool valid = false;
    ValueGroup group = ValueGroup::StoredValue;
    bool measured = false;
    double value = 0;
};

// A record missing its time, count or measuring time is invalid: its cells stay empty and its
// graph point is zero. The average scales the count to record periods. Example: count 600 over 60
// s with a 10 s period gives 600 / (60 / 10) = 100.
RowValue Evaluate(const StoredRow& row, const RowContext& context) {
    RowValue v;
    if (!row.Time || !row.Count || !row.MeasuringTime) return v;  // not a valid record
    v.valid = true;
    v.group = GroupOfType(context.Type);
    const double count = *row.Count;
    const qint64 measuring = *row.MeasuringTime;
    // The data period passes through float, so it carries a single's precision.
    const double dataPeriod = double(float(context.DataPeriod));
    v.measured = measuring > 0;
    double average = 0;
    if (v.measured && v.group != ValueGroup::StoredValue)
        average = count / (double(measuring) / RecordPeriod(row, dataPeriod));

    v.value = count;
    // An unmeasured record (measuring time 0 or below) keeps the raw count as its value. Module
    // inputs are the exception: they get 0, and their cell shows ERROR.
    if (!v.measured) {
        if (v.group == ValueGroup::ModuleInput) v.value = 0.0;
        return v;
    }
    switch (v.group) {
    case ValueGroup::DatedAverage:
        // Records after FormulaChange ignore Tint and use the current data period. Example: count
        // 600 over 60 s with a period of 10 gives 600 / 60 * 10 = 100. Earlier records take the
        // average computed above.
        v.value = *row.Time > FormulaChange() ? count / double(measuring) * dataPeriod : average;
        break;
    case ValueGroup::Thousandths: v.value = average / 1000.0; break;
    case ValueGroup::OneDecimal: v.value = average; break;
    case ValueGroup::Millionths: v.value = average / 1000000.0; break;
    // Example: an average of 1500 with a TRV3D configuration gives 1.5.
    case ValueGroup::ModuleInput: v.value = average * SensorScale(context.Configuration); break;
    case ValueGroup::Radon: v.value = average; break;
    case ValueGroup::Flow: v.value = average; break;
    case ValueGroup::StoredValue: break;
    }
    return v;
}

// The value cell's text, in the number picture of the probe's group.
QString Picture(const RowValue& v) {
    // DatedAverage, Radon and StoredValue fall through to the scientific picture.
    switch (v.group) {
    case ValueGroup::Thousandths: return archivetext::Fixed(v.value, 3);
    case ValueGroup::OneDecimal:
    case ValueGroup::Flow: return archivetext::Fixed(v.value, 1);
    case ValueGroup::Millionths: return archivetext::Fixed(v.value, 4);
    case ValueGroup::ModuleInput: return v.measured ? archivetext::Fixed(v.value, 3) : QStringLiteral("ERROR");
    case ValueGroup::DatedAverage:
    case ValueGroup::Radon:
    case ValueGroup::StoredValue: break;
    }
    return archivetext::Scientific3(v.value);
}

std::optional<QString> CellText(const StoredRow& row, const RowContext& context, const RowValue& v,
                                int rowNumber, int cell) {
    if (!v.valid) return std::nullopt;
    // Cells 0 and 1 are the row number and the record time for every group. Radon fills cells 2..5
    // with the value, T, H and the measuring time, and T or H stays empty when its field is NULL.
    if (cell == 0) return QString::number(rowNumber);
    if (cell == 1) return daycount::DateTimeText(*row.Time);
    if (v.group == ValueGroup::Radon) {
        switch (cell) {
        case 2: return Picture(v);
        case 3: return row.T ? std::optional<QString>(archivetext::Single(*row.T)) : std::nullopt;
        case 4: return row.H ? std::optional<QString>(QString::number(*row.H)) : std::nullopt;
        case 5: return QString::number(*row.MeasuringTime);
        default: return std::nullopt;
        }
    }
    // A six-column block of a type without columns of its own (XE02): the records hold
    // nothing for the last three, which stay empty.
    if (context.BlockWidth == 6) return cell == 2 ? std::optional<QString>(Picture(v)) : std::nullopt;
    // An unmeasured Flow record leaves its value and time cells empty; its number and date are
    // still written.
    if (v.group == ValueGroup::Flow && !v.measured) return std::nullopt;
    if (cell == 2) return Picture(v);
    // Cell 3 of a four-column block shows the measuring time, or a dash for an unmeasured module
    // input.
    if (cell == 3)
        return v.group == ValueGroup::ModuleInput && !v.measured ? QStringLiteral("-")
                                                                  : QString::number(*row.MeasuringTime);
    return std::nullopt;
}
}  // namespace

// An invalid record gives the default point, with time and value 0.
GraphPoint ArchiveRowPoint(const StoredRow& row, const RowContext& context) {
    const RowValue v = Evaluate(row, context);
    GraphPoint point;
    if (!v.valid) return point;
    point.Time = *row.Time;
    point.Value = v.value;
    return point;
}

std::optional<QString> ArchiveCellText(const StoredRow& row, const RowContext& context, int rowNumber, int cell) {
    return CellText(row, context, Evaluate(row, context), rowNumber, cell);
}

// Evaluates once and fills all six cells from that result; an invalid record returns a zero point
// and no cells.
ArchiveRowResult ConvertArchiveRow(const StoredRow& row, const RowContext& context, int rowNumber) {
    ArchiveRowResult result;
    const RowValue v = Evaluate(row, context);
    if (!v.valid) return result;
    result.Point.Time = *row.Time;
    result.Point.Value = v.value;
    for (int c = 0; c < int(result.Cells.size()); ++c) result.Cells[std::size_t(c)] = CellText(row, context, v, rowNumber, c);
    return result;
}
