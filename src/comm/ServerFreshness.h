#pragma once
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <map>
#include <optional>

// Whether the stations this one reads through file links still publish: only a stamp known to
// be fresh gives its server's values, so that a stopped server's last values are never passed
// on as measured now.
//
// Kept per server folder, not per probe: every probe served from one folder reads the same
// stamp, so within one cycle a stamp seen again is no sign of a stopped server. A stamp is
// stale once it has stood unchanged for more than the stale limit, three of that server's
// data periods, counted from when its file was written where that is known (a new stamp was
// written after the read that saw the one before, whatever its file's time says), else from
// when this station first read it; so a stamp just seen to move, read long after the one before
// it (a paused cycle), can be stale at once. A stamp read for the first time (after this station's start,
// or after a read of the folder failed) is known fresh only by its file's age: written within
// the limit it is fresh, longer ago it is stale; dated ahead of this machine's clock by more
// than the limit, it cannot be judged, and is not yet known until it moves (the server
// publishes) or stands past the limit. Ages count in whole seconds, as stamps do, and a share
// may keep its files' times no finer.
class ServerFreshness {
public:
    static constexpr int PeriodsBeforeStale = 3;
    static constexpr double FallbackPeriodSeconds = 60;
    // A file written within this is fresh whatever its server's period (a station measures
    // once a second at most), so the server's configuration is not asked for.
    static constexpr qint64 ShortestLimitMs = PeriodsBeforeStale * 1000;

    enum class Verdict { Fresh, NotYetKnown, Stale };
    struct Judgement {
        Verdict verdict = Verdict::Fresh;
        bool turnedStale = false;  // first judged stale now (once per standing stamp)
    };

    // Judges the stamp read from a folder at monotonic time nowMs, its file `fileAgeMs` old
    // (nullopt when unknown). periodOf gives the server's data period in seconds; it is asked
    // at most once per stamp, and only when the file's age or the stamp's standing needs it.
    template <class PeriodOf>
    Judgement Judge(const QString& folder, const QDateTime& stamp, qint64 nowMs, std::optional<qint64> fileAgeMs,
                    PeriodOf periodOf) {
        const auto found = feeds_.find(folder);
        if (found == feeds_.end()) return First(folder, stamp, nowMs, fileAgeMs, periodOf);
        Feed& feed = found->second;
        const qint64 readBefore = feed.lastReadMs;
        feed.lastReadMs = nowMs;
        if (feed.stamp != stamp) {
            // Seen to move: the server publishes. It was written after the read before, so a
            // moved stamp read long after that one (a paused cycle, a cycle longer than the
            // server's limit) is judged by how long it may have stood, as a standing one is.
            const qint64 written = fileAgeMs ? nowMs - std::max<qint64>(WholeSeconds(*fileAgeMs), 0) : nowMs;
            feed = Feed{stamp, std::max(written, readBefore), true, std::nullopt, nowMs};
            if (nowMs - feed.sinceMs <= ShortestLimitMs) return {};
        }
        if (!feed.periodSeconds) feed.periodSeconds = periodOf();
        if (nowMs - feed.sinceMs > LimitMs(*feed.periodSeconds)) return StaleNow(folder, stamp);
        return {feed.known ? Verdict::Fresh : Verdict::NotYetKnown, false};
    }

    // The folder's next stamp is read as a first one (its read failed, or held no stamp).
    void Forget(const QString& folder) { feeds_.erase(folder); }

private:
    struct Feed {
        QDateTime stamp;
        qint64 sinceMs = 0;  // when this stamp was written, or first read when that is unknown
        bool known = false;  // known fresh: seen to move, or its file written within the limit
        std::optional<double> periodSeconds;
        qint64 lastReadMs = 0;
    };

    // Stale, said as turned stale once per stamp: also when the folder's reads fail between
    // reads of the same old stamp, as on a share that comes and goes.
    Judgement StaleNow(const QString& folder, const QDateTime& stamp) {
        QDateTime& said = saidStale_[folder];
        const bool turned = said != stamp;
        said = stamp;
        return {Verdict::Stale, turned};
    }

    static qint64 LimitMs(double periodSeconds) {
        return qint64(PeriodsBeforeStale * periodSeconds * 1000.0);
    }
    static qint64 WholeSeconds(qint64 ms) { return ms / 1000 * 1000; }

    template <class PeriodOf>
    Judgement First(const QString& folder, const QDateTime& stamp, qint64 nowMs, std::optional<qint64> fileAgeMs,
                    PeriodOf periodOf) {
        Feed feed{stamp, nowMs, false, std::nullopt, nowMs};
        Judgement judged{Verdict::NotYetKnown, false};
        if (fileAgeMs) {
            const qint64 age = WholeSeconds(*fileAgeMs);
            const bool recent = age >= 0 && age <= ShortestLimitMs;
            if (!recent) feed.periodSeconds = periodOf();
            const qint64 limit = recent ? ShortestLimitMs : LimitMs(*feed.periodSeconds);
            if (age > limit) {
                feed.sinceMs = nowMs - age;
                feed.known = true;
                judged = StaleNow(folder, stamp);
            } else if (age >= -limit) {
                feed.sinceMs = nowMs - std::max<qint64>(age, 0);
                feed.known = true;
                judged = {Verdict::Fresh, false};
            }
        }
        feeds_[folder] = feed;
        return judged;
    }

    std::map<QString, Feed> feeds_;
    std::map<QString, QDateTime> saidStale_;  // the stamp last said stale, per folder
};
