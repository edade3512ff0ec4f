#pragma once
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

// Whether the stations this one reads through file links still publish: only a stamp known to
// be fresh gives its server's values, so that a stopped server's last values are never passed
// on as measured now.
//
// Kept per server folder, not per probe: every probe served from one folder reads the same
// stamp. Everything is judged on this station's own monotonic clock, from when a stamp was seen
// to move: the server's clock, and the clock of the file server that dates its files, may be
// minutes or hours off this machine's, so no time another machine set is ever compared with
// this one's. A stamp is known fresh once it is seen to change (the server publishes); the
// stamp of a first read (after this station's start, or after the folder could not be read)
// is not yet known, and gives no value until it moves. A stamp that stood unchanged past the
// stale limit, three of the server's periods, is stale.
//
// The server's period is learnt from the steps between its stamps seen to arrive one after the
// other (see LimitMs); until a step is known, the period its configuration names is the first
// guess. A stamp's standing counts from when it was written, as well as
// this station can tell: its server time taken through the smallest delay seen between a
// stamp's time and the read that found it (a difference of the server's own times, so its
// clock's offset cancels), never before the read that saw the stamp before it, never after
// the read that found it. A read that finds a new stamp always finds it fresh.
//
// Within one round (the station's cycle) a folder's stamp is judged once: every probe of it
// gets the same verdict.
class ServerFreshness {
public:
    static constexpr int PeriodsBeforeStale = 3;
    // A server's stamps step at most by the longest data period a station can have.
    static constexpr qint64 LongestStepMs = qint64(32767) * 1000;

    enum class Verdict { Fresh, NotYetKnown, Stale };
    struct Judgement {
        Verdict verdict = Verdict::NotYetKnown;
        bool turnedStale = false;  // first judged stale now: said once, until it is fresh again
    };

    // Judges the stamp read from a folder at monotonic time nowMs in round `round`. guessSeconds
    // gives the period the server's configuration names, nullopt while it is not known; it is
    // asked only while no step between stamps is known.
    template <class PeriodGuess>
    Judgement Judge(const QString& folder, const QDateTime& stamp, qint64 nowMs, qint64 round,
                    PeriodGuess guessSeconds) {
        auto found = feeds_.find(folder);
        if (found == feeds_.end()) found = feeds_.emplace(folder, FirstRead(stamp, nowMs)).first;
        Feed& feed = found->second;
        if (feed.round == round && feed.stamp == stamp) return {feed.verdict, false};
        const bool moved = feed.stamp != stamp;
        if (moved) Moved(feed, stamp, nowMs);
        feed.lastReadMs = nowMs;
        feed.round = round;
        Judgement judged{feed.known ? Verdict::Fresh : Verdict::NotYetKnown, false};
        if (!moved) {
            const std::optional<qint64> limit = LimitMs(feed, guessSeconds);
            if (limit && nowMs - feed.sinceMs > *limit) judged = StaleNow(folder);
        }
        if (judged.verdict == Verdict::Fresh) saidStale_.erase(folder);
        feed.verdict = judged.verdict;
        return judged;
    }

    // The folder's next stamp is read as a first one (its read failed, or held no stamp).
    void Forget(const QString& folder) { feeds_.erase(folder); }
    // A read that found no current data in the folder (gone, unreadable, unmounted): its
    // stamp is forgotten. True at the first such read since the file was last read there, so
    // that the folder's absence is said once, not at every probe of it in every cycle.
    bool TurnedAbsent(const QString& folder) {
        Forget(folder);
        return saidAbsent_.insert(folder).second;
    }
    // The folder's current data was read: an absence later is said again.
    void Present(const QString& folder) { saidAbsent_.erase(folder); }

private:
    static constexpr int Kept = 8;
    // The last few of a measure, newest replacing the oldest.
    struct Recent {
        std::array<qint64, Kept> values{};
        int count = 0;
        int next = 0;
        void Add(qint64 value) {
            values[size_t(next)] = value;
            next = (next + 1) % Kept;
            count = std::min(count + 1, Kept);
        }
        qint64 Largest() const { return *std::max_element(values.begin(), values.begin() + count); }
        qint64 Smallest() const { return *std::min_element(values.begin(), values.begin() + count); }
    };

    struct Feed {
        QDateTime stamp;
        qint64 sinceMs = 0;     // from when the stamp stands, on this station's clock
        qint64 lastReadMs = 0;  // the read before this one
        bool known = false;     // seen to move, forward in time: the server publishes
        bool arrived = false;   // this stamp was seen to arrive (it is not a first read's)
        std::optional<qint64> firstStepMs;  // the step from a first read's stamp, a bound only
        Recent steps;           // between stamps seen to arrive one after the other
        Recent delays;          // a read's time less its new stamp's server time
        qint64 round = -1;
        Verdict verdict = Verdict::NotYetKnown;
    };

    static Feed FirstRead(const QDateTime& stamp, qint64 nowMs) {
        Feed feed;
        feed.stamp = stamp;
        feed.sinceMs = nowMs;
        feed.lastReadMs = nowMs;
        return feed;
    }

    // A stamp seen to change: a step back in time (a file copied in, the server's clock set
    // back) is no sign that the server publishes, and what was learnt of its times is dropped.
    static void Moved(Feed& feed, const QDateTime& stamp, qint64 nowMs) {
        const qint64 stepMs = feed.stamp.msecsTo(stamp);
        const qint64 readBefore = feed.lastReadMs;
        feed.stamp = stamp;
        if (stepMs <= 0) {
            const Recent steps = feed.steps;  // the server's period stays what it was
            feed = FirstRead(stamp, nowMs);
            feed.steps = steps;
            return;
        }
        // A step across a stale stamp may be an outage or a new period: the server's period is
        // learnt anew from it, the step itself a bound until the next.
        if (feed.verdict == Verdict::Stale) feed.steps = Recent{};
        if (feed.arrived && feed.verdict != Verdict::Stale) feed.steps.Add(std::min(stepMs, LongestStepMs));
        else feed.firstStepMs = std::min(stepMs, LongestStepMs);
        const qint64 stampMs = stamp.toMSecsSinceEpoch();
        feed.delays.Add(nowMs - stampMs);
        feed.sinceMs = std::clamp(stampMs + feed.delays.Smallest(), readBefore, nowMs);
        feed.known = true;
        feed.arrived = true;
    }

    // Three of the server's periods. Its stamps step by whole periods (one it missed, or a
    // cycle that ran long, skips one or more), so its period is the smallest recent step; and
    // a stamp never counts stale before it stood as long as the longest recent step and one
    // period more, so that a server whose cycles run long now and then is not taken for one
    // that stopped. While only the step from a first read's stamp is known (that stamp may have
    // stood for long before), the period is that step, though at most three guessed periods;
    // while none is known, the guess.
    template <class PeriodGuess>
    static std::optional<qint64> LimitMs(Feed& feed, PeriodGuess& guessSeconds) {
        if (feed.steps.count > 0) {
            const qint64 period = feed.steps.Smallest();
            return std::max(PeriodsBeforeStale * period, feed.steps.Largest() + period);
        }
        const std::optional<double> guess = guessSeconds();
        std::optional<qint64> periodMs;
        if (guess) periodMs = qint64(std::min(*guess * 1000.0, double(LongestStepMs)));
        if (feed.firstStepMs)
            periodMs = periodMs ? std::min(*feed.firstStepMs, PeriodsBeforeStale * *periodMs) : *feed.firstStepMs;
        if (!periodMs) return std::nullopt;
        return PeriodsBeforeStale * *periodMs;
    }

    // Stale, said once per folder until it is fresh again: also when the folder's reads fail
    // between reads of the same old stamp, as on a share that comes and goes.
    Judgement StaleNow(const QString& folder) {
        const bool turned = saidStale_.insert(folder).second;
        return {Verdict::Stale, turned};
    }

    std::map<QString, Feed> feeds_;
    std::set<QString> saidStale_;   // folders said stale since they were last fresh
    std::set<QString> saidAbsent_;  // folders said absent since they were last read
};
