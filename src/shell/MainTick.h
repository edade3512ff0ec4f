#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class Station;

// The one-second tick of the main window, the station's only scheduler: it shows the clock,
// re-applies the access rights and, when a measurement cycle is due, runs it to its end.
class MainTick {
public:
    // The cycle wrapper, called with FirstCycle 0.
    using CycleRunner = std::function<void(int firstCycle)>;

    MainTick(Station& station, CycleRunner runCycle, std::function<void()> applyAccessRights);

    void Tick();

    // DataPeriod made a whole number of seconds (halves to even); nullopt when it is not
    // above 0. A result of 0 (a period of 0.5 or less) can schedule nothing.
    static std::optional<qint64> WholePeriod(double dataPeriod);
    // Whether a cycle is due at this time of day: every `period` seconds counted from
    // midnight. For periods that divide 60 these are the seconds divisible by the period;
    // for others too the cycles fall one period apart, except across midnight.
    static bool IsDue(qint64 period, const QTime& time);
    // Seconds from the day's last due slot to midnight: the period itself when it divides a
    // day, else what is left of the day. The due tick at midnight takes the rest of the
    // period off the measuring time credited (CycleState::MidnightShortfall).
    static qint64 LastSlotToMidnight(qint64 period);

    static QString ShortPeriodText(double dataPeriod);

private:
    void RunDueCycle();
    void ReportShortPeriod(const QDateTime& now);

    Station& station_;
    CycleRunner runCycle_;
    std::function<void()> applyAccessRights_;
    QDateTime lastDueSecond_;       // a second is handled once, however often the tick comes
    QDateTime lastShortPeriodNote_;
};
