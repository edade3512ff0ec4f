#include "archive/DayCount.h"
#include <cmath>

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

QDateTime TruncateToMinute(const QDateTime& t) {
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), 0));
}
}  // namespace daycount
