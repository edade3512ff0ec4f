#include "archive/DayCount.h"
#include <cmath>
#include <cstdio>

namespace daycount {
namespace {
constexpr qint64 MsPerDay = 86400000;
// A function, not a namespace-scope object: other files' static values are computed
// from it before this file's statics would be initialised.
QDate Origin() { return QDate(1899, 12, 30); }
}  // namespace

double FromDateTime(const QDateTime& t) {
    const qint64 days = Origin().daysTo(t.date());
    const qint64 ms = days * MsPerDay + t.time().msecsSinceStartOfDay();
    return double(ms) / double(MsPerDay);
}

QDateTime ToDateTime(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
    const qint64 ms = std::llround(days * double(MsPerDay));
    qint64 whole = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --whole;
    }
    return QDateTime(Origin().addDays(whole), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

QString DateTimeText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
    const qint64 ms = std::llround(days * double(MsPerDay));
    qint64 whole = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --whole;
    }
    const QDate date = Origin().addDays(whole);
    if (!date.isValid() || date.year() < 0) return {};
    const int seconds = int(rest / 1000);
    char text[20];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", date.day(), date.month(),
                  date.year(), seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QString::fromLatin1(text);
}

QDateTime TruncateToMinute(const QDateTime& t) {
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), 0));
}
}  // namespace daycount
