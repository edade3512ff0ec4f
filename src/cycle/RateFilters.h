#pragma once

struct CycleState;
struct RateFilterState;

// Filters of count rates, with their state kept per probe slot for the whole run.

// One step of the three-stage smoothing of a count rate for the slot; returns the new
// smoothed rate. Every slot 1..64 has its own state.
float SmoothProbeRate(CycleState& cycle, int slot, float rate);

// The three-stage step on one slot's state (a = 1 for the cycle's use).
void SmoothCountRate(RateFilterState& state, float a, float rate);

// Dead-time correction of a count over one data period, the dead time depending on the
// count rate. Unless factor is exactly 1, counts becomes the corrected count; returns
// factor x corrected count. Near and beyond the rate where the tube saturates the
// correction is held at its largest factor (100), so the value stays high, never negative.
double CorrectDeadTime(double& counts, float factor, double dataPeriod);

// Dead-time correction followed by the adaptive exponential smoothing of the slot.
float CorrectAndSmoothGmRate(CycleState& cycle, int slot, double raw, float filterParameter,
                             float factor);
