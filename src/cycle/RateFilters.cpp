/*
 * Smooths count rates and corrects them for dead time, keeping the filter state of each slot in
 * CycleState. SmoothProbeRate moves every stage into its Prev field before recomputing, so the
 * stages carry over from cycle to cycle. CorrectAndSmoothGmRate first corrects, then blends the
 * result with the slot's last smoothed value.
 */
#include "cycle/RateFilters.h"
#include "cycle/CycleState.h"
#include <cmath>

namespace {
// Below this the corrected rate would run off to infinity (and past it turn negative).
constexpr double SmallestLiveFraction = 0.01;
}  // namespace

void SmoothCountRate(RateFilterState& s, float a, float rate) {
    // With a = 1, t is about 0.9999, so keep and take are both about 0.5: each of the first two
    // stages averages its previous value with its input.
    const float t = static_cast<float>(1.0 / (a + 0.0001));
    const double keep = 1.0 / (t + 1.0);
    const double take = t / (t + 1.0);
    s.Stage1 = static_cast<float>(s.Stage1Prev * keep + rate * take);
    s.Stage2 = static_cast<float>(s.Stage2Prev * keep + s.Stage1 * take);
    const double root = rate > 0 ? std::sqrt(static_cast<double>(rate)) : 1.0;
    // g is how far Stage3 lags Stage2, in units of a times the square root of the rate; a large
    // lag (w = g squared) pulls Stage3 nearly all the way to Stage2.
    const float g = a > 0 ? static_cast<float>((s.Stage3Prev - s.Stage2) * 1.0 / (a * root)) : 1.0f;
    const float w = g * g;
    s.Stage3 = static_cast<float>(s.Stage3Prev / (w + 1.0) + s.Stage2 * (w / (w + 1.0)));
}

float SmoothProbeRate(CycleState& cycle, int slot, float rate) {
    if (!CycleState::IsSlot(slot)) return rate;
    RateFilterState& s = cycle.RateFilters[slot];
    s.Stage3Prev = s.Stage3;
    s.Stage2Prev = s.Stage2;
    s.Stage1Prev = s.Stage1;
    SmoothCountRate(s, 1.0f, rate);
    return s.Stage3;
}

double CorrectDeadTime(double& counts, float factor, double dataPeriod) {
    if (factor == 1.0f) return counts;
    const double m = counts / dataPeriod;
    // Example: 1000 counts over a period of 1 gives m = 1000, tau ≈ 147.6 µs, live ≈ 0.852, and a
    // corrected rate of about 1173.
    const double tau = 1.83E-7 * m * m - 0.0086 * m + 156;  // microseconds
    double live = 1 - m * tau / 1000000;
    if (live < SmallestLiveFraction) live = SmallestLiveFraction;
    const double corrected = m / live;
    counts = dataPeriod * corrected;
    return factor * counts;
}

float CorrectAndSmoothGmRate(CycleState& cycle, int slot, double raw, float filterParameter,
                             float factor) {
    const float k = static_cast<float>(10000.0 / (static_cast<double>(filterParameter) * filterParameter));
    const float v = static_cast<float>(CorrectDeadTime(raw, factor, cycle.DataPeriod));
    float d = k * factor;
    if (!CycleState::IsSlot(slot)) return v;
    const float p = cycle.GmSmoothedValue[slot];
    float diff = std::fabs(v - p);
    if (diff > d) diff = d;
    if (d == 0) d = 1;
    // Example: a filterParameter of 100 gives k = 1; with factor 2, d = 2, so a difference of 1
    // gives w = 0.5.
    float w = diff / d;
    if (w < 0.01f) w = 0.01f;
    if (w > 0.99f) w = 0.99f;
    cycle.GmSmoothedValue[slot] = static_cast<float>((1 - w) * static_cast<double>(p) + w * static_cast<double>(v));
    return cycle.GmSmoothedValue[slot];
}
