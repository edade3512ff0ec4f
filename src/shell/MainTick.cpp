#include "shell/MainTick.h"
#include "common/DateTexts.h"
#include "common/Numbers.h"
#include "common/SystemErrorText.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <cmath>
#include <exception>

namespace {
constexpr qint64 SecondsPerDay = 86'400;

// CycleRunning is set for exactly as long as the cycle runs: an error thrown out of the
// cycle must not leave it set, or every later due tick would only count a skipped slot.
class CycleRunningGuard {
public:
    explicit CycleRunningGuard(CycleState& cycle) : cycle_(cycle) { cycle_.CycleRunning = true; }
    ~CycleRunningGuard() {
        cycle_.CoverOnePeriod();
        cycle_.CycleRunning = false;
    }
    CycleRunningGuard(const CycleRunningGuard&) = delete;
    CycleRunningGuard& operator=(const CycleRunningGuard&) = delete;

private:
    CycleState& cycle_;
};

QDateTime WholeSecond(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
}  // namespace

MainTick::MainTick(Station& station, CycleRunner runCycle,
                   std::function<void()> applyAccessRights)
    : station_(station), runCycle_(std::move(runCycle)),
      applyAccessRights_(std::move(applyAccessRights)) {}

std::optional<qint64> MainTick::WholePeriod(double dataPeriod) {
    if (!(dataPeriod > 0)) return std::nullopt;
    const double whole = numbers::RoundHalfEven(dataPeriod);
    // Anything a day or longer is due only at midnight.
    return whole >= double(SecondsPerDay) ? SecondsPerDay : qint64(whole);
}

bool MainTick::IsDue(qint64 period, const QTime& time) {
    if (period <= 0) return false;
    return (time.msecsSinceStartOfDay() / 1000) % period == 0;
}

qint64 MainTick::LastSlotToMidnight(qint64 period) {
    if (period <= 0) return 0;
    return SecondsPerDay - (SecondsPerDay - 1) / period * period;
}

QString MainTick::ShortPeriodText(double dataPeriod) {
    return QStringLiteral("Perioda měření %1 s je příliš krátká, měření neprobíhá !")
        .arg(numbers::NumberText(dataPeriod, true));
}

void MainTick::Tick() {
    QCoreApplication::processEvents();
    const QDateTime now = station_.clock.Now();
    station_.status.SetPanelText(2, datetexts::Time(now));
    if (applyAccessRights_) applyAccessRights_();

    CycleState& cycle = station_.cycle;
    const std::optional<qint64> period = WholePeriod(cycle.DataPeriod);
    if (!period) return;
    if (*period == 0) {
        ReportShortPeriod(now);
        return;
    }
    if (!IsDue(*period, now.time())) return;

    // A late timer that lands twice in one second must not run the slot twice.
    const QDateTime second = WholeSecond(now);
    if (second == lastDueSecond_) return;
    const QDateTime previousDueSecond = lastDueSecond_;
    lastDueSecond_ = second;

    cycle.CycleTime = now;
    const QTime t = now.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) {
        cycle.MidnightFlag = true;
        // Only the interval from the day's last slot, when this tick saw it: the first
        // cycle after start-up and a slot the timer missed keep their whole period.
        const qint64 gap = LastSlotToMidnight(*period);
        if (previousDueSecond == second.addSecs(-gap)) cycle.MidnightShortfall += *period - gap;
    }

    // A service window's request still waiting for its answer: every request of a cycle
    // started now would be refused ("ERR5") and counted as a failure of its probe, so the
    // period is skipped as if paused, and the next cycle covers it.
    if (cycle.CyclePaused || cycle.CycleRunning || station_.comm.InProgress) {
        ++cycle.ElapsedPeriods;
        return;
    }
    RunDueCycle();
}

void MainTick::RunDueCycle() {
    CycleRunningGuard running(station_.cycle);
    QCoreApplication::processEvents();
    try {
        if (runCycle_) runCycle_(0);
    } catch (const std::exception& e) {
        station_.status.ShowWarning(systemerror::OfException(e), 3);
    } catch (...) {
        station_.status.ShowWarning(QStringLiteral("Chyba v datovém cyklu"), 3);
    }
}

void MainTick::ReportShortPeriod(const QDateTime& now) {
    // Once a minute is enough for the operator to see it; every second would hide all
    // other warnings.
    if (lastShortPeriodNote_.isValid() && lastShortPeriodNote_.secsTo(now) < 60 &&
        lastShortPeriodNote_ <= now)
        return;
    lastShortPeriodNote_ = now;
    station_.status.ShowWarning(ShortPeriodText(station_.cycle.DataPeriod), 3);
}
