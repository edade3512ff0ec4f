#pragma once
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

// Whether the stations this one reads through file links still publish.
//
// Kept per server folder, not per probe: every probe served from one folder reads the same
// stamp, so within one cycle a stamp seen again is no sign of a stopped server. A stamp
// counts as stale once it has stood unchanged for more than three of that server's data
// periods.
class ServerFreshness {
public:
    static constexpr int PeriodsBeforeStale = 3;
    static constexpr double FallbackPeriodSeconds = 60;

    // Notes the stamp read from a folder at monotonic time nowMs; true when it has stood
    // unchanged for too long. periodOf gives the server's data period in seconds (asked
    // only while the stamp stands, once per stamp).
    template <class PeriodOf>
    bool Stale(const QString& folder, const QDateTime& stamp, qint64 nowMs, PeriodOf periodOf) {
        Feed& feed = feeds_[folder];
        if (feed.stamp != stamp || feed.sinceMs < 0) {
            feed = Feed{stamp, nowMs, std::nullopt};
            return false;
        }
        if (!feed.periodSeconds) feed.periodSeconds = periodOf();
        return double(nowMs - feed.sinceMs) > PeriodsBeforeStale * *feed.periodSeconds * 1000.0;
    }

    void Forget() { feeds_.clear(); }

private:
    struct Feed {
        QDateTime stamp;
        qint64 sinceMs = -1;  // when this stamp was first read
        std::optional<double> periodSeconds;
    };
    std::map<QString, Feed> feeds_;
};
