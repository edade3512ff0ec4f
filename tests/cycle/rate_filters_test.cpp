/*
 * Checks the cycle's count-rate filters against worked numbers. The first tests cover the
 * three-stage smoothing of a probe's rate, which keeps its state per slot in the cycle state. Next
 * comes the dead-time correction of a count, which can also rewrite the count passed in. The last
 * covers the combined correct-and-smooth step for a GM probe. Every test builds its own state, so
 * results depend only on the calls made inside it.
 */
#include "cycle/CycleState.h"
#include "cycle/RateFilters.h"
#include <gtest/gtest.h>

TEST(SmoothProbeRate, RisesFromZeroTowardsAConstantRate) {
    CycleState cycle;
    // Successive outputs for a constant 100 from a zero state: the third stage lags, while the
    // first stage is near 100 after eight steps.
    const double expected[] = {21.549, 46.868, 64.965, 76.787, 84.163, 88.753, 91.645, 93.505};
    for (double want : expected) EXPECT_NEAR(SmoothProbeRate(cycle, 5, 100), want, 0.002);
    EXPECT_NEAR(cycle.RateFilters[5].Stage1, 99.6, 0.5);
}

TEST(SmoothProbeRate, FirstStagesMatchTheWorkedStep) {
    RateFilterState s;
    SmoothCountRate(s, 1.0f, 100);
    EXPECT_NEAR(s.Stage1, 49.9975, 1e-4);
    EXPECT_NEAR(s.Stage2, 24.9975, 1e-4);
    EXPECT_NEAR(s.Stage3, 21.549, 1e-3);
}

TEST(SmoothProbeRate, EverySlotHasItsOwnStateUpToTheLast) {
    CycleState cycle;
    SmoothProbeRate(cycle, 64, 100);
    SmoothProbeRate(cycle, 33, 100);
    // Slot 64 gives its second-step value although slot 33 was smoothed in between, and slot 1
    // gives a first step, so slot states do not mix.
    EXPECT_NEAR(SmoothProbeRate(cycle, 64, 100), 46.868, 0.002);
    EXPECT_NEAR(SmoothProbeRate(cycle, 1, 100), 21.549, 0.002);
}

TEST(SmoothProbeRate, ZeroAndNegativeRatesUseUnitSpread) {
    CycleState cycle;
    EXPECT_FLOAT_EQ(SmoothProbeRate(cycle, 2, 0), 0.0f);
    const float negative = SmoothProbeRate(cycle, 3, -4);
    // s = 1: g = 0 - Y with Y = -1 (stage 2 of -4), w = 1, Z = Y / 2.
    EXPECT_NEAR(negative, -0.5, 1e-3);
}

TEST(CorrectDeadTime, FactorOneLeavesTheCountAlone) {
    double counts = 12345;
    EXPECT_DOUBLE_EQ(CorrectDeadTime(counts, 1.0f, 10), 12345);
    EXPECT_DOUBLE_EQ(counts, 12345);
}

TEST(CorrectDeadTime, WorkedExampleAtOneThousandPerSecond) {
    double counts = 10000;
    const double result = CorrectDeadTime(counts, 2.0f, 10);
    // The count is rewritten to the corrected count, and the result is about twice it here: 2 ×
    // 11731.35 ≈ 23462.69.
    EXPECT_NEAR(counts, 11731.35, 0.01);
    EXPECT_NEAR(result, 23462.69, 0.02);
}

TEST(CorrectDeadTime, SaturatedTubeStaysHighAndPositive) {
    for (double rate : {13975.8, 14000.0, 20000.0, 100000.0}) {
        double counts = rate * 10;
        const double result = CorrectDeadTime(counts, 1.5f, 10);
        // However high the rate, the result must stay above the raw count and be finite.
        EXPECT_GT(result, rate * 10) << rate;
        EXPECT_TRUE(std::isfinite(result)) << rate;
    }
}

TEST(CorrectAndSmoothGmRate, WorkedSequences) {
    struct Case {
        const char* name;
        float factor;
        double raw;
        double dataPeriod;
        float start;
        std::vector<double> outputs;
        double tolerance;
    };
    const Case cases[] = {
        {"factor 1", 1, 1000, 1, 0, {990, 994, 995.44, 996.27}, 0.01},
        {"factor 2", 2, 10000, 10, 0, {23228.07, 23460.35, 23460.46}, 0.05},
        {"factor 0", 0, 1000, 1, 500, {495, 490.05, 485.15}, 0.01},
    };
    for (const Case& c : cases) {
        CycleState cycle;
        cycle.DataPeriod = c.dataPeriod;
        // Slot 7's smoothed value is where each sequence starts.
        cycle.GmSmoothedValue[7] = c.start;
        for (double want : c.outputs)
            EXPECT_NEAR(CorrectAndSmoothGmRate(cycle, 7, c.raw, 20, c.factor), want, c.tolerance)
                << c.name;
    }
}
