/*
 * Places a value against the three alarm limits and on the logarithmic bar.
 */
#include "cycle/AlarmLevel.h"
#include "cycle/CycleState.h"
#include <algorithm>
#include <cmath>

QChar AlarmLevel(double v, float limit1, float limit2, float limit3) {
    const double l1 = limit1, l2 = limit2, l3 = limit3;
    if (l1 <= v && v < l2) return QChar(probestatus::Alarm1);
    if (l2 <= v && v < l3) return QChar(probestatus::Alarm2);
    if (v >= l3) return QChar(probestatus::Alarm3);
    return QChar(probestatus::Normal);
}

double BarPosition(double value, bool barGroup, float barRangeMin, double barMax) {
    // The floor test decides the result. For example, with barRangeMin 10, a non-group value of 5
    // is above 1, gets ln 5 and is then raised to ln 10. A group value of 5 goes straight to ln
    // 10.
    const bool aboveFloor = barGroup ? static_cast<float>(value) > barRangeMin : value > 1.0;
    if (!aboveFloor) return std::log(static_cast<double>(barRangeMin));
    const double position = std::log(value);
    if (static_cast<float>(position) >= barMax) return barMax;
    // An unclamped value between 1 and the lower range would sit left of the bar's start.
    return std::max(position, static_cast<double>(std::log(static_cast<double>(barRangeMin))));
}
