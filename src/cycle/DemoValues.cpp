/*
 * Draws from the cycle's generator, so each call moves the same random sequence on.
 */
#include "cycle/DemoValues.h"
#include "common/Numbers.h"
#include <cmath>

DemoReading MakeDemoReading(std::mt19937& random, float factor, qint64 measuringSeconds,
                            bool radonProbe) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    DemoReading demo;
    // For example, a draw of 0.257 gives 26.7, rounded to 27, and with a factor of 2 the value is
    // 54.
    demo.value = static_cast<float>(numbers::RoundHalfEven(unit(random) * 100 + 1) * factor);
    demo.measuringTime = static_cast<qint32>(measuringSeconds);
    if (radonProbe) {
        demo.temperature = static_cast<float>(std::floor(unit(random) * 30));
        demo.humidity = static_cast<float>(std::floor(unit(random) * 90));
    }
    return demo;
}
