#pragma once
#include <QtGlobal>
#include <random>

// Made-up readings of a demonstration probe (connection "RANDOM"): a whole number from 1
// to 101 times the probe's demonstration factor, over the cycle's measuring time.
struct DemoReading {
    float value = 0;
    qint32 measuringTime = 1;
    float temperature = 0;
    float humidity = 0;
};

DemoReading MakeDemoReading(std::mt19937& random, float factor, qint64 measuringSeconds,
                            bool radonProbe);
