/*
 * Finds a spectrum's peak and the Y top to draw it against.
 */
#include "devices/AerosolSpectrumScale.h"

namespace aerosolscale {

double SpectrumMaximum(const std::array<qint32, 100>& counts) {
    double maximum = 0;
    for (std::size_t channel = 2; channel < counts.size(); ++channel)
        if (counts[channel] > maximum) maximum = counts[channel];
    return maximum;
}

double DrawingTop(double maximum, double& scale) {
    if (maximum > scale) {
        // With scale 0 and a maximum of 500, the top is 500 and the scale becomes 1000. A later
        // maximum of 800 draws to 1000.
        scale = 2 * maximum;
        return maximum;
    }
    return scale;
}

}  // namespace aerosolscale
