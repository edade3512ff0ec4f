#include "archive/DayCount.h"
#include <cmath>
#include <cstdio>
#include <optional>

namespace daycount {
namespace {
constexpr qint64 MsPerDay = 86400000;
// A function, not a namespace-scope object: other files' static values are computed
// from it before this file's statics would be initialised.
QDate Origin() { return QDate(1899, 12, 30); }

struct DayAndTime {
    qint64 day;  // days from the origin
    qint64 ms;   // milliseconds into that day, 0..MsPerDay-1
};

// A day count split into its day and the time in it, rounded to the millisecond; a time
// before midnight of the origin still counts forward within its day. Nothing for a value
// no date could hold.
std::optional<DayAndTime> Split(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return std::nullopt;
    const qint64 ms = std::llround(days * double(MsPerDay));
    qint64 whole = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --whole;
    }
    return DayAndTime{whole, rest};
}
}  // namespace

double FromDateTime(const QDateTime& t) {
    const qint64 days = Origin().daysTo(t.date());
    const qint64 ms = days * MsPerDay + t.time().msecsSinceStartOfDay();
    return double(ms) / double(MsPerDay);
}

QDateTime ToDateTime(double days) {
    const std::optional<DayAndTime> split = Split(days);
    if (!split) return {};
    return QDateTime(Origin().addDays(split->day), QTime::fromMSecsSinceStartOfDay(int(split->ms)));
}

QString DateTimeText(double days) {
    const std::optional<DayAndTime> split = Split(days);
    if (!split) return {};
    const QDate date = Origin().addDays(split->day);
    if (!date.isValid() || date.year() < 0) return {};
    const int seconds = int(split->ms / 1000);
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
