#pragma once
#include <QChar>

// The status code of a value against the three limits (in the probe's stored unit):
// "1" for L1 <= v < L2, "2" for L2 <= v < L3, "3" for v >= L3, else "M". The tests run in
// this order, so limits out of order still give a defined level.
QChar AlarmLevel(double value, float limit1, float limit2, float limit3);

// The bar position (natural logarithm) of a value on a bar from ln(barRangeMin) to barMax.
// Bar-group probes floor at barRangeMin (single precision), the others at 1.
double BarPosition(double value, bool barGroup, float barRangeMin, double barMax);
